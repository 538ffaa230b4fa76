// Spawn scoring against constructed contexts, the memory's ageing, and the respawn system.
#include "spawns/spawn_points.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <glm/geometric.hpp>
#include <memory>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/core/log.hpp"
#include "profile/loadout_resolution.hpp"
#include "spawns/respawn.hpp"

namespace quillmere::spawns {
namespace {

// The grid's initialiser reads the arena, so the arena must stay declared before it.
struct Fixture {
  arena::Arena arena = arena::build_arena_boxes();
  paint::PaintGrid grid = paint::paint_grid_new(arena);
  modes::ModeState mode;
  SpawnMemory memory;
  std::vector<ChampionView> views;

  SpawnContext context(std::uint8_t team, std::uint8_t slot = 0) const {
    return {arena, grid, mode, memory, views, team, slot};
  }
};

// An alive time of 30 s is well past the 7 s under which a teammate counts for more, so tests that
// want a fresh teammate must lower it.
ChampionView standing(glm::vec3 at, std::uint8_t team, std::uint8_t slot) {
  ChampionView view;
  view.position = at;
  view.team = team;
  view.slot = slot;
  view.alive_time = 30.0f;
  return view;
}

// Every point starts from 1000 and the own half adds 300. Team 0 owns negative x and team 1
// positive x. As both teams count 24 of the 48 points, none lies on the centre line.
TEST(SpawnPointScore, EmptyArenaFavoursTheOwnHalf) {
  const Fixture f;
  ASSERT_EQ(f.arena.spawn_points.size(), 48u);
  for (std::uint8_t team = 0; team < 2; ++team) {
    int own_half = 0;
    for (std::size_t i = 0; i < 48; ++i) {
      const float x = f.arena.spawn_points[i].x;
      const bool own = team == 0 ? x < 0.0f : x > 0.0f;
      own_half += own ? 1 : 0;
      EXPECT_EQ(spawn_point_score(f.context(team), i), own ? 1300.0f : 1000.0f)
          << "team " << int(team) << " point " << i;
    }
    EXPECT_EQ(own_half, 24);
  }
}

// The context is always team 0, slot 0. A view with that slot is the spawning champion and is
// skipped, even right on the point; anyone else still standing refuses it, whichever team they are
// on.
TEST(SpawnPointScore, AnyoneStandingWithinRefusalDistanceRefuses) {
  struct Case {
    const char* name;
    float offset;
    std::uint8_t team;
    std::uint8_t slot;
    bool knocked_out;
    bool refused;
  };
  const Case cases[] = {
      {"teammate at 1.2 m", 1.2f, 0, 2, false, true},
      {"enemy at 1.2 m", 1.2f, 1, 1, false, true},
      {"enemy at 1.31 m", 1.31f, 1, 1, false, false},
      {"knocked-out enemy on the point", 0.0f, 1, 1, true, false},
      {"the spawning champion itself", 0.0f, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    ChampionView view =
        standing(f.arena.spawn_points[0] + glm::vec3{c.offset, 0.0f, 0.0f}, c.team, c.slot);
    view.knocked_out = c.knocked_out;
    f.views.push_back(view);
    // A refusal is an empty optional, not a low score: scores may go far below 0 and still be
    // valid candidates.
    EXPECT_EQ(spawn_point_score(f.context(0, 0), 0).has_value(), !c.refused);
  }
}

TEST(SpawnPointScore, MemoryPenaltiesFadeAndLeave) {
  Fixture f;
  // The untouched score of point 4 is the baseline that both kinds of penalty are measured
  // against.
  const float clean = *spawn_point_score(f.context(0), 4);
  remember_spawn(f.memory, 0, 4);
  age_spawn_memory(f.memory, 3.0f);
  EXPECT_FLOAT_EQ(*spawn_point_score(f.context(0), 4), clean - 345.0f);
  // The memory is kept per team, so team 1 scores the point as in a fresh fixture.
  EXPECT_EQ(*spawn_point_score(f.context(1), 4), *spawn_point_score(Fixture{}.context(1), 4));
  // The use is now 3 + 4.1 = 7.1 s old and has been dropped from the list.
  age_spawn_memory(f.memory, 4.1f);
  EXPECT_TRUE(f.memory.used_points[0].empty());

  // The knock-out lies 10.9 m from point 4, near enough to cost it. A life of 30 s is too long to
  // count as a quick knock-out, so that list stays empty.
  remember_knockout(f.memory, 0, f.arena.spawn_points[4] + glm::vec3{10.9f, 0.0f, 0.0f}, 30.0f);
  age_spawn_memory(f.memory, 2.0f);
  EXPECT_FLOAT_EQ(*spawn_point_score(f.context(0), 4), clean - 500.0f);
  // At 2 + 4.9 = 6.9 s the spot is still held; the next 0.2 s take it to 7.1 s and it goes.
  age_spawn_memory(f.memory, 4.9f);
  EXPECT_EQ(f.memory.knockout_spots[0].size(), 1u);
  age_spawn_memory(f.memory, 0.2f);
  EXPECT_TRUE(f.memory.knockout_spots[0].empty());
  EXPECT_TRUE(f.memory.quick_knockouts[0].empty());
}

// The enemy is on team 1 and looks level along the given yaw: 0 faces -z and pi faces +z.
void add_enemy(Fixture& f, glm::vec3 at, float yaw) {
  ChampionView view = standing(at, 1, 1);
  view.facing = facing_of(yaw, 0.0f);
  f.views.push_back(view);
}

// The slot must not be 0, which the scoring context uses for the spawning champion: such a
// teammate would be skipped as itself.
void add_ally(Fixture& f, glm::vec3 at, float alive_time, std::uint8_t slot) {
  ChampionView view = standing(at, 0, slot);
  view.alive_time = alive_time;
  f.views.push_back(view);
}

// Zones are appended, so a case can call this twice to test which of them counts.
void add_zone(Fixture& f, modes::GameMode mode, glm::vec3 at) {
  f.mode.mode = mode;
  modes::Zone zone;
  zone.position = at;
  f.mode.zones.push_back(zone);
}

// Paints the floor under spawn point 0.
void paint_point_zero(Fixture& f, std::uint8_t team) {
  // Splat positions are in centimetres, so this centre is (-33.5, 1.5, 0.5), exactly spawn point
  // 0, with a radius of 1.5 m.
  paint::PaintSplat splat;
  splat.x = -3350;
  splat.y = 150;
  splat.z = 50;
  splat.radius = 150;
  splat.team = team;
  splat.stamp = 1;
  splat.seed = 1;
  paint::paint_splat(f.grid, f.arena, splat);
}

// Each term of the score on its own, for team 0. Point 12 stands at (-12.5, 0, -8.5): in the own
// half and in the middle band (depth 0.326), so it starts from 1300 and the deficit can draw a
// team there; point 0 (-33.5, 1.5, 0.5) at the own end wall, where no deficit counts. North of
// point 12 the view is open; south of it the 4 m block at z -22..-14 hides it.
TEST(SpawnPointScore, EachTermAsScored) {
  constexpr float YAW_NORTH = 3.14159265f;  // facing +z, away from point 12 for a northern view
  struct Case {
    const char* name;
    std::size_t candidate;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*setup)(Fixture&);
    float expected;
  };
  const Case cases[] = {
      {"nothing near", 12, [](Fixture&) {}, 1300.0f},
      // Enemies: nearness within 22 m, 2600 more within 10 m, 700 when it sees the point and 500
      // more when it also looks at it; beyond 45 m it is not looked for.
      {"enemy 16 m north, looking away", 12,
       [](Fixture& f) {
         // From z -8.5 to 7.5 is 16 m. Nearness costs 800 * 6 / 22 = 218.2 and being seen 700,
         // which leaves 381.8.
         add_enemy(f, {-12.5f, 0.0f, 7.5f}, YAW_NORTH);
       },
       1300.0f - 800.0f * (1.0f - 16.0f / 22.0f) - 700.0f},
      {"enemy 16 m north, looking at it", 12,
       [](Fixture& f) {
         // Yaw 0 turns the enemy south toward the point, so the extra 500 applies and the score
         // drops to -118.2.
         add_enemy(f, {-12.5f, 0.0f, 7.5f}, 0.0f);
       },
       1300.0f - 800.0f * (1.0f - 16.0f / 22.0f) - 700.0f - 500.0f},
      {"enemy 8 m north, looking away", 12,
       [](Fixture& f) {
         // At 8 m nearness costs 509.1, and with the 2600 and 700 on top the score is -2509.1.
         add_enemy(f, {-12.5f, 0.0f, -0.5f}, YAW_NORTH);
       },
       1300.0f - 800.0f * (1.0f - 8.0f / 22.0f) - 2600.0f - 700.0f},
      {"enemy 22 m north, looking away", 12,
       [](Fixture& f) {
         // At exactly 22 m nearness has faded to 0, but the enemy still sees the point and costs
         // 700.
         add_enemy(f, {-12.5f, 0.0f, 13.5f}, YAW_NORTH);
       },
       1300.0f - 700.0f},
      {"enemy 14 m south behind the block, looking at it", 12,
       [](Fixture& f) {
         // From the south YAW_NORTH faces the point. The block hides it all the same, so neither
         // the 700 nor the 500 is taken and only nearness counts: 1300 - 290.9 = 1009.1.
         add_enemy(f, {-12.5f, 0.0f, -22.5f}, YAW_NORTH);
       },
       1300.0f - 800.0f * (1.0f - 14.0f / 22.0f)},
      {"enemy 45 m east", 12,
       [](Fixture& f) {
         // The distance is exactly 45 m, from x -12.5 to 32.5, and the enemy costs nothing.
         add_enemy(f, {32.5f, 0.0f, -8.5f}, 0.0f);
       },
       1300.0f},
      // Teammates: 500 at the point falling to 0 at 15 m, half as much again for one alive under
      // 7 s, 800 at most in all.
      {"teammate 6 m north", 12,
       [](Fixture& f) {
         // 500 * 0.6 adds 300 and gives 1600; the next case, with the teammate alive for 3 s, adds
         // 450 instead.
         add_ally(f, {-12.5f, 0.0f, -2.5f}, 30.0f, 2);
       },
       1300.0f + 500.0f * (1.0f - 6.0f / 15.0f)},
      {"teammate 6 m north alive 3 s", 12,
       [](Fixture& f) {
         add_ally(f, {-12.5f, 0.0f, -2.5f}, 3.0f, 2);
       },
       1300.0f + 500.0f * (1.0f - 6.0f / 15.0f) * 1.5f},
      {"teammate 15 m north", 12,
       [](Fixture& f) {
         add_ally(f, {-12.5f, 0.0f, 6.5f}, 30.0f, 2);
       },
       1300.0f},
      {"two fresh teammates 3 m away", 12,
       [](Fixture& f) {
         // Each teammate is worth 500 * 0.8 * 1.5 = 600. Their sum of 1200 is cut to 800, so the
         // cap applies to the total and not to each one.
         add_ally(f, {-12.5f, 0.0f, -5.5f}, 1.0f, 2);
         add_ally(f, {-9.5f, 0.0f, -8.5f}, 1.0f, 4);
       },
       1300.0f + 800.0f},
      // Paint under the point.
      {"own paint", 0, [](Fixture& f) { paint_point_zero(f, 0); }, 1300.0f + 120.0f},
      {"enemy paint", 0, [](Fixture& f) { paint_point_zero(f, 1); }, 1300.0f - 260.0f},
      // Zones: 220 when the nearest lies 8 to 24 m away, in every mode but Paint Control.
      {"zone 10 m away", 12,
       [](Fixture& f) {
         add_zone(f, modes::GameMode::Hotspot, {-12.5f, 0.0f, 1.5f});
       },
       1300.0f + 220.0f},
      {"zone 8 m away", 12,
       [](Fixture& f) {
         // The near edge of the band is inclusive: 8 m earns the bonus, and 7.9 m in the next case
         // does not.
         add_zone(f, modes::GameMode::Hotspot, {-12.5f, 0.0f, -0.5f});
       },
       1300.0f + 220.0f},
      {"zone 7.9 m away", 12,
       [](Fixture& f) {
         add_zone(f, modes::GameMode::Hotspot, {-12.5f, 0.0f, -0.6f});
       },
       1300.0f},
      {"zone 24 m away", 12,
       [](Fixture& f) {
         // The far edge is exclusive: at exactly 24 m there is no bonus.
         add_zone(f, modes::GameMode::Hotspot, {-12.5f, 0.0f, 15.5f});
       },
       1300.0f},
      {"nearest of two zones 5 m away", 12,
       [](Fixture& f) {
         // This zone is 10 m away and would earn the bonus alone. The one 5 m away is nearer, so
         // it decides, and it lies inside the band's near edge.
         add_zone(f, modes::GameMode::Outposts, {-12.5f, 0.0f, 1.5f});
         add_zone(f, modes::GameMode::Outposts, {-12.5f, 0.0f, -3.5f});
       },
       1300.0f},
      {"zone 10 m away in Paint Control", 12,
       [](Fixture& f) {
         add_zone(f, modes::GameMode::PaintControl, {-12.5f, 0.0f, 1.5f});
       },
       1300.0f},
      // Deficit in the middle band: the score gap over half the target, else four times the
      // coverage gap, clamped to 0..1, times 320.
      {"behind 0 to 6 of 20", 12,
       [](Fixture& f) {
         // The gap of 6 over half the target, 10, is 0.6, worth 192 points.
         f.mode.target = 20;
         f.mode.scores = {0.0f, 6.0f};
       },
       1300.0f + 320.0f * (6.0f / 10.0f)},
      {"behind 0 to 15 of 20", 12,
       [](Fixture& f) {
         // 15 / 10 is 1.5 and is clamped to 1, so the term stops at 320.
         f.mode.target = 20;
         f.mode.scores = {0.0f, 15.0f};
       },
       1300.0f + 320.0f},
      {"ahead 6 to 0 of 20", 12,
       [](Fixture& f) {
         // A lead makes the gap negative; the clamp to 0 keeps it from costing points.
         f.mode.target = 20;
         f.mode.scores = {6.0f, 0.0f};
       },
       1300.0f},
      {"behind on paint 10% to 20%", 12,
       [](Fixture& f) {
         // No target is set here, so coverage decides: 20% less 10% is 0.1, times 4 is 0.4, worth
         // 128 points. The counts are written directly, so no paint lies under the point to add a
         // term of its own.
         f.grid.floor_total = 1000;
         f.grid.floor_counts = {100, 200};
       },
       1300.0f + 320.0f * (0.1f * 4.0f)},
      {"behind 0 to 6 of 20 at the end wall", 0,
       [](Fixture& f) {
         // The same gap that earned 192 in the middle band earns nothing at the end wall.
         f.mode.target = 20;
         f.mode.scores = {0.0f, 6.0f};
       },
       1300.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    c.setup(f);
    const std::optional<float> score = spawn_point_score(f.context(0), c.candidate);
    ASSERT_TRUE(score.has_value());
    // The tolerance covers float rounding, since the expected sums may be worked out in another
    // order than the score.
    EXPECT_NEAR(*score, c.expected, 0.01f);
  }
}

TEST(SpawnMemory, QuickKnockoutsTrapForEighteenSecondsAndBadTeamsAreIgnored) {
  SpawnMemory memory;
  // A life under 6 s counts as quick and one of exactly 6 s does not, so these two calls give a
  // single quick knock-out. It takes two to trap a team, and the call with 0.5 s brings the
  // second.
  remember_knockout(memory, 1, {}, 5.9f);
  remember_knockout(memory, 1, {}, 6.0f);
  EXPECT_FALSE(spawn_trapped(memory, 1));
  remember_knockout(memory, 1, {}, 0.5f);
  EXPECT_TRUE(spawn_trapped(memory, 1));
  EXPECT_FALSE(spawn_trapped(memory, 0));
  age_spawn_memory(memory, 17.9f);
  EXPECT_TRUE(spawn_trapped(memory, 1));
  // This brings the age to 18 s, where the quick knock-outs stop counting.
  age_spawn_memory(memory, 0.1f);
  EXPECT_FALSE(spawn_trapped(memory, 1));
  // There are only two teams, so 7 and 200 would index past the per-team lists; such calls must
  // leave the memory unchanged.
  remember_knockout(memory, 7, {}, 0.0f);
  remember_spawn(memory, 200, 3);
  EXPECT_TRUE(memory.used_points[0].empty() && memory.used_points[1].empty());
}

TEST(ChooseSpawnPoint, TrappedTeamStartsFromOneThousandAndSpawnsAwayFromTheEnemy) {
  Fixture f;
  // Two lives of 1 s trap team 0. The knock-outs lie more than 60 m from point 0, so they put no
  // penalty of their own on the score checked below.
  remember_knockout(f.memory, 0, {30.0f, 0.0f, 20.0f}, 1.0f);
  remember_knockout(f.memory, 0, {30.0f, 0.0f, 20.0f}, 1.0f);
  f.views.push_back(standing({30.0f, 0.0f, 0.0f}, 1, 1));
  // Point 0 is 63.5 m from the lone enemy, beyond its sight and past the full 60 m: the own-half
  // bonus is gone and the centroid term is full.
  EXPECT_EQ(spawn_point_score(f.context(0), 0), 1000.0f + 900.0f);
  GameRng rng{1234};
  EXPECT_TRUE(choose_spawn_point(f.context(0), rng).trapped);
}

TEST(ChooseSpawnPoint, DrawsOncePerScoredCandidateAndFacesTheFirstZone) {
  Fixture f;
  // Someone stands on each point but 0, leaving one candidate to score. Slot 100 is not the
  // spawning slot, so none of them is skipped as the champion itself.
  for (std::size_t i = 1; i < 48; ++i) f.views.push_back(standing(f.arena.spawn_points[i], 1, 100));
  GameRng rng{99};
  const SpawnChoice choice = choose_spawn_point(f.context(0), rng);
  EXPECT_EQ(choice.spawn_index, 0);
  GameRng expected{99};
  // Refused points take no draw, so a single step of the generator must match. Drawing for them
  // too would shift every later random result.
  expected.next();
  EXPECT_EQ(rng.state, expected.state);
  // Paint Control has no zone: it faces the arena centre, nearly east.
  const float length = std::sqrt(33.5f * 33.5f + 0.5f * 0.5f);
  // Yaw is atan2(-dx, -dz) for a look along (dx, dz). From (-33.5, 0.5) to the centre that is
  // (33.5, -0.5), so the yaw is about -1.556, just short of a quarter turn.
  EXPECT_FLOAT_EQ(choice.yaw, std::atan2(-33.5f / length, 0.5f / length));

  // Now point 0 is taken as well. With nothing left to score the choice falls back to index 0 and
  // leaves the generator at its seed.
  f.views.push_back(standing(f.arena.spawn_points[0], 1, 100));
  GameRng untouched{99};
  const SpawnChoice fallback = choose_spawn_point(f.context(0), untouched);
  EXPECT_EQ(fallback.spawn_index, 0);
  EXPECT_EQ(untouched.state, 99u);
}

TEST(PlaceAtSpawn, ResetsTheChampionAnnouncesAndLogs) {
  Fixture f;
  for (std::size_t i = 1; i < 48; ++i) f.views.push_back(standing(f.arena.spawn_points[i], 1, 100));
  sim::Champion c;
  c.controller = Controller::local();
  c.knocked_out = true;
  c.health = 0.0f;
  // The meter and the slow are given values here to show that a respawn keeps them, unlike health
  // and the knocked-out flag.
  c.meter = 0.7f;
  c.slowed = 2.0f;
  // The champion's own view goes in last. Placing it must update this view too, as the checks at
  // the end read it back.
  f.views.push_back(champion_view(c));
  GameRng rng{5};
  sim::MatchClock clock;
  clock.phase = sim::MatchPhase::Playing;
  clock.elapsed = 12.5f;
  net::EventBus bus;
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(8);
  sink->set_pattern("%v");
  auto logger = eng::log::logger("quillmere::sim");
  // The sink is attached only around the call and removed after it, so it captures nothing else
  // and later tests log without it. The pattern keeps the bare message, free of time and level.
  logger->sinks().push_back(sink);
  place_at_spawn(c, f.arena, f.grid, f.mode, f.memory, f.views, rng, clock, bus);
  logger->sinks().pop_back();
  EXPECT_EQ(sink->last_formatted(),
            std::vector<std::string>{"SPAWN slot=0 at west_base point=0 trapped=false\n"});
  EXPECT_FALSE(c.knocked_out);
  EXPECT_EQ(c.position, f.arena.spawn_points[0]);
  EXPECT_EQ(c.health, 100.0f);
  EXPECT_EQ(c.shield_time, 2.5f);
  EXPECT_TRUE(c.spawn_shield);
  EXPECT_EQ(c.fresh_spawn, 20.0f);
  EXPECT_EQ(c.meter, 0.7f);
  EXPECT_EQ(c.slowed, 2.0f);
  // The order matters to these checks: the splat is pushed first and the spawn announcement
  // second.
  ASSERT_EQ(bus.local.size(), 2u);
  const auto& splat = std::get<paint::PaintSplat>(bus.local[0]);
  EXPECT_EQ(splat.radius, 260);
  EXPECT_EQ(splat.x, -3350);
  // 12.5 s is 12500 ms, shifted past the four slot bits; slot 0 adds nothing.
  EXPECT_EQ(splat.stamp, 12500u << 4);
  // This is the clock's first paint event, so the seed is 1 * 31 + 0.
  EXPECT_EQ(splat.seed, 31);
  const auto& spawned = std::get<net::Spawned>(bus.local[1]);
  EXPECT_EQ(spawned.spawn_index, 0);
  EXPECT_EQ(bus.outgoing.size(), 2u);
  EXPECT_FALSE(f.views.back().knocked_out);
  // A second champion placed in the same frame is refused the point just taken.
  EXPECT_FALSE(spawn_point_score(f.context(0, 2), 0));
}

// The respawn system in the smallest world that holds what it reads.
struct RespawnWorld {
  eng::App app;
  explicit RespawnWorld(double frame, LaunchOptions options = {}) {
    app.add_plugins(eng::MinimalPlugins{});
    // Each update advances time by exactly this many seconds, which makes the timer checks below
    // exact.
    app.insert_resource(eng::TimeUpdateStrategy::manual(frame));
    arena::Arena arena = arena::build_arena_boxes();
    // The grid is built from the arena, so this must come before the arena is moved into the app.
    app.insert_resource(paint::paint_grid_new(arena));
    app.insert_resource(std::move(arena));
    app.insert_resource(std::move(options));
    app.insert_resource(profile::Profile{});
    app.insert_resource(modes::ModeState{});
    app.insert_resource(SpawnMemory{});
    app.insert_resource(GameRng{77});
    sim::MatchClock clock;
    clock.phase = sim::MatchPhase::Playing;
    app.insert_resource(clock);
    app.insert_resource(net::EventBus{});
    app.add_systems(eng::Update,
                    {eng::system<tick_spawn_memory>(), eng::system<count_down_respawns>(),
                     eng::system<respawn_champion>()});
  }
  // Spawns a knocked-out champion with its intent. The team keeps its default, so callers tell
  // champions apart by slot alone.
  eng::Entity down(Controller controller, float timer, std::uint8_t slot) {
    sim::Champion c;
    c.controller = controller;
    c.knocked_out = true;
    c.respawn_timer = timer;
    c.slot = slot;
    // As a knock-out leaves it: still looking where the champion went down.
    sim::Intent intent;
    intent.yaw = 2.0f;
    intent.pitch = -0.4f;
    return app.world().spawn(c, intent);
  }
  // The pointer is dereferenced unchecked: the entity must have come from down().
  const sim::Champion& champion(eng::Entity e) { return *app.world().get<sim::Champion>(e); }
  const sim::Intent& intent(eng::Entity e) { return *app.world().get<sim::Intent>(e); }
  net::EventBus& bus() { return *app.world().resource_mut_quiet<net::EventBus>(); }
};

TEST(RespawnChampion, TimerRunsOutWithinTheFrameAndRemotesWait) {
  RespawnWorld w(0.02);
  // The 0.02 s frame outlasts the 0.01 s timer, so the countdown and the respawn must both happen
  // in one update. The second champion has 0.05 - 0.02 = 0.03 s left.
  const eng::Entity local = w.down(Controller::bot(), 0.01f, 0);
  const eng::Entity later = w.down(Controller::bot(), 0.05f, 2);
  // A remote champion stays down although its timer is already at 0, and the timer must not run
  // below 0.
  const eng::Entity remote = w.down(Controller::remote(PeerId{}), 0.0f, 4);
  w.app.update();
  EXPECT_FALSE(w.champion(local).knocked_out);
  EXPECT_TRUE(w.champion(later).knocked_out);
  EXPECT_FLOAT_EQ(w.champion(later).respawn_timer, 0.03f);
  EXPECT_TRUE(w.champion(remote).knocked_out);
  EXPECT_EQ(w.champion(remote).respawn_timer, 0.0f);
}

// Movement copies the intent's look every frame, so the respawn facing must reach the intent.
TEST(RespawnChampion, TheIntentLooksWhereTheChampionWasTurned) {
  RespawnWorld w(0.02);
  const eng::Entity e = w.down(Controller::local(), 0.0f, 0);
  w.app.update();
  ASSERT_FALSE(w.champion(e).knocked_out);
  // 2.0 is the yaw the intent started with. Ruling it out here means the equality below cannot
  // hold through a stale look.
  EXPECT_NE(w.champion(e).yaw, 2.0f);
  EXPECT_EQ(w.intent(e).yaw, w.champion(e).yaw);
  EXPECT_EQ(w.intent(e).pitch, 0.0f);
}

TEST(RespawnChampion, TwoChampionsPlacedInOneFrameTakeDifferentPoints) {
  RespawnWorld w(0.02);
  const eng::Entity first = w.down(Controller::bot(), 0.0f, 0);
  const eng::Entity second = w.down(Controller::bot(), 0.0f, 2);
  w.app.update();
  EXPECT_FALSE(w.champion(first).knocked_out);
  EXPECT_FALSE(w.champion(second).knocked_out);
  // 1.3 m is the refusal distance: the second champion must see the first one's new place, not the
  // view from before the frame.
  EXPECT_GE(glm::distance(w.champion(first).position, w.champion(second).position), 1.3f);
  std::vector<std::uint8_t> points;
  // The list also holds the paint splats of both respawns, so only the spawn announcements are
  // picked out.
  for (const net::SimEvent& event : w.bus().local) {
    if (const auto* spawned = std::get_if<net::Spawned>(&event))
      points.push_back(spawned->spawn_index);
  }
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NE(points[0], points[1]);
}

TEST(RespawnChampion, StandsStillOnceTheMatchIsOver) {
  // A frame of 0.5 s would run out the 0.1 s timer at once if it were still counting.
  RespawnWorld w(0.5);
  w.app.world().resource_mut_quiet<sim::MatchClock>()->phase = sim::MatchPhase::Over;
  remember_spawn(*w.app.world().resource_mut_quiet<SpawnMemory>(), 0, 3);
  const eng::Entity e = w.down(Controller::bot(), 0.1f, 0);
  w.app.update();
  EXPECT_TRUE(w.champion(e).knocked_out);
  EXPECT_EQ(w.champion(e).respawn_timer, 0.1f);
  // The memory must stop ageing too, so the use remembered before the update is still there at age
  // 0.
  EXPECT_EQ(w.app.world().resource<SpawnMemory>()->used_points[0].at(0).age, 0.0f);
}

TEST(RespawnChampion, LocalLoadoutChangeIsAnnouncedOnceUnlessPinned) {
  struct Case {
    const char* name;
    bool pinned;
    std::uint8_t carried_primary;
    std::size_t changes;
  };
  const catalogue::LoadoutItems active = profile::active_loadout_items(profile::Profile{}, 0);
  const Case cases[] = {
      {"changed while down", false, static_cast<std::uint8_t>(active.primary + 1), 1},
      {"unchanged", false, active.primary, 0},
      {"pinned by --weapon", true, static_cast<std::uint8_t>(active.primary + 1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchOptions options;
    // Pinning uses the same primary that the champion carries, so it must keep that one instead of
    // taking the profile's.
    if (c.pinned) options.weapon = static_cast<std::uint8_t>(active.primary + 1);
    RespawnWorld w(0.02, options);
    const eng::Entity e = w.down(Controller::local(), 0.0f, 0);
    auto* champion = w.app.world().get_mut<sim::Champion>(e);
    champion->loadout_primary = c.carried_primary;
    champion->primary = c.carried_primary;
    // The secondary and special already match the profile, so only the primary can cause a change.
    champion->secondary = active.secondary;
    champion->special = active.special;
    w.app.update();
    std::size_t changes = 0;
    for (const net::SimEvent& event : w.bus().local)
      changes += std::holds_alternative<net::LoadoutChange>(event);
    EXPECT_EQ(changes, c.changes);
    // Unless pinned, the champion comes back with the profile's primary, whether or not it had to
    // change.
    EXPECT_EQ(w.champion(e).loadout_primary, c.pinned ? c.carried_primary : active.primary);
  }
}

}  // namespace
}  // namespace quillmere::spawns
