// The main camera's views: field-of-view targets, the follow view with kick and dip, the killer
// and downed views, the swaying views with the results framing of the podium, the fixed views of
// the command line, and the system on the one camera entity.
#include "render/camera_views.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "arena/arena.hpp"
#include "arena/arena_queries.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "input/camera_boom.hpp"
#include "shared/podium_line.hpp"

namespace quillmere::render {
namespace {

constexpr float FRAME = 1.0f / 60.0f;
constexpr float RADIANS_72 = 1.2566371f;

void expect_near(glm::vec3 a, glm::vec3 b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

glm::vec3 forward_to(glm::vec3 from, glm::vec3 to) { return glm::normalize(to - from); }

sim::Champion champion_at(glm::vec3 position, float yaw = 0.0f, float pitch = 0.0f) {
  sim::Champion c;
  c.controller = Controller::local();
  c.position = position;
  c.yaw = yaw;
  c.pitch = pitch;
  return c;
}

TEST(FieldOfViewTarget, FirstRuleThatApplies) {
  using catalogue::HandlingKind;
  struct Case {
    std::string name;
    glm::vec3 velocity;
    bool swimming;
    HandlingKind handling;
    float charge;
    float degrees;
  };
  const Case cases[] = {
      {"standing", {0, 0, 0}, false, HandlingKind::Automatic, 0.0f, 72.0f},
      {"exactly running speed", {6.4f, 0, 0}, false, HandlingKind::Automatic, 0.0f, 72.0f},
      {"running", {4.0f, 0, -5.0f}, false, HandlingKind::Automatic, 0.0f, 75.0f},
      {"falling fast", {0, -20.0f, 0}, false, HandlingKind::Automatic, 0.0f, 72.0f},
      {"swimming at 12 m/s", {0, 0, 12.0f}, true, HandlingKind::Automatic, 0.0f, 81.0f},
      {"swimming past 12 m/s", {15.0f, 0, 0}, true, HandlingKind::Automatic, 0.0f, 81.0f},
      {"swimming at 6 m/s", {6.0f, 0, 0}, true, HandlingKind::Automatic, 0.0f, 76.5f},
      {"swimming while charging", {6.0f, 0, 0}, true, HandlingKind::Charger, 0.5f, 76.5f},
      {"charging a charger", {8.0f, 0, 0}, false, HandlingKind::Charger, 0.5f, 65.0f},
      {"drawing a bow", {0, 0, 0}, false, HandlingKind::Bow, 0.25f, 68.5f},
      {"spinning up a spinner", {0, 0, 0}, false, HandlingKind::Spinner, 0.5f, 72.0f},
  };
  for (const Case& c : cases) {
    sim::Champion champion = champion_at({0, 0, 0});
    champion.velocity = c.velocity;
    champion.swimming = c.swimming;
    champion.stats.handling = c.handling;
    champion.charge = c.charge;
    EXPECT_NEAR(field_of_view_target(champion), c.degrees, 1e-4f) << c.name;
  }
}

TEST(FieldOfView, EasesAnEighthPerSecondShareOfTheWay) {
  // From 72 toward 75 at 1/60 s: 8/60 of the 3 degrees.
  EXPECT_NEAR(ease_field_of_view(RADIANS_72, 75.0f, FRAME) * 57.29578f, 72.4f, 1e-3f);
  // A long frame lands on the target.
  EXPECT_NEAR(ease_field_of_view(RADIANS_72, 42.0f, 0.5f) * 57.29578f, 42.0f, 1e-3f);
}

// The follow view of a level champion at the origin facing -z, in an empty arena.
class FollowView : public ::testing::Test {
 protected:
  CameraStep step(vfx::CameraFx fx, float dt, eng::Transform from = {}) {
    CameraScene scene;
    scene.state = AppState::Match;
    scene.dt = dt;
    scene.elapsed = 2.5f;
    scene.local = &local_;
    scene.fx = fx;
    return camera_step(arena_, from, scene);
  }
  arena::Arena arena_;
  sim::Champion local_ = champion_at({0, 0, 0});
  input::CameraPose pose_ = input::camera_boom_pose(arena_, local_.position, 0.0f, 0.0f);
};

TEST_F(FollowView, LongFrameSnapsOntoTheBoomAndTheDipLowersIt) {
  const CameraStep snapped = step({}, 1.0f / 28.0f);
  expect_near(snapped.transform.translation, pose_.eye);
  const CameraStep dipped = step({.dip = 0.3f}, 1.0f / 28.0f);
  expect_near(dipped.transform.translation, pose_.eye - glm::vec3{0, 0.3f, 0});
  // A short frame covers 28/60 of the way from where the camera was.
  const CameraStep eased = step({}, FRAME);
  expect_near(eased.transform.translation, pose_.eye * (28.0f / 60.0f));
  EXPECT_EQ(eased.field_of_view, 72.0f);
}

TEST_F(FollowView, KickTiltsTheViewUpAndNoShakeMeansNoJitter) {
  const glm::vec3 level = step({}, FRAME).transform.forward();
  EXPECT_NEAR(std::asin(level.y), 0.0f, 1e-6f);
  const glm::vec3 kicked = step({.kick = 0.1f}, FRAME).transform.forward();
  EXPECT_NEAR(std::asin(kicked.y), 0.1f, 1e-5f);
  EXPECT_NEAR(kicked.x, 0.0f, 1e-6f);
  // Shake turns the view a little, by at most its angles' sum.
  const glm::vec3 shaken = step({.shake = 1.5f}, FRAME).transform.forward();
  const float turn = std::acos(std::min(glm::dot(shaken, level), 1.0f));
  EXPECT_GT(turn, 0.0f);
  EXPECT_LT(turn, 1.5f * (0.02f + 0.02f + 0.012f));
}

// The knocked-out views, frame by frame, with the killer 10 m ahead of the downed champion.
class KnockedOutView : public ::testing::Test {
 protected:
  void SetUp() override {
    local_.knocked_out = true;
    killer_.slot = 3;
    camera_.translation = {0.75f, 2.0f, 4.4f};
  }
  void frames(int n, const sim::Champion* killer) {
    for (int i = 0; i < n; ++i) {
      CameraScene scene;
      scene.state = AppState::Match;
      scene.dt = FRAME;
      scene.local = &local_;
      scene.killer = killer;
      scene.time_down = time_down_;
      const CameraStep step = camera_step(arena_, camera_, scene);
      camera_ = step.transform;
      EXPECT_EQ(step.field_of_view, 72.0f);
      time_down_ += FRAME;
    }
  }
  arena::Arena arena_;
  sim::Champion local_ = champion_at({0, 0, 0});
  sim::Champion killer_ = champion_at({4, 0, -10}, 0.6f, 1.0f);
  eng::Transform camera_;
  float time_down_ = 0.0f;
};

TEST_F(KnockedOutView, TurnsTowardTheKillerThenGlidesBehindItsShoulder) {
  const glm::vec3 spot = camera_.translation;
  const glm::vec3 killer_head = killer_.position + glm::vec3{0, 1.2f, 0};
  frames(47, &killer_);  // the first 0.78 s: the camera stays and turns
  expect_near(camera_.translation, spot);
  EXPECT_GT(glm::dot(camera_.forward(), forward_to(spot, killer_head)), 0.995f);
  frames(120, &killer_);
  // Behind the killer with its pitch held at 0.25 rad.
  const input::CameraPose behind = input::camera_boom_pose(arena_, killer_.position, 0.6f, 0.25f);
  expect_near(camera_.translation, behind.eye, 1e-3f);
  expect_near(camera_.forward(), input::pose_forward(behind), 1e-3f);
}

TEST_F(KnockedOutView, WithoutALiveKillerRisesAboveTheDownedChampion) {
  frames(30, &killer_);
  // The killer went down too: the system finds no live champion in its slot.
  frames(400, nullptr);
  expect_near(camera_.translation, {0, 11, 9}, 1e-3f);
  expect_near(camera_.forward(), forward_to({0, 11, 9}, {0, 1, 0}), 1e-3f);
}

TEST(SwayingViews, MenusAndResultsLookAtTheirStageAndNarrowTheView) {
  struct Case {
    std::string name;
    AppState state;
    bool has_local;
    glm::vec3 target;
    float degrees;
  };
  const Case cases[] = {
      {"menu", AppState::Menu, false, {-0.75f, 3.45f, 0}, 42.0f},
      {"armory", AppState::Armory, true, {-0.75f, 3.45f, 0}, 42.0f},
      {"match without a local champion", AppState::Match, false, {-0.75f, 3.45f, 0}, 42.0f},
      {"results", AppState::Results, true, {-1.3f, 3.5f, 0}, 50.0f},
  };
  const arena::Arena arena;
  const sim::Champion local = champion_at({0, 0, 0});
  for (const Case& c : cases) {
    eng::Transform camera = eng::Transform::from_xyz(0, 30, 40);
    CameraStep step;
    for (int i = 0; i < 600; ++i) {
      CameraScene scene;
      scene.state = c.state;
      scene.dt = FRAME;
      scene.elapsed = 0.0f;  // held still: no sway
      scene.local = c.has_local ? &local : nullptr;
      step = camera_step(arena, camera, scene);
      camera = step.transform;
    }
    EXPECT_EQ(step.field_of_view, c.degrees) << c.name;
    EXPECT_GT(glm::dot(camera.forward(), forward_to(camera.translation, c.target)), 0.9999f)
        << c.name;
    EXPECT_NEAR(camera.translation.y, c.state == AppState::Results ? 4.0f : 3.55f, 1e-3f) << c.name;
  }
}

// Over one whole sway (2 pi / 0.1 s) the results eye keeps clear of every box of the arena and
// sees the look target and each of four podium figures (1.55 m apart along their line through
// (0, 2.5, 0), chests 1.2 m up) with nothing in between.
TEST(SwayingViews, ResultsEyeStaysClearOfTheArenaAndSeesThePodium) {
  const arena::Arena arena = arena::build_arena_boxes();
  constexpr float CLEARANCE = 0.25f;  // m, well past the 0.1 m near plane
  std::vector<glm::vec3> seen{{-1.3f, 3.5f, 0.0f}};
  for (int i = 0; i < 4; ++i) {
    const float d = (static_cast<float>(i) - 1.5f) * 1.55f;
    seen.push_back({-0.70271295f * d, 3.7f, 0.7114734f * d});
  }
  for (float t = 0.0f; t < 63.0f; t += 0.25f) {
    CameraScene scene;
    scene.state = AppState::Results;
    scene.dt = 0.5f;  // eases the whole way in one step
    scene.elapsed = t;
    const glm::vec3 eye =
        camera_step(arena, eng::Transform::from_xyz(0, 30, 40), scene).transform.translation;
    for (std::size_t b = 0; b < arena.boxes.size(); ++b) {
      const glm::vec3 lo = arena::box_min_m(arena.boxes[b]) - glm::vec3{CLEARANCE};
      const glm::vec3 hi = arena::box_max_m(arena.boxes[b]) + glm::vec3{CLEARANCE};
      const bool inside = glm::all(glm::greaterThan(eye, lo)) && glm::all(glm::lessThan(eye, hi));
      EXPECT_FALSE(inside) << "box " << b << " at t = " << t;
    }
    for (const glm::vec3& point : seen) {
      EXPECT_FALSE(arena::nearest_box_hit(arena, eye, glm::normalize(point - eye),
                                          glm::distance(eye, point)))
          << "(" << point.x << ", " << point.z << ") hidden at t = " << t;
    }
  }
}

// The screen columns, at 1280 x 720 through `camera`, of the chests of a podium of n figures.
std::vector<float> podium_columns(const eng::Transform& camera, std::size_t n) {
  const eng::Projection projection{glm::radians(RESULTS_FIELD_OF_VIEW), 1280.0f / 720.0f, 0.1f,
                                   1000.0f};
  std::vector<float> columns;
  for (std::size_t i = 0; i < n; ++i) {
    const auto at =
        eng::world_to_viewport(projection, eng::GlobalTransform{camera.matrix()}, {1280.0f, 720.0f},
                               models::podium_spot(i, n) + glm::vec3(0, 1.2f, 0));
    EXPECT_TRUE(at);
    columns.push_back(at ? at->x : 0.0f);
  }
  return columns;
}

// The same through the results view at `elapsed` seconds, eased the whole way.
std::vector<float> results_podium_columns(std::size_t n, float elapsed) {
  CameraScene scene;
  scene.state = AppState::Results;
  scene.dt = 0.5f;  // eases the whole way in one step
  scene.elapsed = elapsed;
  scene.podium_figures = n;
  return podium_columns(
      camera_step(arena::Arena{}, eng::Transform::from_xyz(0, 30, 40), scene).transform, n);
}

// The results panel covers the screen's left two thirds and a full team's first two figures stand
// right of it. Fewer winners (a room of two has one) stand there too, however the view sways; the
// middle of their first two (or their one) where a full team's is.
TEST(SwayingViews, ResultsFrameAnyPodiumsFirstTwoWhereAFullTeamsStand) {
  const std::vector<float> full = results_podium_columns(4, 0.0f);
  for (std::size_t n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const std::vector<float> columns = results_podium_columns(n, 0.0f);
    const std::size_t second = std::min<std::size_t>(n, 2) - 1;
    EXPECT_NEAR((columns[0] + columns[second]) / 2.0f, (full[0] + full[1]) / 2.0f, 12.0f);
    for (float t = 0.0f; t < 63.0f; t += 1.5f) {
      const std::vector<float> swayed = results_podium_columns(n, t);
      for (std::size_t i = 0; i <= second; ++i) {
        EXPECT_GT(swayed[i], 0.66f * 1280.0f) << "figure " << i << " at t = " << t;
        EXPECT_LT(swayed[i], 1280.0f) << "figure " << i << " at t = " << t;
      }
    }
  }
}

TEST(FixedViews, CameraOptionThenOverviewAndNeitherNaNWhenDegenerate) {
  struct Case {
    std::string name;
    LaunchOptions options;
    glm::vec3 eye;
    glm::vec3 forward;
  };
  const auto with_camera = [](std::array<float, 6> c) {
    LaunchOptions o;
    o.camera = c;
    o.overview = true;  // the camera option wins
    return o;
  };
  LaunchOptions overview;
  overview.overview = true;
  const Case cases[] = {
      {"camera", with_camera({10, 5, 0, 0, 5, 0}), {10, 5, 0}, {-1, 0, 0}},
      {"overview", overview, {0, 52, 30}, forward_to({0, 52, 30}, {0, 0, 0})},
      {"straight down", with_camera({3, 20, 3, 3, 0, 3}), {3, 20, 3}, {0, -1, 0}},
      // Nothing to face: the spawn rotation stays.
      {"eye on the target", with_camera({1, 2, 3, 1, 2, 3}), {1, 2, 3}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    eng::Transform spawned;
    spawned.scale = glm::vec3{2.0f};
    const std::optional<eng::Transform> view = fixed_camera_view(c.options, spawned);
    ASSERT_TRUE(view) << c.name;
    expect_near(view->translation, c.eye);
    expect_near(view->forward(), c.forward);
    EXPECT_EQ(view->scale, glm::vec3{1.0f}) << c.name;
    EXPECT_FALSE(std::isnan(view->rotation.w)) << c.name;
  }
  EXPECT_FALSE(fixed_camera_view(LaunchOptions{}, {}));
}

// update_main_camera on a world that holds only what it reads.
class MainCameraSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.add_plugins(eng::MinimalPlugins{});
    app_.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
    app_.init_state<AppState>(AppState::Match);
    app_.insert_resource(arena::Arena{});
    app_.insert_resource(vfx::CameraFx{});
    app_.insert_resource(deathcam::DeathRecap{});
    app_.init_resource<MatchResult>();
    app_.add_systems(eng::PostUpdate, eng::system<update_main_camera>());
    sim::Champion runner = champion_at({5, 0, 5});
    runner.velocity = {0, 0, -8};
    app_.world().spawn(runner);
  }
  eng::Entity spawn_camera() {
    return app_.world().spawn(eng::Transform::from_xyz(0, 30, 40),
                              eng::Projection{RADIANS_72, 1.0f, 0.1f, 1000.0f}, MainCamera{});
  }
  eng::App app_;
};

TEST_F(MainCameraSystem, FollowsTheRunnerAndWidensTheView) {
  app_.insert_resource(LaunchOptions{});
  const eng::Entity camera = spawn_camera();
  for (int i = 0; i < 120; ++i) app_.update();
  const input::CameraPose pose = input::camera_boom_pose(arena::Arena{}, {5, 0, 5}, 0, 0);
  expect_near(app_.world().get<eng::Transform>(camera)->translation, pose.eye, 1e-3f);
  EXPECT_NEAR(app_.world().get<eng::Projection>(camera)->fov_y * 57.29578f, 75.0f, 1e-2f);
}

TEST_F(MainCameraSystem, FixedViewKeepsTheSpawnFieldOfView) {
  LaunchOptions options;
  options.overview = true;
  app_.insert_resource(options);
  const eng::Entity camera = spawn_camera();
  for (int i = 0; i < 30; ++i) app_.update();
  expect_near(app_.world().get<eng::Transform>(camera)->translation, {0, 52, 30});
  EXPECT_EQ(app_.world().get<eng::Projection>(camera)->fov_y, RADIANS_72);
}

// After an online match in a room of two, the one winner stands beside the results panel where
// a full team's first two would.
TEST_F(MainCameraSystem, FramesTheResultsPodiumOfTheMatchJustPlayed) {
  app_.insert_resource(LaunchOptions{});
  MatchResult result;
  result.loadouts = {{0, 1, 1, 1}, {1, 2, 2, 2}};
  result.winner = 1;
  app_.insert_resource(result);
  app_.world().resource_mut<eng::NextState<AppState>>()->set(AppState::Results);
  const eng::Entity camera = app_.world().spawn(
      eng::Transform::from_xyz(0, 30, 40),
      eng::Projection{glm::radians(RESULTS_FIELD_OF_VIEW), 1280.0f / 720.0f, 0.1f, 1000.0f},
      MainCamera{});
  for (int i = 0; i < 300; ++i) app_.update();
  const float column = podium_columns(*app_.world().get<eng::Transform>(camera), 1)[0];
  const std::vector<float> full = results_podium_columns(4, 5.0f);
  EXPECT_NEAR(column, (full[0] + full[1]) / 2.0f, 24.0f);
}

TEST_F(MainCameraSystem, TwoMainCamerasAreLeftAlone) {
  app_.insert_resource(LaunchOptions{});
  const eng::Entity first = spawn_camera();
  spawn_camera();
  for (int i = 0; i < 5; ++i) app_.update();
  expect_near(app_.world().get<eng::Transform>(first)->translation, {0, 30, 40});
}

}  // namespace
}  // namespace quillmere::render
