// Every mode played to its end through the headless runner with scripted champions.
#include "support/mode_suite.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "shared/paused.hpp"
#include "ui/kill_feed.hpp"

namespace quillmere::testing {
namespace {

// Plays whole matches without a window and checks what is left at the end: the result, the mode
// state, the profile and the log. Each test builds a suite from a practice setup, may install a
// script that acts on the world while the match is in play, and runs until the results or a frame
// limit. Scripts move champions and push events instead of setting scores, so the points come from
// the game's own systems. Limits and timings count 60 frames to the second.
constexpr int FRAMES_PER_SECOND = 60;

// Countdown, play, finish hold and some slack.
int frame_limit(float length) { return static_cast<int>((length + 8.0f) * FRAMES_PER_SECOND); }

bool playing(eng::World& world) {
  return world.resource<sim::MatchClock>()->phase == sim::MatchPhase::Playing;
}

// Team 0's champions walk east painting every 10 frames; team 1's paint a third as often.
ModeSuite::Script painters() {
  // Held by shared pointer so that copies of the returned script go on with one count. It advances
  // in playing frames alone, which makes the path independent of the countdown's length.
  auto frame = std::make_shared<int>(0);
  return [frame](eng::World& world) {
    if (!playing(world)) return;
    const int n = (*frame)++;
    sim::MatchClock& clock = *world.resource_mut<sim::MatchClock>();
    net::EventBus& bus = *world.resource_mut<net::EventBus>();
    each_champion(world, [&](sim::Champion& c) {
      if (n % (c.team == 0 ? 10 : 30) != 0) return;
      // Positions are computed from the frame count and not added up, so no rounding error builds
      // up. Team 0 moves 0.5 m per splat; team 1 paints at n = 30 with step 1.5, and a third of
      // that is 0.5 m as well.
      const float step = static_cast<float>(n / 10) * 0.5f;
      c.position.x = c.team == 0 ? -30.0f + step : 30.0f - step / 3.0f;
      paint::PaintSplat splat;
      // Splats use whole centimetres. Rounding to the nearest, where a cast would cut towards
      // zero, keeps both sides of the origin alike.
      splat.x = static_cast<std::int32_t>(std::lround(c.position.x * 100.0f));
      splat.y = static_cast<std::int32_t>(std::lround(c.position.y * 100.0f));
      splat.z = static_cast<std::int32_t>(std::lround(c.position.z * 100.0f));
      splat.radius = 150;
      splat.team = c.team;
      // Milliseconds stand above the low four bits, which hold the slot: 1.5 s in slot 3 gives
      // 1500 x 16 + 3 = 24003. Stamps thus sort by time first and by slot within the same
      // millisecond.
      splat.stamp = (static_cast<std::uint32_t>(clock.elapsed * 1000.0f) << 4) | c.slot;
      // The counter is raised before use, so each splat gets its own seed, and a repeated run
      // gives out the same seeds in the same order.
      splat.seed = ++clock.event_counter;
      net::push_sim_event(bus, splat);
    });
  };
}

std::string expected_result_line(ModeSuite& suite) {
  const MatchResult& result = suite.resource<MatchResult>();
  // Worked out again from the grid that is still in the world, so a logged hash taken before the
  // last paint had landed would not match.
  return modes::result_line(modes::paint_hash(suite.resource<paint::PaintGrid>().cells),
                            result.coverage, result.mode, result.scores);
}

TEST(ModeSuite, IdlePaintControlEndsNilNilAsADraw) {
  ModeSuite suite(practice_setup(modes::GameMode::PaintControl, 5.0f));
  ASSERT_TRUE(suite.play(frame_limit(5.0f)));
  EXPECT_EQ(suite.runner().state(), AppState::Results);
  const MatchResult& result = suite.resource<MatchResult>();
  EXPECT_EQ(result.scores, (std::array<std::uint32_t, 2>{0, 0}));
  EXPECT_FALSE(result.winner);
  EXPECT_EQ(result.local_team, 0);
  EXPECT_EQ(result.rows.size(), 8u);
  EXPECT_EQ(result.loadouts.size(), 8u);
  EXPECT_FALSE(result.award.won);
  // A draw pays the base of a lost match, 200, because the award counts a win just when the local
  // team is the winner.
  EXPECT_EQ(suite.resource<profile::Profile>().xp, 200u);
  EXPECT_EQ(
      suite.log_lines("RESULT"),
      std::vector<std::string>{
          "RESULT hash=" +
          fmt::format("{:016x}", modes::paint_hash(suite.resource<paint::PaintGrid>().cells)) +
          " team0=0.00% team1=0.00% mode=paint score=0-0"});
  EXPECT_EQ(suite.log_lines("XP character="),
            std::vector<std::string>{
                "XP character=200 primary=100 secondary=0 special=0 kos=0 uses=0/0"});
}

TEST(ModeSuite, BotDebugLogsTheBotStatisticsBetweenExperienceAndResult) {
  for (const bool debug : {false, true}) {
    LaunchOptions options;
    options.bot_debug = debug;
    ModeSuite suite(practice_setup(modes::GameMode::PaintControl, 3.0f), options);
    ASSERT_TRUE(suite.play(frame_limit(3.0f)));
    if (!debug) {
      EXPECT_TRUE(suite.log_lines("BOTS ").empty());
      continue;
    }
    EXPECT_EQ(suite.log_lines("BOTS "),
              std::vector<std::string>{"BOTS stuck=0 routes=0 failed=0 climbs=0 work=0% evade=0% "
                                       "fight=0% retreat=0% refill=0% investigate=0%"});
    const std::vector<std::string> lines = suite.log_lines("");
    // Returns a position within one list of lines, so comparing two positions compares the order
    // in which they were logged.
    const auto at = [&](std::string_view text) {
      return std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
      });
    };
    EXPECT_LT(at("XP character="), at("BOTS "));
    EXPECT_LT(at("BOTS "), at("RESULT hash="));
  }
}

