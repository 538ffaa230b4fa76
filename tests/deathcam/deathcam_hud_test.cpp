// The deathcam's texts and rules: the hint in each device's words, the killer marker's text, the
// killer health shown, where the killer line stops, and the recap clock that counts while down
// and clears once up; the panel hiding the world's marks under it; then its systems in a small
// world through a knock-out and the way back up.
#include "deathcam/deathcam_hud.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "eng/app/app.hpp"
#include "support/node_writes.hpp"
#include "ui/team_colour.hpp"

namespace quillmere::deathcam {
namespace {

TEST(DeathcamHint, InTheWordsOfTheDeviceInUse) {
  using D = input::InputDevice;
  struct Case {
    D device;
    const char* text;
  };
  const Case cases[] = {
      {D::KeyboardMouse,
       "[F / Middle Click] to call them out   |   Next life: Rusher  [C] to change"},
      {D::Gamepad, "[D-Pad Up] to call them out   |   Next life: Rusher  [D-Pad Right] to change"},
      {D::Touch, "Tap PING to call them out   |   Next life: Rusher  Change it in Pause"},
  };
  for (const Case& c : cases) EXPECT_EQ(deathcam_hint(c.device, "Rusher"), c.text);
}

TEST(KillerMarkerText, DistanceInWholeMetres) {
  EXPECT_EQ(killer_marker_text(12.4f), "KILLER\n12 m");
  EXPECT_EQ(killer_marker_text(0.6f), "KILLER\n1 m");
}

TEST(ShownKillerHealth, OwnWhileUpEmptyOnceDownStoredWhenGone) {
  sim::Champion killer;
  killer.health = 63.0f;
  EXPECT_EQ(shown_killer_health(&killer, 80.0f), 63.0f);
  killer.knocked_out = true;
  EXPECT_EQ(shown_killer_health(&killer, 80.0f), 0.0f);
  EXPECT_EQ(shown_killer_health(nullptr, 80.0f), 80.0f);
}

TEST(KillerLineEnd, StopsWhereTheLineMeetsTheKillersBody) {
  struct Case {
    const char* name;
    glm::vec3 from;
    bool submerged;
    glm::vec3 end;
  };
  // The killer stands at (3, 0, 4); its body is 0.8 m wide and 1.8 m tall, 0.5 m submerged.
  const Case cases[] = {
      {"from the side: its near face", {0.0f, 1.1f, 0.0f}, false, {2.7f, 1.1f, 3.6f}},
      {"from above: the top of its head", {3.0f, 6.0f, 4.0f}, false, {3.0f, 1.8f, 4.0f}},
      {"fallen inside it: no line", {3.1f, 1.1f, 4.2f}, false, {3.1f, 1.1f, 4.2f}},
      {"swimming low, missed: its chest", {0.0f, 1.1f, 0.0f}, true, {3.0f, 1.1f, 4.0f}},
  };
  for (const Case& c : cases) {
    sim::Champion killer;
    killer.position = {3.0f, 0.0f, 4.0f};
    killer.submerged = c.submerged;
    const glm::vec3 end = killer_line_end(c.from, killer);
    EXPECT_NEAR(end.x, c.end.x, 1e-4f) << c.name;
    EXPECT_NEAR(end.y, c.end.y, 1e-4f) << c.name;
    EXPECT_NEAR(end.z, c.end.z, 1e-4f) << c.name;
  }
}

TEST(StepRecapClock, CountsWhileDownAndClearsOnceUp) {
  DeathRecap recap;
  recap.recap = Recap{"Champion 5   Splattershot   12 m   Mid", ""};
  recap.has_killer = true;
  recap.killer_slot = 4;
  for (int i = 0; i < 3; ++i) step_recap_clock(recap, true, 0.5f);
  EXPECT_FLOAT_EQ(recap.time_down, 1.5f);
  EXPECT_TRUE(recap.recap.has_value());
  EXPECT_LT(recap.time_down, KILLER_LINE_SECONDS);
  step_recap_clock(recap, true, 1.1f);
  EXPECT_GE(recap.time_down, KILLER_LINE_SECONDS);
  step_recap_clock(recap, false, 0.5f);
  EXPECT_FALSE(recap.recap.has_value());
  EXPECT_FALSE(recap.has_killer);
  EXPECT_EQ(recap.time_down, 0.0f);
}

// The recap panel as the layout placed it covers the world's marks only while it shows.
TEST(CoverMarksUnderRecap, WhileThePanelShows) {
  for (const bool shown : {true, false}) {
    eng::App app;
    app.init_resource<eng::Gizmos>();
    app.add_systems(eng::Update, {eng::system<cover_marks_under_recap>()});
    eng::ComputedNode node;
    node.position = {360.0f, 500.0f};
    node.size = {560.0f, 148.0f};
    node.visible = shown;
    app.world().spawn(HudRecapPanel{}, node);
    app.update();
    const std::vector<eng::GizmoCover>& covers = app.world().resource<eng::Gizmos>()->covers();
    ASSERT_EQ(covers.size(), shown ? 1u : 0u);
    if (!shown) continue;
    EXPECT_EQ(covers[0].min, glm::vec2(360.0f, 500.0f));
    EXPECT_EQ(covers[0].max, glm::vec2(920.0f, 648.0f));
  }
}

// The deathcam's systems in their order over a local champion knocked out by the one in slot 4,
// seen through a main camera; the crosshair stands alone for the HUD's.
class DeathcamHud : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.insert_resource(eng::Time{});
    app_.init_resource<input::InputDevice>();
    app_.init_resource<profile::Profile>();
    app_.init_resource<eng::UiScale>();
    app_.init_resource<eng::Gizmos>();
    app_.init_resource<testing::NodeWrites>();
    eng::Window window;
    window.physical_width = 1280;
    window.physical_height = 720;
    app_.insert_resource(window);
    DeathRecap recap;
    recap.recap = Recap{"Champion 5   Splattershot   4 m   Mid", "Took 100 from Champion 5"};
    recap.has_killer = true;
    recap.killer_slot = 4;
    recap.killer_team = 1;
    recap.killer_health = 80.0f;
    app_.insert_resource(recap);
    app_.add_systems(eng::Startup, {eng::system<spawn_deathcam_hud>()});
    app_.add_systems(
        eng::Update,
        {eng::system<show_crosshair_while_up>(), eng::system<step_deathcam_clock>(),
         eng::system<show_recap_panel>(), eng::system<update_recap_headline>(),
         eng::system<update_recap_detail>(), eng::system<update_recap_hint>(),
         eng::system<update_recap_health>(), eng::system<draw_killer_line>(),
         eng::system<place_killer_marker>(), eng::system<testing::count_node_writes>()});

