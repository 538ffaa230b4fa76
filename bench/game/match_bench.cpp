// Whole matches of eight champions for 180 s at 1/60 s steps in each mode, through the game's own
// registration sets, scripted or bots only, reported as the real-time factor (simulated over
// wall seconds); a mode with a score target may end early and the factor counts the frames
// actually played. And the bot set's time per frame over 10,000 frames of a bots-only match, and
// the heap allocations of a steady frame of one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "allocation_counter.hpp"
#include "app/game_systems.hpp"
#include "arena/arena.hpp"
#include "eng/app/state.hpp"
#include "modes/mode_state.hpp"
#include "shared/app_state.hpp"
#include "shared/game_mode.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "support/bot_match.hpp"
#include "support/match_runner.hpp"

namespace {

namespace q = quillmere;

constexpr float MATCH_SECONDS = 180.0f;
// Countdown, play, finish hold and some slack.
constexpr int FRAME_LIMIT = static_cast<int>((MATCH_SECONDS + 10.0f) * 60.0f);
constexpr float FIRE_RANGE = 25.0f;
constexpr float WAYPOINT_REACHED = 1.5f;
constexpr float WAYPOINT_PATIENCE = 6.0f;
constexpr std::size_t BOT_SET_SAMPLES = 10000;
// Frames of play before allocations are counted, so every list has grown to its steady size.
constexpr int ALLOCATION_WARM_UP = 1200;
constexpr std::size_t ALLOCATION_SAMPLES = 3000;

struct Pilot {
  glm::vec3 waypoint{0.0f};
  float waypoint_age = 0.0f;
  float diving_left = 0.0f;
};

// What the script keeps between frames: one pilot per slot and its own xorshift stream, so the
// match replays without touching the game's random state.
struct MatchScript {
  std::vector<Pilot> pilots = std::vector<Pilot>(8);
  std::uint32_t state = 0x9E3779B9u;

  float unit() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state % 100000u) / 100000.0f;
  }
};

struct Seen {
  glm::vec3 position{0.0f};
  std::uint8_t team = 0;
  bool knocked_out = false;
};

glm::vec3 next_waypoint(MatchScript& script, const q::modes::ModeState& mode) {
  if (!mode.zones.empty() && script.unit() < 0.6f) {
    const auto zone =
        static_cast<std::size_t>(script.unit() * static_cast<float>(mode.zones.size()));
    return mode.zones[std::min(zone, mode.zones.size() - 1)].position;
  }
  return {-34.0f + 68.0f * script.unit(), 0.0f, -22.0f + 44.0f * script.unit()};
}

const Seen* nearest_enemy(const std::vector<Seen>& seen, const q::sim::Champion& c) {
  const Seen* best = nullptr;
  float best_distance = 0.0f;
  for (const Seen& s : seen) {
    if (s.team == c.team || s.knocked_out) continue;
    const float d = glm::distance(s.position, c.position);
    if (best == nullptr || d < best_distance) {
      best = &s;
      best_distance = d;
    }
  }
  return best;
}

