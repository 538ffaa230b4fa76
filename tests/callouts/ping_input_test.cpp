// The ping button: the double-press window at 60 frames a second, the timers that age pings out,
// the rate limit, the knocked-out player's call and what the camera's aim picks.
#include "callouts/ping_input.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "input/camera_boom.hpp"
#include "support/bot_fixtures.hpp"

namespace quillmere::callouts {
namespace {

// Follows a ping from the button to the order it gives, one function at a time. step_ping_press
// sorts presses into single and double over a wait that the caller carries from frame to frame.
// admit_ping and age_pings share the timers in Pings, so the rate limit loosens as time is aged
// and not by itself. knocked_out_ping, or aim_ping followed by aimed_ping, then settles the kind
// and the position. FRAME is the step the press tests advance by.
constexpr float FRAME = 1.0f / 60.0f;

struct Fired {
  PingPress press;
  float time;
};

// Presses on the given frames; what fired, and when.
std::vector<Fired> run_presses(const std::set<int>& pressed_frames, int frames) {
  // Lives outside the loop because the wait for a second press has to carry over from one frame to
  // the next.
  float window = 0.0f;
  std::vector<Fired> fired;
  for (int frame = 0; frame < frames; ++frame) {
    const PingPress press = step_ping_press(window, pressed_frames.contains(frame), FRAME);
    if (press != PingPress::None) fired.push_back({press, static_cast<float>(frame) * FRAME});
  }
  return fired;
}

TEST(StepPingPress, TwoPressesWithinTheWindowAskForBackupOnce) {
  // Frame 12 is 12 / 60 = 0.2 s, inside the quarter-second window. Running on to frame 120 would
  // show a stray single ping after the double one.
  const std::vector<Fired> fired = run_presses({0, 12}, 120);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].press, PingPress::Double);
  EXPECT_NEAR(fired[0].time, 0.2f, 1e-4f);
}

TEST(StepPingPress, PressesFurtherApartFireTwoSinglePingsEachAQuarterSecondLate) {
  // Frame 18 is 0.3 s, so the first press has already run out its wait and the second starts a new
  // one.
  const std::vector<Fired> fired = run_presses({0, 18}, 120);
  ASSERT_EQ(fired.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const float pressed_at = i == 0 ? 0.0f : 0.3f;
    EXPECT_EQ(fired[i].press, PingPress::Single);
    // A press can count as single once the window has passed without another, so it fires on the
    // first frame at or after that moment: at least the window, at most one frame more. The 1e-4
    // absorbs float rounding.
    EXPECT_GE(fired[i].time - pressed_at, DOUBLE_PRESS_SECONDS - 1e-4f);
    EXPECT_LE(fired[i].time - pressed_at, DOUBLE_PRESS_SECONDS + FRAME + 1e-4f);
  }
}

TEST(AgePings, CountsEveryTimerDownAndDropsWhatRanOut) {
  Pings pings;
  // The third value is the time left. After 0.5 s slot 1 is at exactly zero and slot 3 below it,
  // so both go; slots 2 and 4 stay in their order with 1.5 and 2.5 s.
  pings.active = {{0, {}, 0.5f, 1, PingKind::Push},
                  {0, {}, 2.0f, 2, PingKind::Hold},
                  {0, {}, 0.4f, 3, PingKind::Enemy},
                  {0, {}, 3.0f, 4, PingKind::Core}};
  // Line "a" reaches exactly zero and is dropped, "b" has 0.1 s left.
  pings.lines = {{"a", {}, 0.5f}, {"b", {}, 0.6f}};
  pings.recent = {8.0f, 0.25f};
  age_pings(pings, 0.5f);
  ASSERT_EQ(pings.active.size(), 2u);
  EXPECT_EQ(pings.active[0].slot, 2);
  EXPECT_FLOAT_EQ(pings.active[0].seconds_left, 1.5f);
  EXPECT_EQ(pings.active[1].slot, 4);
  ASSERT_EQ(pings.lines.size(), 1u);
  EXPECT_EQ(pings.lines[0].text, "b");
  EXPECT_EQ(pings.recent, std::vector<float>{7.5f});
}