TEST(ModeSuite, ScriptedPaintersWinPaintControl) {
  ModeSuite suite(practice_setup(modes::GameMode::PaintControl, 10.0f));
  suite.set_script(painters());
  ASSERT_TRUE(suite.play(frame_limit(10.0f)));
  const MatchResult& result = suite.resource<MatchResult>();
  EXPECT_GT(result.coverage[1], 0.0f);
  // Team 0 paints three times as often over fresh ground, so its lead does not hang on a few
  // cells.
  EXPECT_GT(result.coverage[0], result.coverage[1]);
  EXPECT_EQ(result.winner, 0);
  EXPECT_TRUE(result.award.won);
  EXPECT_EQ(suite.log_lines("RESULT"), std::vector<std::string>{expected_result_line(suite)});
}

TEST(ModeSuite, SameSeedGivesTheSameResultHashTwice) {
  std::vector<std::string> lines;
  std::vector<std::uint64_t> hashes;
  for (int run = 0; run < 2; ++run) {
    ModeSuite suite(practice_setup(modes::GameMode::PaintControl, 6.0f));
    // Each run needs its own call to painters, because a reused script would start the second run
    // at the first one's frame count.
    suite.set_script(painters());
    ASSERT_TRUE(suite.play(frame_limit(6.0f)));
    lines.push_back(suite.log_lines("RESULT").at(0));
    hashes.push_back(suite.runner().state_hash());
  }
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_EQ(hashes[0], hashes[1]);
  EXPECT_NE(lines[0].find("mode=paint"), std::string::npos);
}