// Walks toward a waypoint, aims at the nearest enemy and fires within range, throws its
// secondary now and then, uses its special when the meter is full, jumps, and dives to refill.
void steer(MatchScript& script, Pilot& pilot, const std::vector<Seen>& seen,
           const q::modes::ModeState& mode, const q::sim::Champion& c, q::sim::Intent& intent,
           float dt) {
  pilot.waypoint_age += dt;
  glm::vec3 to_waypoint = pilot.waypoint - c.position;
  to_waypoint.y = 0.0f;
  if (glm::length(to_waypoint) < WAYPOINT_REACHED || pilot.waypoint_age > WAYPOINT_PATIENCE) {
    pilot.waypoint = next_waypoint(script, mode);
    pilot.waypoint_age = 0.0f;
    to_waypoint = pilot.waypoint - c.position;
    to_waypoint.y = 0.0f;
  }
  const float length = glm::length(to_waypoint);
  intent.move = length > 0.01f ? glm::vec2(to_waypoint.x, to_waypoint.z) / length : glm::vec2(0.0f);

  const Seen* enemy = nearest_enemy(seen, c);
  const glm::vec3 eye = c.position + glm::vec3(0.0f, 1.5f, 0.0f);
  glm::vec3 aim = enemy != nullptr ? enemy->position + glm::vec3(0.0f, 1.0f, 0.0f)
                                   : c.position + glm::vec3(to_waypoint.x, 0.0f, to_waypoint.z);
  aim += glm::vec3(script.unit() - 0.5f, 0.0f, script.unit() - 0.5f);
  const glm::vec3 look = aim - eye;
  const float look_length = glm::length(look);
  if (look_length > 0.01f) {
    intent.yaw = std::atan2(-look.x, -look.z);
    intent.pitch =
        std::clamp(std::asin(look.y / look_length), -q::sim::MAX_PITCH, q::sim::MAX_PITCH);
  }
  intent.aim = aim;
  const bool in_range = enemy != nullptr && glm::distance(enemy->position, c.position) < FIRE_RANGE;
  intent.fire = (in_range || script.unit() < 0.3f) && c.ink > 5.0f;
  intent.secondary_pressed = script.unit() < 0.004f;
  intent.secondary_held = intent.secondary_pressed;
  intent.special_pressed = c.meter >= 1.0f;
  intent.jump = script.unit() < 0.01f;
  if (pilot.diving_left <= 0.0f && c.ink < 20.0f) pilot.diving_left = 1.5f;
  pilot.diving_left -= dt;
  intent.dive = pilot.diving_left > 0.0f;
  if (intent.dive) intent.fire = false;
}

// Stands where local input and the bots write intents: after the clock, before the simulation.
void run_match_script(eng::Res<eng::Time> time, eng::Res<q::modes::ModeState> mode,
                      eng::ResMut<MatchScript> script,
                      eng::Query<const q::sim::Champion&, q::sim::Intent&> champions) {
  std::vector<Seen> seen;
  for (auto [entity, c, intent] : champions) seen.push_back({c.position, c.team, c.knocked_out});
  const float dt = time->delta_secs();
  for (auto [entity, c, intent] : champions) {
    if (c.knocked_out) continue;
    steer(*script, script->pilots[c.slot % script->pilots.size()], seen, *mode, c, intent, dt);
  }
}

q::testing::MatchRunner scripted_match(q::modes::GameMode mode) {
  q::testing::MatchRunner runner(q::testing::practice_setup(mode, MATCH_SECONDS));
  eng::App& app = runner.app();
  app.init_resource<MatchScript>();
  app.add_systems(eng::Update, {eng::system<run_match_script>()})
      .run_if(eng::in_state(q::AppState::Match));
  q::app::register_bot_systems(app);
  q::app::register_simulate_systems(app);
  q::app::register_apply_events_systems(app);
  q::app::register_score_systems(app);
  q::app::register_reader_systems(app);
  return runner;
}

// Milliseconds and heap allocations of the bot set in each frame of play.
struct BotSetTimes {
  std::chrono::steady_clock::time_point started;
  std::uint64_t allocations_at_start = 0;
  std::vector<double> samples;
  std::vector<std::uint64_t> allocations;
};

void stamp_bot_set_start(eng::ResMut<BotSetTimes> times) {
  times->started = std::chrono::steady_clock::now();
  times->allocations_at_start = q::bench::allocations_so_far();
}

void stamp_bot_set_end(eng::Res<q::sim::MatchClock> clock, eng::ResMut<BotSetTimes> times) {
  if (clock->phase != q::sim::MatchPhase::Playing) return;
  const auto spent = std::chrono::steady_clock::now() - times->started;
  const std::uint64_t made = q::bench::allocations_so_far() - times->allocations_at_start;
  times->samples.push_back(std::chrono::duration<double, std::milli>(spent).count());
  times->allocations.push_back(made);
}

