// The main camera's system: gathers what the state's view follows and moves the one camera.
#include "render/camera_views.hpp"
#include "shared/podium_line.hpp"
#include "sim/local_champion.hpp"

namespace quillmere::render {

void update_main_camera(
    eng::Res<eng::Time> time, eng::Res<arena::Arena> arena, eng::Res<eng::State<AppState>> state,
    eng::Query<const sim::Champion&> champions, eng::Res<vfx::CameraFx> fx,
    eng::Res<LaunchOptions> options, eng::Res<deathcam::DeathRecap> recap,
    eng::Res<MatchResult> result,
    eng::Query<eng::Transform&, eng::Projection&, eng::With<MainCamera>> cameras) {
  auto camera = cameras.single();
  if (!camera) return;
  auto [entity, transform, projection] = *camera;
  // The fixed views keep the field of view the camera was spawned with.
  if (const std::optional<eng::Transform> fixed = fixed_camera_view(*options, transform)) {
    transform = *fixed;
    return;
  }
  CameraScene scene;
  scene.state = state->current;
  scene.dt = time->delta_secs();
  scene.elapsed = static_cast<float>(time->elapsed_secs());
  scene.local = sim::local_champion(champions);
  if (recap->has_killer) {
    scene.killer = find_live_champion_in_slot_for_camera(champions, recap->killer_slot);
  }
  scene.time_down = recap->time_down;
  scene.podium_figures = models::podium_size(*result);
  scene.fx = *fx;
  const CameraStep step = camera_step(*arena, transform, scene);
  transform = step.transform;
  projection.fov_y = ease_field_of_view(projection.fov_y, step.field_of_view, scene.dt);
}

}  // namespace quillmere::render