TEST(AdmitPing, FourPingsWithinEightSecondsThenTheFifthWaitsForTheOldest) {
  Pings pings;
  // One second passes after each admission, so the four are 4, 3, 2 and 1 s old when the loop
  // ends.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(admit_ping(pings)) << i;
    age_pings(pings, 1.0f);
  }
  age_pings(pings, 0.5f);
  EXPECT_FALSE(admit_ping(pings)) << "fifth within 8 s";
  // A refused ping leaves no timer behind, so pressing again during the wait does not lengthen it.
  EXPECT_EQ(pings.recent.size(), 4u);
  // The first ping was admitted 4.5 s ago: 3.5 s more and its timer runs out.
  age_pings(pings, 3.4f);
  // The oldest timer still has about 0.1 s to run, which keeps the limit closed.
  EXPECT_FALSE(admit_ping(pings));
  age_pings(pings, 0.1f);
  EXPECT_TRUE(admit_ping(pings));
}

sim::Champion champion_at(std::uint8_t slot, std::uint8_t team, glm::vec3 position,
                          bool knocked_out = false) {
  sim::Champion c = testing::bot_champion(slot, team, position);
  c.knocked_out = knocked_out;
  return c;
}

TEST(KnockedOutPing, CallsOutTheKillerWhileItIsUpElseAsksForBackup) {
  // Each position differs from the others, so the expected position tells whose place was called
  // out.
  const sim::Champion me = champion_at(0, 0, {1.0f, 0.0f, 2.0f}, true);
  const sim::Champion killer_down = champion_at(5, 1, {9.0f, 0.0f, 9.0f}, true);
  const sim::Champion killer_up = champion_at(5, 1, {-4.0f, 0.0f, 3.0f});
  struct Case {
    const char* name;
    std::vector<const sim::Champion*> champions;
    PingOrder expected;
  };
  const Case cases[] = {
      {"killer up", {&me, &killer_up}, {PingKind::Enemy, killer_up.position}},
      {"killer down", {&me, &killer_down}, {PingKind::Backup, me.position}},
      {"a live one of that slot after a down one",
       {&me, &killer_down, &killer_up},
       {PingKind::Enemy, killer_up.position}},
      {"killer gone", {&me}, {PingKind::Backup, me.position}},
  };
  for (const Case& c : cases) {
    // The lookup passes over a knocked-out champion in slot 5 and goes on to a live one. When it
    // finds none, the order falls back to Backup at the caller's own position.
    const PingOrder order = knocked_out_ping(me, find_live_champion_in_slot(c.champions, 5));
    EXPECT_EQ(order.kind, c.expected.kind) << c.name;
    EXPECT_EQ(order.position, c.expected.position) << c.name;
  }
}

