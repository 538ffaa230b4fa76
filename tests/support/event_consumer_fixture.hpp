// A world that holds what the event consumer reads and writes and runs only the consumer, so a
// test can hand it crafted events (as if received from peers) and step one frame at a time.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "abilities/intel.hpp"
#include "app/game_systems.hpp"
#include "arena/arena.hpp"
#include "bots/stimuli.hpp"
#include "callouts/pings.hpp"
#include "catalogue/loadout_stats.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/app/state.hpp"
#include "eng/core/check.hpp"
#include "eng/core/time.hpp"
#include "events/event_consumer.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "shared/app_state.hpp"
#include "shared/death_recap.hpp"
#include "shared/event_bus.hpp"
#include "shared/match_setup.hpp"
#include "shared/sfx_queue.hpp"
#include "shared/vfx_queue.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "sim/match_xp.hpp"
#include "spawns/spawn_memory.hpp"
#include "stadium/crowd_mood.hpp"
#include "ui/kill_feed.hpp"

namespace quillmere::testing {

// A floor slab 1 m thick with its top at y = 0, spanning x and z -20..20 m.
inline arena::Arena floor_arena() {
  std::vector<arena::ArenaBox> boxes{
      {{-2000, -100, -2000}, {2000, 0, 2000}, glm::vec3{0.5f}, arena::BoxKind::Floor, true, true}};
  arena::Arena arena = arena::layout_paint_surfaces(std::move(boxes));
  arena.pads.clear();
  return arena;
}

class EventConsumerFixture {
 public:
  explicit EventConsumerFixture(modes::GameMode mode = modes::GameMode::Knockout) {
    app_.add_plugins(eng::MinimalPlugins{});
    // The consumer runs in the match state only.
    app_.init_state<AppState>(AppState::Match);
    app_.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
    arena::Arena arena = floor_arena();
    app_.insert_resource(paint::paint_grid_new(arena));
    app_.insert_resource(modes::new_mode_state(mode, 4, &arena));
    app_.insert_resource(std::move(arena));
    sim::MatchClock clock = sim::match_start_clock(300.0f);
    clock.phase = sim::MatchPhase::Playing;
    clock.elapsed = 30.0f;
    app_.insert_resource(clock);
    app_.insert_resource(sim::MatchXp{});
    app_.insert_resource(abilities::Intel{});
    app_.insert_resource(net::EventBus{});
    app_.insert_resource(ui::KillFeed{});
    app_.insert_resource(vfx::VfxQueue{});
    app_.insert_resource(audio::SfxQueue{});
    app_.insert_resource(stadium::CrowdMood{});
    app_.insert_resource(deathcam::DeathRecap{});
    app_.insert_resource(callouts::Pings{});
    app_.insert_resource(ChampionNames{});
    app_.insert_resource(bots::Stimuli{});
    app_.insert_resource(spawns::SpawnMemory{});
    quillmere::app::prepare_game_schedules(app_);
    quillmere::app::register_apply_events_systems(app_);
    quillmere::app::register_reader_systems(app_);
  }

  // A champion with its items' plain numbers, standing at x = 2 slot, alive for a minute.
  sim::Champion& add(ControllerKind kind, std::uint8_t slot, std::uint8_t team) {
    sim::Champion c;
    c.controller = Controller{kind, {}};
    c.slot = slot;
    c.team = team;
    c.stats = catalogue::plain_loadout_stats(catalogue::LoadoutItems{slot, slot, slot});
    c.primary = c.loadout_primary = c.secondary = c.special = slot;
    c.position = glm::vec3{2.0f * slot, 0.0f, 0.0f};
    c.alive_time = 60.0f;
    if (kind == ControllerKind::Local) resource<sim::MatchXp>().local_slot = slot;
    app_.world().spawn(c);
    return champion(slot);
  }

  sim::Champion& champion(std::uint8_t slot) {
    eng::Query<sim::Champion&> query(app_.world(), {});
    for (auto [entity, c] : query) {
      if (c.slot == slot) return c;
    }
    CHECK(false, "no champion in that slot");
    __builtin_unreachable();
  }

  template <class T>
  T& resource() {
    return *app_.world().resource_mut_quiet<T>();
  }

  // As online play appends a peer's event: to the local list only.
  void receive(const net::SimEvent& event) { resource<net::EventBus>().local.push_back(event); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) app_.update();
  }

  // Cues queued since the last call.
  std::vector<audio::SoundCue> take_cues() {
    std::vector<audio::SoundCue> cues;
    for (const audio::SfxRequest& r : resource<audio::SfxQueue>().requests) cues.push_back(r.cue);
    resource<audio::SfxQueue>().requests.clear();
    return cues;
  }

  eng::App& app() { return app_; }

 private:
  eng::App app_;
};

}  // namespace quillmere::testing
