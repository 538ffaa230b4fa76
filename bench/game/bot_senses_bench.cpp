// One perception step of every bot: sight tests over the arena's boxes, hearing, reveals and
// look checks, with the memories carried from step to step as in play.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "arena/arena.hpp"
#include "bots/bot_senses.hpp"
#include "bots/bot_skill.hpp"
#include "bots/nav_graph.hpp"
#include "shared/game_rng.hpp"
#include "sim/champion.hpp"

namespace {

namespace bots = quillmere::bots;
using quillmere::arena::Arena;
using quillmere::sim::Champion;

const Arena& arena() {
  static const Arena built = quillmere::arena::build_arena_boxes();
  return built;
}

const bots::NavGraph& graph() {
  static const bots::NavGraph built = bots::build_nav_graph(arena());
  return built;
}

// Bots of team 0 on the west half facing east, enemies of team 1 on the east half, all on
// navigation nodes; some enemies run, one fires, one rolls.
std::vector<Champion> line_up(int bot_count, int enemy_count) {
  std::mt19937 rng(5);
  std::vector<std::uint32_t> west;
  std::vector<std::uint32_t> east;
  for (std::uint32_t n = 0; n < graph().nodes.size(); ++n) {
    const float x = graph().nodes[n].position.x;
    if (x < -4.0f) west.push_back(n);
    if (x > 4.0f) east.push_back(n);
  }
  std::vector<Champion> champions;
  for (int i = 0; i < bot_count + enemy_count; ++i) {
    const bool bot = i < bot_count;
    const std::vector<std::uint32_t>& side = bot ? west : east;
    Champion c;
    c.slot = static_cast<std::uint8_t>(i);
    c.team = bot ? 0 : 1;
    c.position = graph().nodes[side[rng() % side.size()]].position;
    c.yaw = bot ? -1.5708f : 1.5708f;
    c.velocity = {i % 3 == 0 ? 3.0f : 0.0f, 0.0f, i % 2 == 0 ? 1.5f : 0.0f};
    c.firing = i == bot_count;
    c.rolling = i == bot_count + 1;
    champions.push_back(c);
  }
  return champions;
}

// Times one perception step of the first `sensing` champions.
void time_perception(benchmark::State& state, const std::vector<Champion>& champions,
                     std::size_t sensing) {
  std::vector<const Champion*> list;
  for (const Champion& c : champions) list.push_back(&c);
  const quillmere::abilities::Intel intel;
  const bots::PerceptionScene scene{arena(), {}, intel, list};
  const bots::skill::BotTuning tuning =
      bots::skill::bot_tuning(bots::skill::BotSettings{{3, 3}}, 0, 1.0f);
  std::vector<std::vector<bots::EnemyMemory>> memories(sensing);
  quillmere::GameRng rng;
  for (auto _ : state) {
    for (std::size_t b = 0; b < sensing; ++b) {
      bots::update_bot_memory(memories[b], champions[b], scene, tuning, rng,
                              {1.0f / 15.0f, 1.0f / 60.0f});
    }
    benchmark::DoNotOptimize(memories.data());
  }
  std::size_t remembered = 0;
  for (const auto& memory : memories) remembered += memory.size();
  state.counters["boxes"] = static_cast<double>(arena().boxes.size());
  state.counters["remembered"] = static_cast<double>(remembered);
}

// Eight bots against eight enemies.
void perception_step(benchmark::State& state) { time_perception(state, line_up(8, 8), 8); }
BENCHMARK(perception_step)->Unit(benchmark::kMicrosecond);

// A match of eight bot slots, each sensing its four enemies.
void perception_step_full_match(benchmark::State& state) {
  time_perception(state, line_up(4, 4), 8);
}
BENCHMARK(perception_step_full_match)->Unit(benchmark::kMicrosecond);

}  // namespace