TEST(AimPing, PicksEnemyThenCoreThenZoneThenPaint) {
  const arena::Arena arena;
  const paint::PaintGrid grid;
  const sim::Champion me = champion_at(0, 0, {0.0f, 0.0f, 0.0f});
  sim::Intent intent;
  intent.aim = {0.0f, 0.0f, -20.0f};
  const input::CameraPose pose = input::camera_boom_pose(arena, me.position, 0.0f, 0.0f);
  // An enemy whose chest is on the crosshair, 20 m out; another 20 degrees off to the side.
  const glm::vec3 on_crosshair = pose.eye + 20.0f * input::pose_forward(pose) - glm::vec3(0, 1, 0);
  const sim::Champion enemy = champion_at(4, 1, on_crosshair);
  const sim::Champion off_cone = champion_at(5, 1, {7.0f, 0.0f, -20.0f});
  const sim::Champion mate = champion_at(1, 0, on_crosshair);
  sim::Champion swimming = enemy;
  // Submerged and swimming together hide an enemy from the aim; the diving copy below sets
  // submerged alone and is still picked.
  swimming.submerged = true;
  swimming.swimming = true;
  // Dived but outside its own paint: still in plain sight.
  sim::Champion diving = enemy;
  diving.submerged = true;

  modes::ModeState harvest;
  harvest.mode = modes::GameMode::Harvest;
  harvest.cores.resize(2);
  // 3.5 m from the aim point at z -20, which is within a core's reach.
  harvest.cores[0].position = {0.0f, 0.0f, -16.5f};
  // A taken core nearer the aim point is passed over.
  harvest.cores[1].position = {0.0f, 0.0f, -19.0f};
  harvest.cores[1].taken = true;
  modes::ModeState harvest_far = harvest;
  // Exactly 4 m from the aim point, which is too far for a core, while a zone at exactly 4 m still
  // counts.
  harvest_far.cores[0].position.z = -24.0f;
  modes::ModeState zones;
  zones.zones.resize(2);
  // Zone 0 sits at the limit and zone 1 right on the aim point, yet zone 0 is expected: the first
  // zone in reach wins, not the nearest.
  zones.zones[0].position = {4.0f, 0.0f, -20.0f};
  zones.zones[1].position = {0.0f, 0.0f, -20.0f};
  modes::ModeState zones_far = zones;
  // One centimetre past the 4 m reach, with zone 1 moved well out of it, so the ping falls through
  // to Moving.
  zones_far.zones[0].position.x = 4.01f;
  zones_far.zones[1].position.x = 9.0f;
  modes::ModeState held = zones;
  // Owner 0 is the caller's own team, which turns the zone's ping from Push into Hold.
  held.zones[0].owner = 0;

  struct Case {
    const char* name;
    std::vector<const sim::Champion*> champions;
    const modes::ModeState* mode;
    PingOrder expected;
  };
  const modes::ModeState none;
  const Case cases[] = {
      {"enemy on the crosshair",
       {&me, &off_cone, &enemy},
       &harvest,
       {PingKind::Enemy, enemy.position}},
      {"outside the cone", {&me, &off_cone}, &harvest, {PingKind::Core, {0.0f, 0.0f, -16.5f}}},
      {"team-mates and enemies swimming in their paint are not enemies",
       {&me, &mate, &swimming},
       &none,
       {PingKind::Moving, intent.aim}},
      {"an enemy dived outside its paint",
       {&me, &diving},
       &none,
       {PingKind::Enemy, enemy.position}},
      {"a core 4 m away does not count", {&me}, &harvest_far, {PingKind::Moving, intent.aim}},
      {"a zone 4 m away counts, first in list order",
       {&me},
       &zones,
       {PingKind::Push, {4.0f, 0.0f, -20.0f}}},
      {"a held zone", {&me}, &held, {PingKind::Hold, {4.0f, 0.0f, -20.0f}}},
      {"zones just past reach", {&me}, &zones_far, {PingKind::Moving, intent.aim}},
  };
  for (const Case& c : cases) {
    // aim_ping gathers what lies at the aim and aimed_ping picks one order from it, so the table
    // covers both steps together.
    const PingOrder order = aimed_ping(aim_ping(me, intent, c.champions, arena, grid, *c.mode));
    EXPECT_EQ(order.kind, c.expected.kind) << c.name;
    EXPECT_NEAR(order.position.x, c.expected.position.x, 1e-4f) << c.name;
    EXPECT_NEAR(order.position.z, c.expected.position.z, 1e-4f) << c.name;
  }
}

TEST(AimedPing, OnTheAimPointEnemyPaintAsksForAPush) {
  // With no enemy, core or zone filled in, the paint flag alone decides the kind.
  AimFindings findings;
  findings.aim_point = {3.0f, 0.0f, 4.0f};
  findings.enemy_paint = true;
  EXPECT_EQ(aimed_ping(findings).kind, PingKind::Push);
  findings.enemy_paint = false;
  EXPECT_EQ(aimed_ping(findings).kind, PingKind::Moving);
}

}  // namespace
}  // namespace quillmere::callouts
