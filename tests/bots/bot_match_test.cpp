// Bots on the real arena in the headless match runner: whole matches keep every intent in
// bounds, a bot sent across the arena gets there, a bot paints a wall and climbs it, and a bot
// facing a shooting dummy fights, retreats and refills.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/geometric.hpp>

#include "app/game_systems.hpp"
#include "bots/bot_brain.hpp"
#include "bots/nav_graph.hpp"
#include "bots/path_search.hpp"
#include "bots/squads.hpp"
#include "eng/app/state.hpp"
#include "shared/bot_stats.hpp"
#include "support/match_runner.hpp"
#include "support/real_nav.hpp"

namespace quillmere {
namespace {

using testing::MatchRunner;

// The match sets as the game registers them, with room for a script where intents are written.
class BotMatch {
 public:
  using Script = std::function<void(eng::World&)>;

  // Registration follows the order a frame needs: input and bots write the intents, the script may
  // replace them, then simulation, events, score, effects and readers work on the result. The
  // script system captures this, so a BotMatch has to stay at the address where it was built.
  explicit BotMatch(MatchSetup setup, LaunchOptions options = {})
      : runner_(std::move(setup), testing::RUNNER_SEED, std::move(options)) {
    eng::App& app = runner_.app();
    app::register_input_systems(app);
    app::register_bot_systems(app);
    // After the bots, before the simulation: the dummy's intent.
    app.add_systems(eng::Update, {eng::system(
                                     [this](eng::World& world) {
                                       if (script_) script_(world);
                                     },
                                     "run_bot_match_script")})
        .run_if(eng::in_state(AppState::Match));
    app::register_simulate_systems(app);
    app::register_apply_events_systems(app);
    app::register_score_systems(app);
    runner_.add_effects();
    app::register_reader_systems(app);
  }

  MatchRunner& runner() { return runner_; }
  eng::World& world() { return runner_.world(); }
  void set_script(Script script) { script_ = std::move(script); }

  // Enters the match and steps through its countdown.
  void start() {
    runner_.request(AppState::Match);
    // The loop ends at the first phase that is not Countdown, so the requested state gets one step
    // before the clock is read; a phase left from before the match could otherwise end the wait at
    // once.
    runner_.step();
    while (runner_.resource<sim::MatchClock>().phase == sim::MatchPhase::Countdown) runner_.step();
  }

  // Builds a new query on each call and passes f mutable references, so tests use it between steps
  // both to read champions and to place them.
  template <class F>
  void each_champion(F f) {
    eng::Query<sim::Champion&, sim::Intent&> query(world(), {});
    for (auto [entity, champion, intent] : query) f(champion, intent);
  }

