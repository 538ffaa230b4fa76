// The headless match runner with the game's whole match path: simulation, the event consumer,
// zone status and the match end, the effects, a per-frame script that steers champions by placing
// them and pushing events, and the "quillmere" log lines kept for inspection.
#pragma once

#include <spdlog/sinks/ostream_sink.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bots/stimuli.hpp"
#include "eng/core/log.hpp"
#include "events/event_consumer.hpp"
#include "modes/match_end.hpp"
#include "modes/zone_status.hpp"
#include "shared/lobby.hpp"
#include "shared/match_result.hpp"
#include "sim/movement.hpp"
#include "spawns/respawn.hpp"
#include "spawns/spawn_memory.hpp"
#include "stadium/crowd_mood.hpp"
#include "support/match_runner.hpp"

namespace quillmere::testing {

class ModeSuite {
 public:
  using Script = std::function<void(eng::World&)>;
  // Who writes the intents besides the script: nobody, or the game's input and bots.
  enum class Drivers { Script, Bots };

  ModeSuite(MatchSetup setup, LaunchOptions options = {}, std::uint32_t seed = RUNNER_SEED,
            Drivers drivers = Drivers::Script)
      : runner_(std::move(setup), seed, std::move(options)) {
    eng::App& app = runner_.app();
    if (drivers == Drivers::Bots) {
      quillmere::app::register_input_systems(app);
      quillmere::app::register_bot_systems(app);
    }
    // The script stands where local input and the bots write intents: after the clock, before
    // the game's simulation, consumer, scoring and readers.
    app.add_systems(eng::Update,
                    {
                        eng::system(
                            [this](eng::World& world) {
                              if (script_) script_(world);
                            },
                            "run_match_script"),
                    })
        .run_if(eng::in_state(AppState::Match));
    quillmere::app::register_simulate_systems(app);
    quillmere::app::register_apply_events_systems(app);
    quillmere::app::register_score_systems(app);
    runner_.add_effects();
    quillmere::app::register_reader_systems(app);
    sink_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(log_);
    eng::log::logger("quillmere")->sinks().push_back(sink_);
  }
  ~ModeSuite() {
    auto& sinks = eng::log::logger("quillmere")->sinks();
    std::erase(sinks, sink_);
  }
  ModeSuite(const ModeSuite&) = delete;
  ModeSuite& operator=(const ModeSuite&) = delete;

  MatchRunner& runner() { return runner_; }
  eng::World& world() { return runner_.world(); }
  template <class T>
  T& resource() {
    return runner_.resource<T>();
  }
  void set_script(Script script) { script_ = std::move(script); }

  // Plays to the clock's Over (the match end runs in that frame), then one frame more so its
  // state request is applied. Returns false when the limit ran out first.
  bool play(int frame_limit) {
    if (runner_.play_to_over(frame_limit) < 0) return false;
    runner_.step();
    return true;
  }

  // The logged lines that begin with `prefix`, their text from the prefix on.
  std::vector<std::string> log_lines(std::string_view prefix) const {
    std::vector<std::string> out;
    std::istringstream lines(log_.str());
    for (std::string line; std::getline(lines, line);) {
      const auto at = line.find(prefix);
      if (at != std::string::npos) out.push_back(line.substr(at));
    }
    return out;
  }

 private:
  MatchRunner runner_;
  Script script_;
  std::ostringstream log_;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

// Every champion, mutable, for a script.
template <class F>
void each_champion(eng::World& world, F&& fn) {
  eng::Query<sim::Champion&> query(world, {});
  for (auto [entity, champion] : query) fn(champion);
}

inline sim::Champion* champion_in_slot(eng::World& world, std::uint8_t slot) {
  sim::Champion* found = nullptr;
  each_champion(world, [&](sim::Champion& c) {
    if (c.slot == slot) found = &c;
  });
  return found;
}

// A hit big enough to knock the victim out once no shield protects it.
inline void push_knockout_hit(eng::World& world, std::uint8_t attacker, std::uint8_t victim) {
  net::push_sim_event(*world.resource_mut<net::EventBus>(),
                      net::Hit{victim, attacker, 1000.0f, catalogue::SlotKind::Primary, false});
}

}  // namespace quillmere::testing
