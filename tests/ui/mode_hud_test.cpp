// The mode HUD: the score line per mode, the owner colours, the markers projected from the main
// camera (and hidden where it cannot see them), the frames it skips, and its nodes laid out in
// the whole game.
#include "ui/mode_hud.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/app/state.hpp"
#include "shared/app_state.hpp"
#include "support/screen_runner.hpp"

namespace quillmere::ui {
namespace {

constexpr glm::vec2 VIEWPORT{1280.0f, 720.0f};

eng::Projection wide_projection() {
  return eng::Projection{1.2566371f, 16.0f / 9.0f, 0.1f, 1000.0f};
}

eng::GlobalTransform camera_at(glm::vec3 eye, glm::vec3 target) {
  eng::Transform t = eng::Transform::from_translation(eye);
  t.look_at(target);
  return eng::GlobalTransform{t.matrix()};
}

modes::Zone zone_at(glm::vec3 position, std::string_view name = "A") {
  modes::Zone zone;
  zone.name = name;
  zone.position = position;
  return zone;
}

TEST(ModeScoreText, NamesTheModeBothScoresAndTheTarget) {
  const struct {
    modes::GameMode mode;
    std::array<float, 2> scores;
    std::uint32_t target;
    std::string text;
  } cases[] = {
      {modes::GameMode::PaintControl, {0.0f, 0.0f}, 0, "Paint Control"},
      {modes::GameMode::Knockout, {12.0f, 9.0f}, 20, "Knockout   12  -  9   First to 20"},
      // Seconds held are shown whole, truncated.
      {modes::GameMode::Outposts, {37.9f, 0.2f}, 150, "Outposts   37  -  0   First to 150"},
      {modes::GameMode::Hotspot, {-1.0f, NAN}, 60, "Hotspot   0  -  0   First to 60"},
      {modes::GameMode::Harvest, {3.0f, 5e9f}, 32, "Harvest   3  -  4294967295   First to 32"},
  };
  for (const auto& c : cases) {
    modes::ModeState state;
    state.mode = c.mode;
    state.scores = c.scores;
    state.target = c.target;
    EXPECT_EQ(mode_score_text(state), c.text);
  }
}

TEST(ZoneOwnerColour, TeamColourWhenOwnedElseDarkGlass) {
  EXPECT_EQ(zone_owner_colour(std::nullopt, 0.95f), eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.55f));
  EXPECT_EQ(zone_owner_colour(0, 0.95f), eng::Color::srgb_u8(255, 92, 8, 0.95f));
  EXPECT_EQ(zone_owner_colour(1, 0.9f), eng::Color::srgb_u8(0, 196, 212, 0.9f));
}

TEST(ZoneMarkerPosition, CentresTheCircleOnThePointOverTheZone) {
  // Level with the anchor 3.2 m over the zone: it lands in the middle of the view.
  const eng::GlobalTransform camera = camera_at({0.0f, 4.2f, 10.0f}, {0.0f, 4.2f, 0.0f});
  const modes::Zone zone = zone_at({0.0f, 1.0f, 0.0f});
  const auto at_one = zone_marker_position(wide_projection(), camera, VIEWPORT, zone, 1.0f);
  ASSERT_TRUE(at_one);
  EXPECT_NEAR(at_one->x, 628.0f, 1e-3f);
  EXPECT_NEAR(at_one->y, 348.0f, 1e-3f);
  // At half size the viewport point maps to twice the logical pixels.
  const auto at_half = zone_marker_position(wide_projection(), camera, VIEWPORT, zone, 2.0f);
  ASSERT_TRUE(at_half);
  EXPECT_NEAR(at_half->x, 308.0f, 1e-3f);
  EXPECT_NEAR(at_half->y, 168.0f, 1e-3f);
  // A zone to the right and below shows right of and under the middle.
  const auto right =
      zone_marker_position(wide_projection(), camera, VIEWPORT, zone_at({3.0f, -1.0f, 0.0f}), 1.0f);
  ASSERT_TRUE(right);
  EXPECT_GT(right->x, 628.0f);
  EXPECT_GT(right->y, 348.0f);
}

TEST(ZoneMarkerPosition, NoneBehindTheCameraOrOutOfItsView) {
  const eng::GlobalTransform camera = camera_at({0.0f, 4.2f, 10.0f}, {0.0f, 4.2f, 0.0f});
  const struct {
    std::string name;
    glm::vec3 zone;
  } cases[] = {
      {"behind", {0.0f, 1.0f, 20.0f}},
      {"far to the side", {200.0f, 1.0f, 0.0f}},
      {"past the far plane", {0.0f, 1.0f, -2000.0f}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(zone_marker_position(wide_projection(), camera, VIEWPORT, zone_at(c.zone), 1.0f))
        << c.name;
  }
}

// The two systems in a world with the mode state, the UI scale and surface, and cameras.
class ModeHud : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.add_plugins(eng::MinimalPlugins{});
    app_.init_state<AppState>(AppState::Menu);
    app_.init_resource<modes::ModeState>();
    app_.init_resource<eng::UiScale>();
    app_.init_resource<eng::UiSurface>();
    app_.add_systems(eng::OnEnter(AppState::Match), {eng::system<spawn_mode_hud>()});
    app_.add_systems(eng::Update,
                     {eng::system<show_mode_score>(), eng::system<colour_zone_markers>(),
                      eng::system<place_zone_markers>(), eng::system<colour_zone_pills>()})
        .run_if(eng::in_state(AppState::Match));
  }