 private:
  MatchRunner runner_;
  Script script_;
};

SlotRecord slot_record(std::uint8_t slot, std::uint8_t team, Controller controller,
                       std::uint8_t primary = 0) {
  SlotRecord record;
  record.controller = controller;
  record.slot = slot;
  record.team = team;
  // Integer division pairs the slots: 0 and 1 get index 0, 2 and 3 get index 1. The team is a
  // separate argument and is not derived from the slot.
  record.team_index = slot / 2;
  record.primary = primary;
  return record;
}

MatchSetup setup_of(std::vector<SlotRecord> slots, float length) {
  MatchSetup setup;
  setup.slots = std::move(slots);
  setup.length = length;
  setup.mode = static_cast<std::uint8_t>(modes::GameMode::PaintControl);
  return setup;
}

// Sends the slot's squad member to a point, as a Core duty does: straight there. The team's
// planner is held off re-planning, which would hand out the mode's own orders instead.
void send_to(eng::World& world, std::uint8_t slot, glm::vec3 point) {
  // The team is fixed at 0, so the slot must be one of team 0's; the callers pass slot 1, which
  // they set up on that team.
  bots::SquadTeam& team = bots::squad_team(*world.resource_mut<bots::Squads>(), 0);
  team.replan_timer = 1e9f;
  bots::SquadMember& member = bots::squad_member(team, slot);
  member.state = bots::SquadMemberState::Active;
  member.duty = bots::CoreDuty{1, point};
  member.order_id = 1000;
}

TEST(BotMatch, EveryIntentStaysInBoundsAndBothTeamsPaint) {
  LaunchOptions options;
  options.bot_pilot = true;
  BotMatch match(testing::practice_setup(modes::GameMode::PaintControl, 40.0f), options);
  match.runner().request(AppState::Match);
  int frames = 0;
  bool in_bounds = true;
  // 3000 frames are 50 s at 60 frames a second, 10 s more than the match length of 40, so a match
  // that never reaches Over still ends the loop.
  while (frames < 60 * 50 &&
         match.runner().resource<sim::MatchClock>().phase != sim::MatchPhase::Over) {
    match.runner().step();
    ++frames;
    match.each_champion([&](const sim::Champion& champion, const sim::Intent& intent) {
      // Finiteness is tested on its own because a comparison with NaN is false: a NaN move or
      // pitch would pass both limit checks below.
      const bool finite = std::isfinite(intent.move.x) && std::isfinite(intent.move.y) &&
                          std::isfinite(intent.yaw) && std::isfinite(intent.pitch) &&
                          std::isfinite(intent.aim.x) && std::isfinite(intent.aim.y) &&
                          std::isfinite(intent.aim.z);
      if (!finite || glm::length(intent.move) > 1.0f + 1e-5f ||
          std::abs(intent.pitch) > sim::MAX_PITCH) {
        ADD_FAILURE() << "slot " << int(champion.slot) << " frame " << frames;
        // The lambda cannot break the frame loop, so it sets a flag. The remaining champions of
        // this frame are still checked and reported before the loop stops.
        in_bounds = false;
      }
    });
    if (!in_bounds) break;
  }
  const paint::PaintGrid& grid = match.runner().resource<paint::PaintGrid>();
  EXPECT_GT(grid.floor_counts[0], 0u);
  EXPECT_GT(grid.floor_counts[1], 0u);
  EXPECT_GT(match.runner().resource<bots::BotStats>().routes, 0u);
}

TEST(BotMatch, ABotSentAcrossTheArenaArrivesWithin25Seconds) {
  BotMatch match(setup_of({slot_record(1, 0, Controller::bot())}, 60.0f));
  match.start();
  const bots::NavGraph& nav = *match.world().resource<bots::NavGraph>();
  const glm::vec3 goal = nav_node(nav, *bots::nearest_node(nav, {28.0f, 0.0f, 0.0f})).position;
  send_to(match.world(), 1, goal);
  float closest = 1e9f;
  for (int frame = 0; frame < 60 * 25 && closest > 1.5f; ++frame) {
    match.runner().step();
    match.each_champion([&](const sim::Champion& champion, const sim::Intent&) {
      const glm::vec3 d = champion.position - goal;
      // Distance is measured on the ground plane, leaving height out, and the minimum is kept, so
      // passing within 1.5 m once is enough. That also ends the loop before its 1500 frames are
      // used up.
      closest = std::min(closest, std::sqrt(d.x * d.x + d.z * d.z));
    });
  }
  EXPECT_LE(closest, 1.5f);
}

// A climb from the floor that the route search takes, with its wall unpainted.
struct ClimbCase {
  glm::vec3 bottom{0.0f};
  glm::vec3 top{0.0f};
  std::uint32_t link = bots::NO_INDEX;
};

std::optional<ClimbCase> floor_climb(const bots::NavGraph& nav, const arena::Arena& arena,
                                     const paint::PaintGrid& grid) {
  const std::vector<std::uint8_t> owners;
  for (std::uint32_t n = 0; n < nav.nodes.size(); ++n) {
    const bots::NavNode& node = nav.nodes[n];
    if (node.position.y > 0.1f || std::abs(node.position.x) > 20.0f) continue;
    for (const bots::NavEdge& edge : out_edges(nav, n)) {
      if (edge.kind != bots::NavEdgeKind::Climb) continue;
      const bots::PathCostContext context{owners, {}, {}, {}, grid, 0.0f, 0.0f, 0, true};
      const auto path = bots::find_path(nav, arena, n, edge.target, context);
      // A path of exactly one Climb waypoint means the search itself prefers this climb; a longer
      // path would mean that it goes another way, and the bot might never face the wall.
      if (path && path->size() == 1 && path->front().kind == bots::NavEdgeKind::Climb) {
        return ClimbCase{node.position, nav.nodes[edge.target].position, edge.climb_link};
      }
    }
  }
  return std::nullopt;
}

TEST(BotMatch, ABotFacingAClimbPaintsTheWallAndClimbsIt) {
  LaunchOptions options;
  options.bot_skill = 3;
  BotMatch match(setup_of({slot_record(1, 0, Controller::bot())}, 60.0f), options);
  match.start();
  const bots::NavGraph& nav = *match.world().resource<bots::NavGraph>();
  const std::optional<ClimbCase> climb =
      floor_climb(nav, testing::real_arena(), match.runner().resource<paint::PaintGrid>());
  ASSERT_TRUE(climb);
  match.each_champion([&](sim::Champion& champion, sim::Intent&) {
    champion.position = climb->bottom;
    champion.ink = 100.0f;
  });
  send_to(match.world(), 1, climb->top);
  bool on_top = false;
  for (int frame = 0; frame < 60 * 12 && !on_top; ++frame) {
    match.runner().step();
    match.each_champion([&](const sim::Champion& champion, const sim::Intent&) {
      // Being grounded rules out a jump that merely reaches the height; the 0.3 m slack allows for
      // a resting height a little under the node's.
      on_top = champion.grounded && champion.position.y > climb->top.y - 0.3f;
    });
  }
  EXPECT_TRUE(on_top);
  const bots::ClimbLink& link = bots::nav_climb_link(nav, climb->link);
  const paint::PaintGrid& grid = match.runner().resource<paint::PaintGrid>();
  // The bot is on team 0, and 1 is the value expected for that team's paint. The first wall cell
  // stands for the whole wall.
  EXPECT_EQ(bots::paint_value(grid, link.wall_cells[0]), 1u);
  EXPECT_GE(match.runner().resource<bots::BotStats>().climbs, 1u);
}

TEST(BotMatch, ABotAgainstAShootingDummyFightsRetreatsAndRefills) {
  BotMatch match(setup_of(
      {slot_record(1, 0, Controller::bot()), slot_record(0, 1, Controller::local())}, 90.0f));
  match.start();
  const bots::NavGraph& nav = *match.world().resource<bots::NavGraph>();
  const glm::vec3 stand = nav_node(nav, *bots::nearest_node(nav, {9.0f, 0.0f, 0.0f})).position;
  match.each_champion([&](sim::Champion& champion, sim::Intent&) {
    if (champion.controller.is_local()) champion.position = stand;
  });
  // The dummy holds its stand near the centre and shoots at the bot.
  match.set_script([stand](eng::World& world) {
    eng::Query<sim::Champion&, sim::Intent&> query(world, {});
    // A first pass finds the bot, since the dummy may come before it in the query and needs its
    // position to aim.
    glm::vec3 bot{0.0f};
    for (auto [entity, champion, intent] : query) {
      if (champion.controller.is_bot()) bot = champion.position;
    }
    for (auto [entity, champion, intent] : query) {
      if (!champion.controller.is_local()) continue;
      // It never goes down, so the bot keeps spending ink on it.
      champion.position = stand;
      champion.health = 100.0f;
      champion.ink = 100.0f;
      // Starting from an empty intent drops whatever the systems before the script wrote this
      // frame, so just the fields set below count.
      intent = sim::Intent{};
      const glm::vec3 d = bot - champion.position;
      // Yaw 0 faces -z, hence the negated parts: a bot 5 m away towards -z gives atan2(0, 5) = 0,
      // one towards -x gives atan2(5, 0), a quarter turn.
      intent.yaw = std::atan2(-d.x, -d.z);
      intent.pitch = 0.0f;
      intent.aim = bot + glm::vec3(0.0f, 1.0f, 0.0f);
      intent.fire = true;
    }
  });
  for (int frame = 0; frame < 60 * 80; ++frame) match.runner().step();
  const bots::BotStats& stats = match.runner().resource<bots::BotStats>();
  // Each mode needs some time on its counter; the order in which the bot went through them is not
  // tested.
  EXPECT_GT(stats.mode_time[static_cast<std::size_t>(bots::BotMode::Fight)], 0.0f);
  EXPECT_GT(stats.mode_time[static_cast<std::size_t>(bots::BotMode::Retreat)], 0.0f);
  EXPECT_GT(stats.mode_time[static_cast<std::size_t>(bots::BotMode::Refill)], 0.0f);
}

}  // namespace
}  // namespace quillmere