TEST(ModeSuite, ScriptedDuelScoresKnockoutToItsTarget) {
  MatchSetup setup = practice_setup(modes::GameMode::Knockout, 300.0f);
  setup.slots.resize(2);  // the local champion against one bot: target 15
  ModeSuite suite(std::move(setup));
  suite.set_script([](eng::World& world) {
    sim::Champion* victim = champion_in_slot(world, 1);
    // Hits are held back while the victim is down. The script needs no timing of its own: it
    // starts again as soon as the champion is back.
    if (!playing(world) || victim == nullptr || victim->knocked_out) return;
    // The suite runs no ability timers, so the script wears the spawn shield down itself.
    victim->shield_time = std::max(victim->shield_time - static_cast<float>(RUNNER_FRAME), 0.0f);
    push_knockout_hit(world, 0, 1);
  });
  ASSERT_TRUE(suite.play(frame_limit(300.0f)));
  EXPECT_EQ(suite.resource<modes::ModeState>().target, 15u);
  EXPECT_LT(suite.resource<sim::MatchClock>().elapsed, 300.0f);  // ended by score
  const MatchResult& result = suite.resource<MatchResult>();
  // Each knock-out is worth one point, so the match stops at exactly 15, the minimum target, long
  // before its 300 seconds are over.
  EXPECT_EQ(result.scores, (std::array<std::uint32_t, 2>{15, 0}));
  EXPECT_EQ(result.winner, 0);
  EXPECT_EQ(result.award.kos, 15u);
  EXPECT_TRUE(result.award.won);
  const std::vector<ResultRow> rows{{0, 0, 15, 0, true}, {1, 1, 0, 15, false}};
  EXPECT_EQ(result.rows, rows);
  EXPECT_EQ(suite.runner().state(), AppState::Results);
}

TEST(ModeSuite, StandingInAnOutpostCapturesItAndScores) {
  ModeSuite suite(practice_setup(modes::GameMode::Outposts, 20.0f));
  auto banners = std::make_shared<std::vector<std::string>>();
  suite.set_script([banners](eng::World& world) {
    const ui::KillFeed& feed = *world.resource<ui::KillFeed>();
    // A banner stays up for many frames, so its text is recorded just when it differs from the
    // last one kept.
    if (feed.banner && (banners->empty() || banners->back() != feed.banner->text))
      banners->push_back(feed.banner->text);
    if (!playing(world)) return;
    // Set again in each playing frame, so nothing else that moves the champion can take it out of
    // the zone for long.
    champion_in_slot(world, 0)->position = world.resource<modes::ModeState>()->zones[0].position;
  });
  ASSERT_TRUE(suite.play(frame_limit(20.0f)));
  const modes::ModeState& state = suite.resource<modes::ModeState>();
  EXPECT_EQ(state.zones[0].owner, 0);
  EXPECT_FALSE(state.zones[1].owner);
  // Taken after 5 s of play, then one point per second.
  EXPECT_NEAR(state.scores[0], 15.0f, 0.1f);
  EXPECT_EQ(state.scores[1], 0.0f);
  EXPECT_EQ(*banners, std::vector<std::string>{"CAPTURED OUTPOST A"});
  EXPECT_EQ(suite.resource<sim::MatchXp>().objectives, 1u);
  const MatchResult& result = suite.resource<MatchResult>();
  // 15 points are far below the target of 150, so time ends this match, and the higher score still
  // decides it.
  EXPECT_EQ(result.winner, 0);
  // 500 for the win and 60 for the one objective. The points gained by holding the outpost add no
  // experience.
  EXPECT_EQ(result.award.xp, 500u + 60u);
}

TEST(ModeSuite, HotspotMovesAtFortyFiveSeconds) {
  ModeSuite suite(practice_setup(modes::GameMode::Hotspot, 50.0f));
  suite.runner().request(AppState::Match);
  std::optional<float> moved_at;
  // Stepped by hand where the other tests call play, because the move has to be seen in the frame
  // in which it happens, while its banner is still up.
  for (int frame = 0; frame < frame_limit(50.0f) && suite.runner().state() != AppState::Results;
       ++frame) {
    suite.runner().step();
    if (!moved_at && suite.resource<modes::ModeState>().hotspot_stop == 1) {
      moved_at = suite.resource<sim::MatchClock>().elapsed;
      const modes::Zone& zone = suite.resource<modes::ModeState>().zones[0];
      EXPECT_EQ(zone.position.x, -18.0f);
      EXPECT_EQ(zone.position.z, 0.0f);
      ASSERT_TRUE(suite.resource<ui::KillFeed>().banner);
      EXPECT_EQ(suite.resource<ui::KillFeed>().banner->text, "HOTSPOT MOVED");
    }
  }
  ASSERT_TRUE(moved_at);
  EXPECT_GE(*moved_at, 45.0f);
  // The clock advances in whole frames, so the move may show up to one frame late; the extra half
  // frame allows for rounding.
  EXPECT_LT(*moved_at, 45.0f + 1.5f / FRAMES_PER_SECOND);
  EXPECT_EQ(suite.runner().state(), AppState::Results);
  EXPECT_EQ(suite.resource<modes::ModeState>().hotspot_stop, 1u);
  EXPECT_FALSE(suite.resource<MatchResult>().winner);  // nobody scored or painted
}

