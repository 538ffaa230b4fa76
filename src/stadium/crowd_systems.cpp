// The crowd's systems: fetch, call the seating and pose rules, write back.
#include "stadium/crowd_systems.hpp"

#include "eng/render/color.hpp"
#include "eng/render/shadow.hpp"
#include "stadium/periodic_step.hpp"

namespace quillmere::stadium {

// Connects the crowd's rules to the engine: one system spawns the figures, one feeds excitement
// messages into the shared CrowdMood, and one lowers that mood and poses the figures from it. The
// Spectator component attached at spawning is what the animation later queries, so only figures
// built here with it are moved.
void read_crowd_excitement(eng::MessageReader<events::CrowdExcitement> excitement,
                           eng::ResMut<CrowdMood> mood) {
  if (excitement.is_empty()) return;
  // The cap applies after each message: a mood of 0.6 raised by 0.75 stops at 1, and further
  // messages in the batch leave it there.
  excitement.read([&](const events::CrowdExcitement& e) { raise_crowd_mood(*mood, e.amount); });
}

void build_crowd(eng::Commands commands, eng::ResMut<GameRng> rng,
                 eng::ResMut<eng::Assets<eng::Mesh>> meshes,
                 eng::ResMut<eng::Assets<eng::StandardMaterial>> materials) {
  const eng::Handle<eng::Mesh> mesh = meshes->add(spectator_mesh());
  std::array<eng::Handle<eng::StandardMaterial>, SPECTATOR_COLOURS.size()> looks;
  for (std::size_t i = 0; i < looks.size(); ++i) {
    eng::StandardMaterial look;
    const glm::u8vec3 c = SPECTATOR_COLOURS[i];
    look.base_color = eng::srgb_u8(c.r, c.g, c.b);
    look.perceptual_roughness = SPECTATOR_ROUGHNESS;
    looks[i] = materials->add(look);
  }
  for (const SeatedSpectator& seated : seat_crowd(*rng)) {
    eng::Transform placement = eng::Transform::from_translation(seated.spectator.base);
    // Scale enlarges only the mesh; hops and breaths are added to the translation, so they stay in
    // world metres.
    placement.scale = glm::vec3(FIGURE_SCALE);
    // The seating rules give material values 0 to 4, which matches the five entries of looks.
    commands.spawn(seated.spectator, eng::Mesh3d{mesh}, eng::MeshMaterial3d{looks[seated.material]},
                   placement, eng::NotShadowCaster{});
  }
}

void animate_crowd(eng::Res<eng::Time> time, eng::ResMut<CrowdMood> mood, eng::Local<float> timer,
                   eng::Query<const Spectator&, eng::Transform&> spectators) {
  const float dt = time->delta_secs();
  // Must run before the early return: dt covers this frame only, so decaying just on animation
  // steps would calm the crowd too slowly.
  decay_crowd_mood(*mood, dt);
  if (!periodic_step_due(*timer, dt, CROWD_STEP_SECONDS)) return;
  const auto t = static_cast<float>(time->elapsed_secs());
  // Read once after the decay, so all figures in a step share the same mood.
  const float m = mood.read().value;
  spectators.for_each([&](eng::Entity, const Spectator& spectator, eng::Transform& transform) {
    const SpectatorPose pose = spectator_pose(spectator, t, m);
    // Only translation and rotation are written, which keeps the scale set at spawning.
    transform.translation = pose.translation;
    transform.rotation = pose.rotation;
  });
}

}  // namespace quillmere::stadium