// Eight bot slots through the game's match sets in their order; the bot set bracketed by the two
// stamps when asked.
q::testing::MatchRunner bots_only_match(q::modes::GameMode mode, bool stamped) {
  q::testing::MatchRunner runner(q::testing::bots_only_setup(mode, MATCH_SECONDS));
  eng::App& app = runner.app();
  q::app::register_input_systems(app);
  if (stamped) {
    app.init_resource<BotSetTimes>();
    app.add_systems(eng::Update, {eng::system<stamp_bot_set_start>()})
        .run_if(eng::in_state(q::AppState::Match));
  }
  q::app::register_bot_systems(app);
  if (stamped) {
    app.add_systems(eng::Update, {eng::system<stamp_bot_set_end>()})
        .run_if(eng::in_state(q::AppState::Match));
  }
  q::app::register_simulate_systems(app);
  q::app::register_apply_events_systems(app);
  q::app::register_score_systems(app);
  runner.add_effects();
  q::app::register_reader_systems(app);
  return runner;
}

q::testing::MatchRunner bots_only_unstamped(q::modes::GameMode mode) {
  return bots_only_match(mode, false);
}

double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

using MatchBuilder = q::testing::MatchRunner (*)(q::modes::GameMode);

// realtime_factor is simulated over wall seconds; cpu_factor over the seconds the thread ran,
// which a machine shared with other work disturbs far less.
void whole_match_in_mode(benchmark::State& state, q::modes::GameMode mode, MatchBuilder build) {
  double simulated = 0.0;
  double wall = 0.0;
  double cpu = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    q::testing::MatchRunner runner = build(mode);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = thread_cpu_seconds();
    const int frames = runner.play_to_over(FRAME_LIMIT);
    cpu += thread_cpu_seconds() - cpu_start;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (frames < 0) {
      state.SkipWithError("the match did not end");
      return;
    }
    simulated += frames * q::testing::RUNNER_FRAME;
  }
  state.counters["realtime_factor"] = simulated / wall;
  state.counters["cpu_factor"] = simulated / cpu;
}

// Mean, 99th percentile and maximum of the bot set's milliseconds over the first 10,000 frames
// of play. Paint Control, as it has no score target to end the match early.
void bot_set_per_frame(benchmark::State& state, q::modes::GameMode mode) {
  std::vector<double> samples;
  for (auto _ : state) {
    state.PauseTiming();
    q::testing::MatchRunner runner = bots_only_match(mode, true);
    state.ResumeTiming();
    runner.request(q::AppState::Match);
    const std::vector<double>& taken = runner.resource<BotSetTimes>().samples;
    for (int frame = 0; frame < FRAME_LIMIT && taken.size() < BOT_SET_SAMPLES; ++frame) {
      runner.step();
    }
    if (taken.size() < BOT_SET_SAMPLES) {
      state.SkipWithError("the match ended before 10,000 frames of play");
      return;
    }
    samples = taken;
  }
  double sum = 0.0;
  for (const double s : samples) sum += s;
  std::sort(samples.begin(), samples.end());
  state.counters["mean_ms"] = sum / static_cast<double>(samples.size());
  state.counters["p99_ms"] = samples[samples.size() * 99 / 100];
  state.counters["max_ms"] = samples.back();
}

