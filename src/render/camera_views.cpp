// The main camera's views and their easing.
#include "render/camera_views.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "catalogue/catalogue.hpp"
#include "input/camera_boom.hpp"
#include "shared/podium_line.hpp"
#include "sim/local_champion.hpp"

namespace quillmere::render {
namespace {

constexpr glm::vec3 X_AXIS{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 Y_AXIS{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 Z_AXIS{0.0f, 0.0f, 1.0f};

constexpr glm::vec3 OVERVIEW_EYE{0.0f, 52.0f, 30.0f};

constexpr float FOLLOW_RATE = 28.0f;
constexpr float FIELD_OF_VIEW_RATE = 8.0f;
constexpr float DEGREES_PER_RADIAN = 57.29578f;
constexpr float RADIANS_PER_DEGREE = 0.017453292f;
constexpr float RUNNING_SPEED = 6.4f;
constexpr float SWIM_WIDENING = 9.0f;
constexpr float SWIM_FULL_SPEED = 12.0f;
constexpr float CHARGE_NARROWING = 14.0f;

// The knocked-out views: first turn toward the killer, then glide behind its shoulder.
constexpr float KILLER_LOOK_SECONDS = 0.8f;
constexpr float KILLER_LOOK_HEIGHT = 1.2f;
constexpr float KILLER_RATE = 7.0f;
constexpr float KILLER_TURN_RATE = 9.0f;
constexpr float KILLER_PITCH_LIMIT = 0.25f;
// Without a killer: high above and behind the downed champion; the height is absolute.
constexpr float DOWNED_HEIGHT = 11.0f;
constexpr float DOWNED_BACK = 9.0f;
constexpr float DOWNED_LOOK_HEIGHT = 1.0f;
constexpr float DOWNED_RATE = 2.0f;

// A view that drifts along x around a base eye while looking at a fixed point.
struct SwayingView {
  glm::vec3 eye;
  float sway;       // metres
  float frequency;  // radians per second
  glm::vec3 target;
  float rate;
  float field_of_view;
};
// The results eye stands on the block's top inside the corner of its tall walls (x 4..5 and
// z 4..5): farther out along the same line of sight, it would sway through the wall at x 4..5.
constexpr SwayingView RESULTS_VIEW{{3.1f, 4.0f, 3.7f},  0.5f, 0.1f,
                                   {-1.3f, 3.5f, 0.0f}, 2.0f, RESULTS_FIELD_OF_VIEW};
constexpr SwayingView MENU_VIEW{{3.2f, 3.55f, 3.5f},   0.35f, 0.13f,
                                {-0.75f, 3.45f, 0.0f}, 2.5f,  MENU_FIELD_OF_VIEW};

glm::vec3 ease(glm::vec3 value, glm::vec3 target, float k) {
  return k * target + (1.0f - k) * value;
}

// Along the shorter arc; renormalised, since the near-equal case interpolates linearly.
glm::quat ease(glm::quat value, glm::quat target, float k) {
  return glm::normalize(glm::slerp(value, target, k));
}

eng::Transform facing(eng::Transform from, glm::vec3 target) {
  from.look_at(target);
  return from;
}

// The heading about +Y, seen from the results eye, of the middle of the first two of `n` podium
// figures (of the one when n is 1). Every spot on the podium lies ahead of the eye toward -x and
// -z, so the headings never wrap around.
float podium_front_heading(std::size_t n) {
  const auto heading = [](glm::vec3 spot) {
    const glm::vec3 d = spot - RESULTS_VIEW.eye;
    return std::atan2(d.x, d.z);
  };
  const std::size_t second = std::min<std::size_t>(n, 2) - 1;
  return 0.5f * (heading(models::podium_spot(0, n)) + heading(models::podium_spot(second, n)));
}

// The results panel leaves the right of the screen free, where a full team's first two figures
// stand. With fewer winners (a room of two has one) the view turns about the eye so that theirs
// stand there too, instead of behind the panel.
SwayingView results_view(std::size_t podium_figures) {
  SwayingView view = RESULTS_VIEW;
  if (podium_figures == 0 || podium_figures >= models::PODIUM_PLACES) return view;
  const float turn =
      podium_front_heading(podium_figures) - podium_front_heading(models::PODIUM_PLACES);
  view.target = view.eye + glm::angleAxis(turn, Y_AXIS) * (view.target - view.eye);
  return view;
}

CameraStep swaying_step(const eng::Transform& current, const SwayingView& view, float dt,
                        float elapsed) {
  glm::vec3 eye = view.eye;
  eye.x += view.sway * std::sin(view.frequency * elapsed);
  eng::Transform out = current;
  out.translation = ease(current.translation, eye, ease_factor(view.rate, dt));
  out.look_at(view.target);
  return {out, view.field_of_view};
}

CameraStep follow_step(const arena::Arena& arena, const eng::Transform& current,
                       const CameraScene& scene) {
  const sim::Champion& champion = *scene.local;
  const input::CameraPose pose =
      input::camera_boom_pose(arena, champion.position, champion.yaw, champion.pitch);
  eng::Transform out = current;
  out.translation = ease(current.translation, pose.eye, ease_factor(FOLLOW_RATE, scene.dt));
  out.translation.y -= scene.fx.dip;
  // Set outright, not eased, so the view turns exactly with the aim.
  out.rotation = pose.rotation * kick_and_jitter(scene.fx.kick, scene.fx.shake, scene.elapsed);
  return {out, field_of_view_target(champion)};
}

CameraStep knocked_out_step(const arena::Arena& arena, const eng::Transform& current,
                            const CameraScene& scene) {
  eng::Transform out = current;
  if (scene.killer != nullptr) {
    const sim::Champion& killer = *scene.killer;
    if (scene.time_down < KILLER_LOOK_SECONDS) {
      const glm::vec3 look = killer.position + glm::vec3{0.0f, KILLER_LOOK_HEIGHT, 0.0f};
      out.rotation = ease(current.rotation, facing(current, look).rotation,
                          ease_factor(KILLER_RATE, scene.dt));
    } else {
      const float pitch = std::clamp(killer.pitch, -KILLER_PITCH_LIMIT, KILLER_PITCH_LIMIT);
      const input::CameraPose pose =
          input::camera_boom_pose(arena, killer.position, killer.yaw, pitch);
      out.translation = ease(current.translation, pose.eye, ease_factor(KILLER_RATE, scene.dt));
      out.rotation = ease(current.rotation, pose.rotation, ease_factor(KILLER_TURN_RATE, scene.dt));
    }
    return {out, NORMAL_FIELD_OF_VIEW};
  }
  const glm::vec3 at = scene.local->position;
  out.translation = ease(current.translation, {at.x, DOWNED_HEIGHT, at.z + DOWNED_BACK},
                         ease_factor(DOWNED_RATE, scene.dt));
  out.look_at(at + glm::vec3{0.0f, DOWNED_LOOK_HEIGHT, 0.0f});
  return {out, NORMAL_FIELD_OF_VIEW};
}

}  // namespace

float ease_factor(float rate, float dt) { return std::min(rate * dt, 1.0f); }

std::optional<eng::Transform> fixed_camera_view(const LaunchOptions& options,
                                                const eng::Transform& current) {
  eng::Transform out = current;
  out.scale = glm::vec3{1.0f};
  if (options.camera) {
    const std::array<float, 6>& c = *options.camera;
    out.translation = {c[0], c[1], c[2]};
    out.look_at({c[3], c[4], c[5]});
    return out;
  }
  if (options.overview) {
    out.translation = OVERVIEW_EYE;
    out.look_at(glm::vec3{0.0f});
    return out;
  }
  return std::nullopt;
}

CameraStep camera_step(const arena::Arena& arena, const eng::Transform& current,
                       const CameraScene& scene) {
  if (scene.state == AppState::Match && scene.local != nullptr) {
    return scene.local->knocked_out ? knocked_out_step(arena, current, scene)
                                    : follow_step(arena, current, scene);
  }
  const SwayingView view =
      scene.state == AppState::Results ? results_view(scene.podium_figures) : MENU_VIEW;
  return swaying_step(current, view, scene.dt, scene.elapsed);
}

float field_of_view_target(const sim::Champion& champion) {
  const float speed = std::hypot(champion.velocity.x, champion.velocity.z);
  if (champion.swimming) {
    return NORMAL_FIELD_OF_VIEW + SWIM_WIDENING * std::min(speed / SWIM_FULL_SPEED, 1.0f);
  }
  const catalogue::HandlingKind handling = champion.stats.handling;
  const bool charges_on_hold =
      handling == catalogue::HandlingKind::Charger || handling == catalogue::HandlingKind::Bow;
  if (charges_on_hold && champion.charge > 0.0f) {
    return NORMAL_FIELD_OF_VIEW - CHARGE_NARROWING * champion.charge;
  }
  return speed > RUNNING_SPEED ? RUNNING_FIELD_OF_VIEW : NORMAL_FIELD_OF_VIEW;
}

glm::quat kick_and_jitter(float kick, float shake, float elapsed) {
  const glm::quat jitter = glm::angleAxis(0.02f * shake * std::sin(61.0f * elapsed), Y_AXIS) *
                           glm::angleAxis(0.02f * shake * std::cos(73.0f * elapsed), X_AXIS) *
                           glm::angleAxis(0.012f * shake * std::sin(47.0f * elapsed), Z_AXIS);
  return glm::angleAxis(kick, X_AXIS) * jitter;
}

float ease_field_of_view(float fov_y, float target_degrees, float dt) {
  const float k = ease_factor(FIELD_OF_VIEW_RATE, dt);
  const float degrees = k * target_degrees + (1.0f - k) * (fov_y * DEGREES_PER_RADIAN);
  return degrees * RADIANS_PER_DEGREE;
}

const sim::Champion* find_local_champion(const eng::Query<const sim::Champion&>& champions) {
  return sim::local_champion(champions);
}

const sim::Champion* find_live_champion_in_slot_for_camera(
    const eng::Query<const sim::Champion&>& champions, std::uint8_t slot) {
  for (auto [entity, champion] : champions) {
    if (champion.slot == slot && !champion.knocked_out) return &champion;
  }
  return nullptr;
}

}  // namespace quillmere::render