    eng::World& w = world();
    crosshair_ = w.spawn(ui::HudCrosshair{}, eng::Visibility::Inherited);
    eng::Transform eye = eng::Transform::from_xyz(0.0f, 10.0f, 20.0f);
    eye.look_at({0.0f, 0.0f, 0.0f});
    w.spawn(eng::Projection{1.2f, 1280.0f / 720.0f, 0.1f, 1000.0f},
            eng::GlobalTransform{eye.matrix()}, render::MainCamera{});
    sim::Champion local;
    local.controller = Controller::local();
    local.knocked_out = true;
    local_ = w.spawn(local);
    sim::Champion killer;
    killer.controller = Controller::bot();
    killer.slot = 4;
    killer.team = 1;
    killer.health = 63.0f;
    killer.position = {3.0f, 0.0f, 4.0f};
    killer_ = w.spawn(killer);
  }

  void step(float dt) {
    eng::Time& time = *world().resource_mut_quiet<eng::Time>();
    time.virt.delta = dt;
    time.virt.elapsed += dt;
    world().resource_mut_quiet<eng::Gizmos>()->clear();
    app_.update();
  }
  eng::World& world() { return app_.world(); }
  template <class M>
  eng::Entity single() {
    const auto item = eng::Query<eng::With<M>>(world(), {}).single();
    EXPECT_TRUE(item);
    return item ? std::get<0>(*item) : eng::Entity{};
  }
  template <class M>
  eng::Visibility visibility() {
    return *world().get<eng::Visibility>(single<M>());
  }
  template <class M>
  std::string text() {
    return world().get<eng::Text>(single<M>())->value;
  }
  std::size_t writes() { return world().resource<testing::NodeWrites>()->count; }
  std::size_t line_ends() { return world().resource<eng::Gizmos>()->vertices().size(); }