// Harvest in four steps: knock out an enemy, take its core, get knocked out, deny the own core.
struct HarvestScript {
  // The phase advances on what the world shows and not on elapsed time, so changes to spawn delays
  // do not break the script. At most one core is in play at a time, which is why looking at the
  // front one is enough.
  int phase = 0;
  std::array<float, 2> after_enemy_core{};
  std::uint32_t first_core_id = 0;
  // 255 is no team, so the check after the match fails if the script never saw a core.
  std::uint8_t first_core_team = 255;

  void operator()(eng::World& world) {
    if (!playing(world)) return;
    const modes::ModeState& state = *world.resource<modes::ModeState>();
    const modes::Core* core = state.cores.empty() ? nullptr : &state.cores.front();
    switch (phase) {
      case 0:  // slot 0 knocks out slot 1 of team 1
        // A core is listed before it has spawned. Until then the script waits, and no further hit
        // is pushed while the victim is down, so one knock-out leaves one core.
        if (core != nullptr && core->spawned) {
          first_core_id = core->id;
          first_core_team = core->team;
          phase = 1;
        } else if (!champion_in_slot(world, 1)->knocked_out) {
          push_knockout_hit(world, 0, 1);
        }
        break;
      case 1:  // slot 2 of team 0 takes the enemy core
        // An empty list can be read as the core being taken because this phase starts after a
        // spawned core was seen. The scores are copied at this point, before the later denial
        // could change them.
        if (core == nullptr) {
          after_enemy_core = state.scores;
          phase = 2;
        } else {
          champion_in_slot(world, 2)->position = core->position;
        }
        break;
      case 2:  // slot 3 of team 1 knocks out slot 4 of team 0
        // The list was empty when this phase began, so a core found here comes from the second
        // knock-out.
        if (core != nullptr && core->spawned) {
          phase = 3;
        } else if (!champion_in_slot(world, 4)->knocked_out) {
          push_knockout_hit(world, 3, 4);
        }
        break;
      case 3:  // slot 6 of team 0 denies its own team's core
        if (core == nullptr) {
          phase = 4;
        } else {
          champion_in_slot(world, 6)->position = core->position;
        }
        break;
      default:
        break;
    }
  }
};

TEST(ModeSuite, HarvestEnemyCoreScoresAndOwnCoreDenies) {
  ModeSuite suite(practice_setup(modes::GameMode::Harvest, 30.0f));
  auto script = std::make_shared<HarvestScript>();
  // The script object is shared and not copied into the suite, so the phase and the recorded
  // values can be read after the match.
  suite.set_script([script](eng::World& world) { (*script)(world); });
  ASSERT_TRUE(suite.play(frame_limit(30.0f)));
  EXPECT_EQ(script->phase, 4);
  EXPECT_EQ(script->first_core_team, 1);
  // The upper 16 bits of a core's id hold the slot of the champion who dropped it, here slot 1.
  EXPECT_EQ(script->first_core_id >> 16, 1u);  // the knocked-out champion's slot
  EXPECT_EQ(script->after_enemy_core, (std::array<float, 2>{1.0f, 0.0f}));
  const modes::ModeState& state = suite.resource<modes::ModeState>();
  EXPECT_EQ(state.scores, (std::array<float, 2>{1.0f, 0.0f}));  // the denial scored nothing
  EXPECT_TRUE(state.cores.empty());
  // The taken core and the denied one are both recorded, so drop_core will refuse either id if it
  // arrives again.
  EXPECT_EQ(state.collected_ids.size(), 2u);
  const MatchResult& result = suite.resource<MatchResult>();
  EXPECT_EQ(result.scores, (std::array<std::uint32_t, 2>{1, 0}));
  EXPECT_EQ(result.winner, 0);
}