// Heap allocations per frame of a bots-only match once it has played ALLOCATION_WARM_UP frames:
// whole frames and the bot set alone, mean and median, and how many frames made any.
void steady_frame_allocations(benchmark::State& state, q::modes::GameMode mode) {
  std::vector<std::uint64_t> frames;
  std::vector<std::uint64_t> bot_set;
  for (auto _ : state) {
    state.PauseTiming();
    q::testing::MatchRunner runner = bots_only_match(mode, true);
    state.ResumeTiming();
    runner.request(q::AppState::Match);
    const BotSetTimes& times = runner.resource<BotSetTimes>();
    for (int frame = 0; frame < FRAME_LIMIT && times.samples.size() < ALLOCATION_WARM_UP; ++frame) {
      runner.step();
    }
    frames.clear();
    for (std::size_t frame = 0; frame < ALLOCATION_SAMPLES; ++frame) {
      const std::uint64_t before = q::bench::allocations_so_far();
      runner.step();
      frames.push_back(q::bench::allocations_so_far() - before);
    }
    if (times.samples.size() < ALLOCATION_WARM_UP + ALLOCATION_SAMPLES) {
      state.SkipWithError("the match left play while allocations were counted");
      return;
    }
    bot_set.assign(times.allocations.end() - ALLOCATION_SAMPLES, times.allocations.end());
  }
  const auto report = [&state](std::vector<std::uint64_t> counts, const char* prefix) {
    double sum = 0.0;
    double with_any = 0.0;
    for (const std::uint64_t c : counts) {
      sum += static_cast<double>(c);
      with_any += c > 0 ? 1.0 : 0.0;
    }
    std::sort(counts.begin(), counts.end());
    const std::string name(prefix);
    state.counters[name + "_mean"] = sum / static_cast<double>(counts.size());
    state.counters[name + "_median"] = static_cast<double>(counts[counts.size() / 2]);
    state.counters[name + "_max"] = static_cast<double>(counts.back());
    state.counters[name + "_frames_any"] = with_any;
  };
  report(frames, "frame");
  report(bot_set, "bots");
}

void scripted_match_in_mode(benchmark::State& state, q::modes::GameMode mode) {
  whole_match_in_mode(state, mode, scripted_match);
}

void bots_only_match_in_mode(benchmark::State& state, q::modes::GameMode mode) {
  whole_match_in_mode(state, mode, bots_only_unstamped);
}

// A whole match is one iteration; repeat with --benchmark_repetitions for medians.
void one_whole_match(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}
BENCHMARK_CAPTURE(scripted_match_in_mode, paint_control, q::modes::GameMode::PaintControl)
    ->Apply(one_whole_match);
BENCHMARK_CAPTURE(scripted_match_in_mode, knockout, q::modes::GameMode::Knockout)
    ->Apply(one_whole_match);
BENCHMARK_CAPTURE(scripted_match_in_mode, outposts, q::modes::GameMode::Outposts)
    ->Apply(one_whole_match);
BENCHMARK_CAPTURE(scripted_match_in_mode, hotspot, q::modes::GameMode::Hotspot)
    ->Apply(one_whole_match);
BENCHMARK_CAPTURE(scripted_match_in_mode, harvest, q::modes::GameMode::Harvest)
    ->Apply(one_whole_match);
BENCHMARK_CAPTURE(bots_only_match_in_mode, paint_control, q::modes::GameMode::PaintControl)
    ->Apply(one_whole_match);
BENCHMARK_CAPTURE(bots_only_match_in_mode, knockout, q::modes::GameMode::Knockout)
    ->Apply(one_whole_match);
BENCHMARK_CAPTURE(bots_only_match_in_mode, outposts, q::modes::GameMode::Outposts)
    ->Apply(one_whole_match);
BENCHMARK_CAPTURE(bots_only_match_in_mode, hotspot, q::modes::GameMode::Hotspot)
    ->Apply(one_whole_match);
BENCHMARK_CAPTURE(bots_only_match_in_mode, harvest, q::modes::GameMode::Harvest)
    ->Apply(one_whole_match);
BENCHMARK_CAPTURE(bot_set_per_frame, paint_control, q::modes::GameMode::PaintControl)
    ->Apply(one_whole_match);
BENCHMARK_CAPTURE(steady_frame_allocations, paint_control, q::modes::GameMode::PaintControl)
    ->Apply(one_whole_match);

}  // namespace