  eng::App app_;
  eng::Entity crosshair_, local_, killer_;
};

TEST_F(DeathcamHud, ShowsTheRecapWhileDownAndClearsItOnceUp) {
  step(0.5f);
  EXPECT_EQ(visibility<ui::HudCrosshair>(), eng::Visibility::Hidden);
  EXPECT_EQ(visibility<HudRecap>(), eng::Visibility::Inherited);
  EXPECT_EQ(text<HudRecapHeadline>(), "Champion 5   Splattershot   4 m   Mid");
  EXPECT_EQ(world().get<eng::TextColor>(single<HudRecapHeadline>())->color, ui::team_colour(1));
  EXPECT_EQ(text<HudRecapDetail>(), "Took 100 from Champion 5");
  EXPECT_EQ(text<HudRecapHint>().rfind("[F / Middle Click] to call them out", 0), 0u);
  EXPECT_EQ(world().get<eng::Style>(single<HudRecapHealth>())->width, eng::percent(63.0f));
  EXPECT_EQ(visibility<HudKiller>(), eng::Visibility::Inherited);
  EXPECT_EQ(text<HudKiller>(), "KILLER\n5 m");
  ASSERT_EQ(line_ends(), 2u);
  // From the fall to the near face of the killer's body, not into it.
  const glm::vec3 end = world().resource<eng::Gizmos>()->vertices()[1].position;
  EXPECT_NEAR(glm::distance(end, glm::vec3(2.7f, 1.1f, 3.6f)), 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(world().resource<DeathRecap>()->time_down, 0.5f);

  // Still down, nothing on show differs: no node is written, the line stays while it is early.
  step(0.5f);
  EXPECT_EQ(writes(), 0u);
  EXPECT_EQ(line_ends(), 2u);
  step(2.0f);
  EXPECT_EQ(line_ends(), 0u) << "past the killer line's seconds";

  // The killer goes down: its marker goes, its health shows empty.
  world().get_mut<sim::Champion>(killer_)->knocked_out = true;
  step(0.5f);
  EXPECT_EQ(visibility<HudKiller>(), eng::Visibility::Hidden);
  EXPECT_EQ(world().get<eng::Style>(single<HudRecapHealth>())->width, eng::percent(0.0f));
  EXPECT_EQ(visibility<HudRecap>(), eng::Visibility::Inherited);

  // Up again: the recap is cleared, the panel hidden and the crosshair back.
  world().get_mut<sim::Champion>(local_)->knocked_out = false;
  step(0.5f);
  EXPECT_FALSE(world().resource<DeathRecap>()->recap);
  EXPECT_EQ(world().resource<DeathRecap>()->time_down, 0.0f);
  EXPECT_EQ(visibility<HudRecap>(), eng::Visibility::Hidden);
  EXPECT_EQ(visibility<ui::HudCrosshair>(), eng::Visibility::Inherited);
  EXPECT_EQ(visibility<HudKiller>(), eng::Visibility::Hidden);
}

TEST_F(DeathcamHud, WithoutALocalChampionLeavesEveryNodeAndTheRecapAlone) {
  world().despawn(local_);
  step(0.5f);
  EXPECT_EQ(visibility<ui::HudCrosshair>(), eng::Visibility::Inherited);
  EXPECT_EQ(visibility<HudRecap>(), eng::Visibility::Hidden);
  EXPECT_EQ(text<HudRecapHeadline>(), "");
  EXPECT_EQ(visibility<HudKiller>(), eng::Visibility::Hidden);
  EXPECT_EQ(line_ends(), 0u);
  EXPECT_EQ(world().resource<DeathRecap>()->time_down, 0.0f);
  EXPECT_TRUE(world().resource<DeathRecap>()->recap);
}

}  // namespace
}  // namespace quillmere::deathcam