TEST(ModeSuite, AutoExitEndsTheRunInTheMatchEndFrame) {
  LaunchOptions options;
  options.auto_exit = true;
  ModeSuite suite(practice_setup(modes::GameMode::Knockout, 5.0f), options);
  ASSERT_GT(suite.runner().play_to_over(frame_limit(5.0f)), 0);
  EXPECT_EQ(suite.runner().app().exit_code(), 0);
  // Ending the run takes the place of moving to the results, so no state change may be waiting
  // beside the exit.
  EXPECT_FALSE(suite.world().resource<eng::NextState<AppState>>()->pending);
  EXPECT_EQ(suite.log_lines("RESULT").size(), 1u);
  EXPECT_NE(suite.log_lines("RESULT")[0].find("mode=knockout score=0-0"), std::string::npos);
}

// The exit takes effect only after the frame, and a runner may step on: the match is closed
// once all the same.
TEST(ModeSuite, AutoExitClosesTheMatchOnceWhateverFramesFollow) {
  LaunchOptions options;
  options.auto_exit = true;
  ModeSuite suite(practice_setup(modes::GameMode::Knockout, 5.0f), options);
  ASSERT_GT(suite.runner().play_to_over(frame_limit(5.0f)), 0);
  // A reference into the world, so the checks after the extra frames read current values; the two
  // numbers below are copies from before them.
  const profile::Profile& profile = suite.resource<profile::Profile>();
  const std::uint32_t xp = profile.xp;
  const std::uint32_t matches = profile.matches;
  EXPECT_GT(xp, 0u);
  suite.runner().step(3);
  EXPECT_EQ(profile.xp, xp);
  EXPECT_EQ(profile.matches, matches);
  EXPECT_EQ(suite.log_lines("XP character=").size(), 1u);
  EXPECT_EQ(suite.log_lines("RESULT").size(), 1u);
  // Message ids count up from 0, so a next id of 1 means that a single exit was written in the
  // whole run.
  EXPECT_EQ(suite.world().resource<eng::Messages<eng::AppExit>>()->next_id(), 1u);
  EXPECT_FALSE(suite.world().resource<eng::NextState<AppState>>()->pending);
}

// A match that ends with the pause overlay open leaves it closed for the results.
TEST(ModeSuite, TheMatchEndClosesThePauseOverlay) {
  ModeSuite suite(practice_setup(modes::GameMode::PaintControl, 5.0f));
  suite.set_script([](eng::World& world) {
    // Set in each playing frame, so the overlay is open when the match ends. Setting it after play
    // as well would open it again behind the close.
    if (playing(world)) world.resource_mut<ui::Paused>()->value = true;
  });
  ASSERT_TRUE(suite.play(frame_limit(5.0f)));
  EXPECT_EQ(suite.runner().state(), AppState::Results);
  EXPECT_FALSE(suite.resource<ui::Paused>().value);
}

TEST(ModeSuite, WithoutAutoExitTheRunGoesOnToTheResults) {
  ModeSuite suite(practice_setup(modes::GameMode::Knockout, 5.0f));
  ASSERT_TRUE(suite.play(frame_limit(5.0f)));
  // The exit code is empty as long as no exit was requested, which differs from the 0 of a run
  // that ended normally.
  EXPECT_FALSE(suite.runner().app().exit_code());
  EXPECT_EQ(suite.runner().state(), AppState::Results);
}

}  // namespace
}  // namespace quillmere::testing