  void enter(modes::GameMode mode) {
    state() = modes::new_mode_state(mode, 4, nullptr);
    world().resource_mut<eng::NextState<AppState>>()->set(AppState::Match);
  }
  eng::Entity add_camera(eng::GlobalTransform at) {
    return world().spawn(eng::Camera3d{}, wide_projection(), at, render::MainCamera{});
  }
  // Looking along -z from the south at the three outposts.
  eng::GlobalTransform overlooking() { return camera_at({0.0f, 12.0f, 30.0f}, {0.0f, 0.0f, 0.0f}); }

  eng::World& world() { return app_.world(); }
  modes::ModeState& state() { return *world().resource_mut_quiet<modes::ModeState>(); }
  std::string score_line() {
    eng::Query<const eng::Text&, eng::With<HudScore>> q(world(), {});
    const auto one = q.single();
    return one ? std::get<1>(*one).value : "";
  }
  template <class M>
  std::vector<eng::Entity> nodes() {
    std::vector<eng::Entity> out;
    eng::Query<const M&> q(world(), {});
    for (auto [entity, m] : q) out.push_back(entity);
    return out;
  }
  eng::Color background(eng::Entity e) { return world().get<eng::BackgroundColor>(e)->color; }
  eng::Visibility visibility(eng::Entity e) { return *world().get<eng::Visibility>(e); }
  glm::vec2 place(eng::Entity e) {
    const eng::Style& style = *world().get<eng::Style>(e);
    return {style.left.value, style.top.value};
  }

  eng::App app_;
};

TEST_F(ModeHud, OutpostsShowsItsLinePillsAndMarkersOverTheZones) {
  enter(modes::GameMode::Outposts);
  const eng::GlobalTransform camera = overlooking();
  add_camera(camera);
  app_.update();
  EXPECT_EQ(score_line(), "Outposts   0  -  0   First to 150");
  const std::vector<eng::Entity> pills = nodes<HudZonePill>();
  const std::vector<eng::Entity> markers = nodes<HudZoneMarker>();
  ASSERT_EQ(pills.size(), 3u);
  ASSERT_EQ(markers.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(world().get<HudZonePill>(pills[i])->index, i);
    EXPECT_EQ(world().get<HudZoneMarker>(markers[i])->index, i);
    EXPECT_EQ(background(pills[i]), eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.55f));
    EXPECT_EQ(visibility(markers[i]), eng::Visibility::Inherited);
    const auto want =
        zone_marker_position(wide_projection(), camera, VIEWPORT, state().zones[i], 1.0f);
    ASSERT_TRUE(want);
    EXPECT_EQ(place(markers[i]), *want);
  }
  EXPECT_LT(place(markers[0]).x, place(markers[1]).x);
  EXPECT_LT(place(markers[1]).x, place(markers[2]).x);

  // Owners colour pills and markers; losing the owner turns them dark in the same frame.
  state().zones[0].owner = 1;
  state().scores = {12.0f, 30.5f};
  app_.update();
  EXPECT_EQ(score_line(), "Outposts   12  -  30   First to 150");
  EXPECT_EQ(background(pills[0]), eng::Color::srgb_u8(0, 196, 212, 0.95f));
  EXPECT_EQ(background(markers[0]), eng::Color::srgb_u8(0, 196, 212, 0.9f));
  state().zones[0].owner.reset();
  app_.update();
  EXPECT_EQ(background(pills[0]), eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.55f));
  EXPECT_EQ(background(markers[0]), eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.55f));
}

TEST_F(ModeHud, MarkersHideBehindTheCameraAndComeBackWhereItSeesThem) {
  enter(modes::GameMode::Hotspot);
  const eng::Entity camera = add_camera(overlooking());
  app_.update();
  const eng::Entity marker = nodes<HudZoneMarker>().at(0);
  ASSERT_EQ(visibility(marker), eng::Visibility::Inherited);
  const glm::vec2 seen = place(marker);

  *world().get_mut<eng::GlobalTransform>(camera) =
      camera_at({0.0f, 12.0f, 30.0f}, {0.0f, 12.0f, 60.0f});  // turned around
  app_.update();
  EXPECT_EQ(visibility(marker), eng::Visibility::Hidden);
  EXPECT_EQ(place(marker), seen);

  // The hot spot moves while the camera looks back at the arena at half the UI size.
  state().zones[0].position = {-18.0f, 0.0f, 0.0f};
  world().resource_mut<eng::UiScale>()->value = 0.5f;
  *world().get_mut<eng::GlobalTransform>(camera) = overlooking();
  app_.update();
  EXPECT_EQ(visibility(marker), eng::Visibility::Inherited);
  const auto want =
      zone_marker_position(wide_projection(), overlooking(), VIEWPORT, state().zones[0], 0.5f);
  ASSERT_TRUE(want);
  EXPECT_EQ(place(marker), *want);
}

