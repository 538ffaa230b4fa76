// The special meter and status overlays: the special label by meter, running kind and device,
// the blind flash, the scramble blink, and the enemy markers, first through a fake projection
// (so the choice of enemies shows by itself) and then through the main camera of a small world.
#include "ui/hud_status.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "support/hud_world.hpp"

namespace quillmere::ui {
namespace {

using catalogue::PerkFlag;
using testing::HudWorld;
using testing::local_champion;

// Expected texts take the name from the catalogue, so renaming a special does not break the cases.
// Returning a std::string rather than a view lets the cases append literals with +.
std::string special_name(std::size_t row) { return std::string(catalogue::special_def(row).name); }

TEST(SpecialLabelText, ByMeterRunningKindAndDevice) {
  using D = input::InputDevice;
  constexpr auto CANNON = static_cast<std::uint8_t>(catalogue::SpecialKind::Cannon);
  constexpr auto MONSOON = static_cast<std::uint8_t>(catalogue::SpecialKind::Monsoon);
  // The row goes into the champion's special and picks the name, while running goes into
  // active_special and picks the form of the text. NO_SPECIAL there means that nothing runs, so
  // the label shows the meter.
  struct Case {
    const char* name;
    std::uint8_t row;
    std::uint8_t running;
    float meter;
    D device;
    std::string text;
  };
  // The percentage is rounded (0.456 shows as 46%), but the time left is rounded up (2.3 s shows
  // as 3s). The table has 14 rows, so row 14 + 5 has to read the same as row 5.
  const Case cases[] = {
      {"filling", 2, sim::NO_SPECIAL, 0.456f, D::KeyboardMouse, special_name(2) + "  46%"},
      {"empty", 2, sim::NO_SPECIAL, 0.0f, D::KeyboardMouse, special_name(2) + "  0%"},
      {"full, keyboard", 2, sim::NO_SPECIAL, 1.0f, D::KeyboardMouse,
       special_name(2) + "  READY  [Q]"},
      {"full, gamepad", 2, sim::NO_SPECIAL, 1.0f, D::Gamepad, special_name(2) + "  READY  [LB]"},
      {"full, touch: no key, the two spaces stay", 2, sim::NO_SPECIAL, 1.0f, D::Touch,
       special_name(2) + "  READY  "},
      {"running with 2.3 s left", 3, MONSOON, 0.0f, D::Touch, special_name(3) + ": 3s"},
      {"the rockets count shots", 4, CANNON, 0.0f, D::Gamepad, special_name(4) + ": 2 shots left"},
      {"rows past the table wrap", 14 + 5, sim::NO_SPECIAL, 0.5f, D::Gamepad,
       special_name(5) + "  50%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Champion champion = local_champion();
    champion.special = c.row;
    champion.active_special = c.running;
    champion.meter = c.meter;
    // Both the time and the shots are set in every case, so the text shows which of the two the
    // running kind picked, and that neither leaks into the label when nothing runs.
    champion.special_left = 2.3f;
    champion.special_charges = 2;
    EXPECT_EQ(special_label_text(champion, c.device), c.text);
  }
}

// At 0.6 s the flash is half opaque and from there it falls to 0. A long blindness of 5 s stops at
// 0.97, so the screen never turns fully white, and time below zero counts as zero instead of
// giving a negative alpha.
TEST(BlindAlpha, FadesOverTheLastSecondsAndNeverWhitesOutCompletely) {
  EXPECT_FLOAT_EQ(blind_alpha(0.6f), 0.5f);
  EXPECT_FLOAT_EQ(blind_alpha(5.0f), 0.97f);
  EXPECT_FLOAT_EQ(blind_alpha(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(blind_alpha(-1.0f), 0.0f);
}

TEST(UpdateSpecialLabel, LabelFillFlashAndScrambleBlink) {
  HudWorld w;
  sim::Champion champion = local_champion();
  champion.special = 2;
  // A meter above 1 must still read as READY, and it shows that the bar's width is simply the
  // meter times 100: 1.25 gives 125.
  champion.meter = 1.25f;
  champion.blinded = 0.6f;
  champion.emp = 1.0f;
  const eng::Entity e = w.spawn_champion(champion);
  w.resource<input::InputDevice>() = input::InputDevice::Gamepad;
  // sin(18 t) is 1 at t = pi / 36 and -1 at t = pi / 12.
  w.step(1.0f / 64.0f, std::numbers::pi / 36.0);
  EXPECT_EQ(w.text<HudSpecialLabel>(), special_name(2) + "  READY  [LB]");
  EXPECT_FLOAT_EQ(w.style<HudSpecialBar>().width.value, 125.0f) << "the fill is not clamped";
  EXPECT_EQ(w.background<HudBlind>(), eng::Color::srgb(1.0f, 1.0f, 1.0f, 0.5f));
  EXPECT_EQ(w.text<HudScramble>(), "// SIGNAL SCRAMBLED //");
  w.step(1.0f / 64.0f, std::numbers::pi / 12.0);
  EXPECT_EQ(w.text<HudScramble>(), "") << "the blink's dark half";
  // The next step goes back to the bright moment of the blink, so the empty text there can only
  // come from the scramble having ended.
  w.champion(e).emp = 0.0f;
  w.step(1.0f / 64.0f, std::numbers::pi / 36.0);
  EXPECT_EQ(w.text<HudScramble>(), "");
}

// The bot carries a half-full meter, blindness and a scramble, so each HUD element would change if
// the system took a champion that is not the local one.
TEST(UpdateSpecialLabel, WithoutALocalChampionNothingChanges) {
  HudWorld w;
  sim::Champion bot = local_champion();
  bot.controller = Controller::bot();
  bot.meter = 0.5f;
  bot.blinded = 5.0f;
  bot.emp = 1.0f;
  w.spawn_champion(bot);
  // This is the bright half of the blink. At a dark moment the scramble text would be empty anyway
  // and the check would prove nothing.
  w.step(1.0f / 64.0f, std::numbers::pi / 36.0);
  EXPECT_EQ(w.text<HudSpecialLabel>(), "");
  EXPECT_EQ(w.style<HudSpecialBar>().width.value, 0.0f);
  EXPECT_EQ(w.background<HudBlind>().value.a, 0.0f);
  EXPECT_EQ(w.text<HudScramble>(), "");
}

// The fake camera sees every point with x at least -50 and maps it to (x, z) + (600, 300).
std::optional<glm::vec2> fake_projection(glm::vec3 p) {
  // An empty result stands for a point the camera cannot see. The case that moves an enemy to x =
  // -80 relies on this limit.
  if (p.x < -50.0f) return std::nullopt;
  // The height is dropped, so these cases hold whatever height above the champion's feet is
  // projected. The test with the main camera checks the height.
  return glm::vec2(p.x, p.z) + glm::vec2(600.0f, 300.0f);
}

// Team 1 makes it an enemy, since the local champion's team is 0 in these tests. A case that needs
// a team-mate changes the team afterwards.
sim::Champion enemy_at(float x, float z) {
  sim::Champion c;
  c.controller = Controller::bot();
  c.team = 1;
  c.position = {x, 0.0f, z};
  return c;
}

TEST(EnemyMarkerPlaces, RevealedEnemiesInChampionOrderWithAFakeProjection) {
  // Each case starts from the same scene and lets set change the local champion, the others or the
  // intel before the markers are placed.
  struct Case {
    const char* name;
    std::function<void(sim::Champion& local, std::vector<sim::Champion>& others,
                       abilities::Intel& intel)>
        set;
    // Index into `others` of the champion under each of three markers; -1 for hidden.
    std::array<int, 3> marked;
  };
  // The reveal times are indexed by the team that owns the recon, so reveal[0] helps the local
  // player and reveal[1] does not. Champion 0 is the team-mate and is expected in no case.
  const Case cases[] = {
      {"nobody revealed", [](auto&, auto&, auto&) {}, {-1, -1, -1}},
      {"a marked enemy", [](auto&, auto& o, auto&) { o[1].marked = 2.0f; }, {1, -1, -1}},
      {"recon of the local team shows every enemy but the team-mate",
       [](auto&, auto&, auto& intel) { intel.reveal[0] = 3.0f; },
       {1, 2, 3}},
      {"the other team's recon shows nothing",
       [](auto&, auto&, auto& intel) { intel.reveal[1] = 3.0f; },
       {-1, -1, -1}},
      {"knocked-out enemies are skipped",
       [](auto&, auto& o, auto& intel) {
         // Recon alone would give 1, 2, 3. With champion 1 knocked out the later ones move up, so
         // a skipped enemy leaves no empty marker between filled ones.
         intel.reveal[0] = 3.0f;
         o[1].knocked_out = true;
       },
       {2, 3, -1}},
      {"cool head hides its carrier even when marked and under recon",
       [](auto&, auto& o, auto& intel) {
         // The carrier is revealed in both ways at once, so the perk has to win over the mark as
         // well as over recon.
         intel.reveal[0] = 3.0f;
         o[2].marked = 2.0f;
         o[2].stats.perks.flags = catalogue::perk_flag(PerkFlag::Unrevealable);
       },
       {1, 3, -1}},
      {"scrambled: nobody, even under recon",
       [](auto& l, auto& o, auto& intel) {
         intel.reveal[0] = 3.0f;
         o[1].marked = 2.0f;
         l.emp = 0.5f;
       },
       {-1, -1, -1}},
      {"an enemy the camera cannot see gives its marker to the next",
       [](auto&, auto& o, auto& intel) {
         intel.reveal[0] = 3.0f;
         o[1].position.x = -80.0f;
       },
       {2, 3, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Champion local = local_champion();
    // A team-mate, then three enemies.
    std::vector<sim::Champion> others{enemy_at(1, 1), enemy_at(10, 2), enemy_at(20, 3),
                                      enemy_at(30, 4)};
    others[0].team = 0;
    abilities::Intel intel;
    c.set(local, others, intel);
    // The pointers are taken after set has run, because a change to the vector's size could leave
    // them dangling. The local champion is in the list too and must not get a marker.
    std::vector<const sim::Champion*> all{&local};
    for (const sim::Champion& o : others) all.push_back(&o);
    // With a UI scale of 0.5, an enemy at (10, 2) projects to (610, 302), becomes (1220, 604) in
    // UI units and ends at (1213, 597) as the marker's top-left corner.
    const auto places = enemy_marker_places(3, local, all, intel, 0.5f, fake_projection);
    // There is one place for each marker asked for, empty ones included. The loop below indexes
    // three of them, so a wrong size has to end the test here.
    ASSERT_EQ(places.size(), 3u);
    for (std::size_t m = 0; m < 3; ++m) {
      SCOPED_TRACE(m);
      if (c.marked[m] < 0) {
        EXPECT_FALSE(places[m]);
        continue;
      }
      const sim::Champion& e = others[static_cast<std::size_t>(c.marked[m])];
      ASSERT_TRUE(places[m]);
      // Divided by the UI scale, then centred on the 14 px diamond.
      EXPECT_EQ(*places[m], *fake_projection(e.position) / 0.5f - glm::vec2(7.0f));
    }
  }
}

TEST(EnemyMarkerPlaces, KeenSensesFeelMovingEnemiesCloseByOnDryFloor) {
  struct Case {
    const char* name;
    float distance;
    float speed;
    bool swimming;
    bool sensed;
  };
  // Each case after the first changes one condition of the sensed one, so a failure names the
  // condition that broke. The range must end between 13 m and 15 m.
  const Case cases[] = {
      {"13 m away running at 2 m/s", 13.0f, 2.0f, false, true},
      {"standing still", 13.0f, 0.0f, false, false},
      {"swimming in its own paint", 13.0f, 2.0f, true, false},
      {"15 m away", 15.0f, 2.0f, false, false},
  };
  for (const bool keen : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (keen ? ", keen senses" : ", no perk"));
      sim::Champion local = local_champion();
      if (keen) local.stats.perks.flags = catalogue::perk_flag(PerkFlag::SenseNearby);
      sim::Champion enemy = enemy_at(c.distance, 0.0f);
      // The vertical speed of 5 is there in every case, including the one standing still, so only
      // movement along the floor may count.
      enemy.velocity = {0.0f, 5.0f, c.speed};
      enemy.swimming = c.swimming;
      enemy.submerged = c.swimming;
      // The empty intel and the unmarked enemy leave the perk as the only way to be seen, so
      // without it no case may give a marker.
      const auto places = enemy_marker_places(1, local, {&local, &enemy}, abilities::Intel{}, 1.0f,
                                              fake_projection);
      EXPECT_EQ(places[0].has_value(), keen && c.sensed);
    }
  }
}

TEST(UpdateSpecialLabel, MarkersStandWhereTheMainCameraSeesTheEnemy) {
  HudWorld w;
  w.resource<eng::UiScale>().value = 0.5f;
  w.resource<abilities::Intel>().reveal[0] = 5.0f;
  eng::Transform eye = eng::Transform::from_xyz(0.0f, 10.0f, 20.0f);
  eye.look_at({0.0f, 0.0f, 0.0f});
  const eng::Projection projection{1.2f, 1280.0f / 720.0f, 0.1f, 1000.0f};
  // The same transform goes to the spawned camera and to the expected position below, so both
  // sides project through identical numbers.
  const eng::GlobalTransform camera{eye.matrix()};
  w.world().spawn(projection, camera, render::MainCamera{});
  w.spawn_champion(local_champion());
  // It is spawned before the visible enemy, so it would take the first marker if points behind the
  // camera were not skipped.
  w.spawn_champion(enemy_at(0.0f, 40.0f));  // behind the camera
  w.spawn_champion(enemy_at(3.0f, -2.0f));
  w.step();

  eng::Query<const eng::Style&, const eng::Visibility&, eng::With<HudMarker>> markers(w.world(),
                                                                                      {});
  ASSERT_EQ(markers.count(), HUD_MARKER_COUNT);
  // The champion stands at height 0 and the expected point is at height 1, so the marker aims
  // above the feet.
  const auto seen =
      eng::world_to_viewport(projection, camera, {1280.0f, 720.0f}, {3.0f, 1.0f, -2.0f});
  ASSERT_TRUE(seen);
  std::size_t i = 0;
  for (auto [entity, style, visibility] : markers) {
    SCOPED_TRACE(i);
    // Only the first marker has an enemy to show. The others must be hidden, not merely left where
    // they were.
    if (i++ == 0) {
      EXPECT_EQ(visibility, eng::Visibility::Inherited);
      EXPECT_FLOAT_EQ(style.left.value, seen->x / 0.5f - 7.0f);
      EXPECT_FLOAT_EQ(style.top.value, seen->y / 0.5f - 7.0f);
    } else {
      EXPECT_EQ(visibility, eng::Visibility::Hidden);
    }
  }
  w.step();
  EXPECT_EQ(w.writes(), 0u) << "markers over enemies that stand still are not written again";
}

}  // namespace
}  // namespace quillmere::ui
