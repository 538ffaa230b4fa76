// The ambient pieces' systems: fetch the time, pose every piece, write its transform.
#include "map/ambient_animation_systems.hpp"

namespace quillmere::map {

void animate_lift_rings(eng::Res<eng::Time> time,
                        eng::Query<const LiftRing&, eng::Transform&> rings) {
  const auto t = float(time->elapsed_secs());
  rings.for_each([&](eng::Entity, const LiftRing& ring, eng::Transform& transform) {
    // The pose is rebuilt from the ring's fixed base each frame, so no rounding error builds up
    // and a skipped frame leaves no trace.
    const AmbientPose pose = lift_ring_pose(ring, t);
    transform.translation = pose.translation;
    transform.scale = glm::vec3(pose.scale);
  });
}

void animate_embers_and_steam(eng::Res<eng::Time> time,
                              eng::Query<const Ember&, eng::Transform&, eng::Without<Steam>> embers,
                              eng::Query<Steam&, eng::Transform&, eng::Without<Ember>> puffs,
                              eng::Query<const eng::Transform&, eng::With<render::MainCamera>,
                                         eng::Without<Ember>, eng::Without<Steam>>
                                  camera) {
  const float dt = time->delta_secs();
  const auto t = float(time->elapsed_secs());
  // The first quaternion argument is w, so this is the identity rotation, kept when the camera
  // query is empty. If there are several matches, the first one wins.
  glm::quat facing(1.0f, 0.0f, 0.0f, 0.0f);
  for (auto [entity, transform] : camera) {
    facing = transform.rotation;
    break;
  }
  embers.for_each([&](eng::Entity, const Ember& ember, eng::Transform& transform) {
    const AmbientPose pose = ember_pose(ember, t);
    transform.translation = pose.translation;
    transform.scale = glm::vec3(pose.scale);
  });
  puffs.for_each([&](eng::Entity, Steam& puff, eng::Transform& transform) {
    // The timer moves before the pose is taken, so the puff shows this frame's age. At 3.1 s a
    // frame of 0.2 s gives 3.3, which wraps to 0.1 and puts the puff back near its base.
    puff.timer = advance_steam_timer(puff.timer, dt);
    const AmbientPose pose = steam_pose(puff);
    transform.translation = pose.translation;
    transform.rotation = facing;
    transform.scale = glm::vec3(pose.scale);
  });
}

}  // namespace quillmere::map