TEST_F(ModeHud, SkipsEveryFrameWithoutExactlyOneMainCamera) {
  enter(modes::GameMode::Knockout);
  state().scores = {3.0f, 4.0f};
  app_.update();
  // Built with the mode's name; nothing refreshes it without a camera.
  EXPECT_EQ(score_line(), "Knockout");
  const eng::Entity first = add_camera(overlooking());
  const eng::Entity second = add_camera(overlooking());
  app_.update();
  EXPECT_EQ(score_line(), "Knockout");
  // A camera without the marker is not the main camera.
  world().remove<render::MainCamera>(second);
  app_.update();
  EXPECT_EQ(score_line(), "Knockout   3  -  4   First to 40");
  world().despawn(first);
  state().scores = {5.0f, 4.0f};
  app_.update();
  EXPECT_EQ(score_line(), "Knockout   3  -  4   First to 40");
}

TEST_F(ModeHud, PaintControlHasTheNameAloneAndNoZones) {
  enter(modes::GameMode::PaintControl);
  add_camera(overlooking());
  app_.update();
  app_.update();
  EXPECT_EQ(score_line(), "Paint Control");
  EXPECT_TRUE(nodes<HudZonePill>().empty());
  EXPECT_TRUE(nodes<HudZoneMarker>().empty());
}

TEST_F(ModeHud, AnUnchangedLineIsNotWrittenAgain) {
  enter(modes::GameMode::Harvest);
  add_camera(overlooking());
  app_.update();
  app_.update();
  const eng::Tick before = world().change_tick();
  app_.update();
  eng::Query<const eng::Text&, eng::Changed<eng::Text>, eng::With<HudScore>> changed(
      world(), {before, world().change_tick()});
  EXPECT_TRUE(changed.is_empty());
  state().scores[1] = 1.0f;
  const eng::Tick again = world().change_tick();
  app_.update();
  eng::Query<const eng::Text&, eng::Changed<eng::Text>, eng::With<HudScore>> now(
      world(), {again, world().change_tick()});
  EXPECT_FALSE(now.is_empty());
}

// The whole game headless: the nodes are laid out where the main camera sees each zone in the
// frame that placed them, so the refresh runs before the layout.
TEST(ModeHudInTheGame, MarkersAreLaidOutOverTheZonesTheMainCameraSees) {
  LaunchOptions options;
  options.practice = true;
  options.mode = static_cast<std::uint8_t>(modes::GameMode::Outposts);
  // The overview sees every zone; the follow view behind a champion need not.
  options.overview = true;
  testing::ScreenRunner r(options);
  // The practice match starts in the first frame, before the camera has its global transform;
  // in the next frame the markers are placed before the layout runs.
  r.step(2);
  ASSERT_EQ(r.state(), AppState::Match);
  EXPECT_EQ(r.texts<HudScore>(), (std::vector<std::string>{"Outposts   0  -  0   First to 150"}));
  eng::Query<const eng::Projection&, const eng::GlobalTransform&, eng::With<render::MainCamera>>
      cameras(r.world(), {});
  const auto camera = cameras.single();
  ASSERT_TRUE(camera);
  const auto& [entity, projection, transform] = *camera;
  eng::Query<const HudZoneMarker&, const eng::ComputedNode&> markers(r.world(), {});
  std::size_t seen = 0;
  for (auto [marker, zone, node] : markers) {
    const modes::Zone& z = r.resource<modes::ModeState>().zones.at(zone.index);
    const auto want = eng::world_to_viewport(projection, transform, VIEWPORT,
                                             z.position + glm::vec3(0.0f, 3.2f, 0.0f));
    ASSERT_TRUE(want);
    EXPECT_TRUE(node.visible);
    EXPECT_NEAR(node.center().x, want->x, 0.5f);
    EXPECT_NEAR(node.center().y, want->y, 0.5f);
    ++seen;
  }
  EXPECT_EQ(seen, 3u);
  // The pills sit in a row under the score line, 68 px from the top.
  eng::Query<const HudScore&, const eng::ComputedNode&> line(r.world(), {});
  const auto score = line.single();
  ASSERT_TRUE(score);
  EXPECT_NEAR(std::get<2>(*score).position.y, 68.0f, 0.5f);
}

}  // namespace
}  // namespace quillmere::ui
