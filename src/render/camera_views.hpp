// Where the main camera looks in each state: the fixed views of the command line, the follow
// view over the local champion's shoulder with kick and shake, the killer and downed views while
// it is knocked out, and the gently swaying menu and results views, the latter turned toward the
// podium's winners; all eased frame by frame from wherever the camera was, field of view
// included.
#pragma once

#include <cstddef>
#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "arena/arena.hpp"
#include "eng/app/state.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/camera.hpp"
#include "eng/transform/transform.hpp"
#include "shared/app_state.hpp"
#include "shared/camera_fx.hpp"
#include "shared/death_recap.hpp"
#include "shared/launch_options.hpp"
#include "shared/main_camera.hpp"
#include "shared/match_result.hpp"
#include "sim/champion.hpp"

namespace quillmere::render {

// Field-of-view targets in degrees.
inline constexpr float NORMAL_FIELD_OF_VIEW = 72.0f;
inline constexpr float RUNNING_FIELD_OF_VIEW = 75.0f;
inline constexpr float RESULTS_FIELD_OF_VIEW = 50.0f;
inline constexpr float MENU_FIELD_OF_VIEW = 42.0f;

// The share of the way toward a target that easing at `rate` per second covers in one frame.
float ease_factor(float rate, float dt);

// What the camera follows this frame, gathered from the world by update_main_camera.
struct CameraScene {
  AppState state = AppState::Menu;
  float dt = 0.0f;
  // Seconds since start-up: the swaying views and the shake run on it.
  float elapsed = 0.0f;
  // The local player's champion, if the match has one.
  const sim::Champion* local = nullptr;
  // The champion that knocked the local one out, while it is known and still up.
  const sim::Champion* killer = nullptr;
  // Seconds since the local champion was knocked out.
  float time_down = 0.0f;
  // The winners standing on the podium behind the results screen.
  std::size_t podium_figures = 0;
  vfx::CameraFx fx;
};

struct CameraStep {
  eng::Transform transform;
  float field_of_view = NORMAL_FIELD_OF_VIEW;  // target, degrees
};

// The "--camera" view (eye looking at target) or else the "--overview" view, which hold for
// the whole run; none when neither is given.
std::optional<eng::Transform> fixed_camera_view(const LaunchOptions& options,
                                                const eng::Transform& current);

// One frame of the state's view, eased from `current`.
CameraStep camera_step(const arena::Arena& arena, const eng::Transform& current,
                       const CameraScene& scene);

// The follow view's target: wider while swimming fast or running, narrower while charging a
// shot that goes off on release.
float field_of_view_target(const sim::Champion& champion);

// The recoil kick about the view's own x axis, then the shake's jitter about the kicked axes.
glm::quat kick_and_jitter(float kick, float shake, float elapsed);

// The vertical field of view in radians, eased toward a target in degrees.
float ease_field_of_view(float fov_y, float target_degrees, float dt);

// The first champion of the local player, in query order.
const sim::Champion* find_local_champion(const eng::Query<const sim::Champion&>& champions);

// The first champion in `slot` that is not knocked out, in query order.
const sim::Champion* find_live_champion_in_slot_for_camera(
    const eng::Query<const sim::Champion&>& champions, std::uint8_t slot);

// Post-update, every state: moves the one main camera (none or several: nothing happens).
void update_main_camera(
    eng::Res<eng::Time> time, eng::Res<arena::Arena> arena, eng::Res<eng::State<AppState>> state,
    eng::Query<const sim::Champion&> champions, eng::Res<vfx::CameraFx> fx,
    eng::Res<LaunchOptions> options, eng::Res<deathcam::DeathRecap> recap,
    eng::Res<MatchResult> result,
    eng::Query<eng::Transform&, eng::Projection&, eng::With<MainCamera>> cameras);

}  // namespace quillmere::render
