// A headless match: the game's own assembly without a window, entering the match from a fixed
// practice set-up and seed, stepping 1/60 s frames and draining the queues presentation would
// drain where the game's own systems for them are not registered.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "app/game_systems.hpp"
#include "app/run_app.hpp"
#include "arena/arena.hpp"
#include "audio/sfx_library.hpp"
#include "eng/app/app.hpp"
#include "eng/app/state.hpp"
#include "eng/core/time.hpp"
#include "minimap/minimap_image.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "profile/profile.hpp"
#include "render/scene_assets.hpp"
#include "shared/app_state.hpp"
#include "shared/game_rng.hpp"
#include "shared/map_view.hpp"
#include "shared/match_setup.hpp"
#include "shared/sfx_queue.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"

namespace quillmere::testing {

inline constexpr std::uint32_t RUNNER_SEED = 0x5EED1234u;
inline constexpr double RUNNER_FRAME = 1.0 / 60.0;

// Eight slots as the practice builder lays them out: slot 0 local, the rest bots, team = slot
// mod 2, index within the team = slot div 2; fixed loadout rows.
inline MatchSetup practice_setup(modes::GameMode mode, float length) {
  MatchSetup setup;
  for (std::uint8_t slot = 0; slot < 8; ++slot) {
    SlotRecord record;
    record.controller = slot == 0 ? Controller::local() : Controller::bot();
    record.slot = slot;
    record.team = slot % 2;
    record.team_index = slot / 2;
    record.primary = static_cast<std::uint8_t>((slot * 5) % 40);
    record.secondary = static_cast<std::uint8_t>((slot * 3) % 18);
    record.special = static_cast<std::uint8_t>((slot * 2) % 14);
    setup.slots.push_back(record);
  }
  setup.length = length;
  setup.mode = static_cast<std::uint8_t>(mode);
  return setup;
}

// Presentation plays sounds and uploads paint changes every frame. Where the game's sound
// systems run (their start-up made the library), they empty the sound queue. The effect queue
// is the effect set's to empty (add_effects), as in the game.
inline void drain_presentation_queues(eng::Option<eng::Res<audio::SfxLibrary>> sounds,
                                      eng::ResMut<audio::SfxQueue> sfx,
                                      eng::ResMut<paint::PaintGrid> grid) {
  if (!sounds) sfx->requests.clear();
  grid->changed.clear();
}

class MatchRunner {
 public:
  // The game's own platform plugins, resources and entry, frame, room and clock sets; runners that
  // need more of the match register its further sets in the game's order.
  explicit MatchRunner(MatchSetup setup, std::uint32_t seed = RUNNER_SEED,
                       LaunchOptions options = {}) {
    quillmere::app::add_platform(app_, options, quillmere::app::Platform::Headless);
    app_.insert_resource(eng::TimeUpdateStrategy::manual(RUNNER_FRAME));
    app_.init_state<AppState>(AppState::Menu);
    arena::Arena arena = arena::build_arena_boxes();
    paint::PaintGrid grid = paint::paint_grid_new(arena);
    // The start-up group does not run here: the minimap's resources as it would insert them.
    app_.insert_resource(minimap::new_minimap_image(arena));
    app_.insert_resource(minimap::MapView{});
    quillmere::app::insert_game_resources(app_, std::move(options), std::move(arena),
                                          std::move(grid),
                                          quillmere::app::RunProfile{profile::Profile{}, {}});
    app_.insert_resource(std::move(setup));
    app_.insert_resource(GameRng{seed});
    quillmere::app::register_match_entry_systems(app_);
    quillmere::app::register_frame_systems(app_);
    // They run only while a room socket exists, which online runners open.
    quillmere::app::register_net_systems(app_);
    quillmere::app::register_clock_systems(app_);
    app_.add_systems(eng::Last, {eng::system<drain_presentation_queues>()});
  }

  // The effect set as the game registers it, for runners whose match requests effects: call it
  // after the sets that request them. The start-up group that makes the shared assets does not
  // run here, so they are null handles; nothing draws headless.
  void add_effects() {
    if (!app_.world().has_resource<render::SceneAssets>()) {
      app_.insert_resource(render::SceneAssets{});
    }
    quillmere::app::register_effect_systems(app_);
  }

  eng::App& app() { return app_; }
  eng::World& world() { return app_.world(); }
  template <class T>
  T& resource() {
    return *app_.world().resource_mut_quiet<T>();
  }

  void request(AppState state) { world().resource_mut<eng::NextState<AppState>>()->set(state); }
  AppState state() const { return app_.world().resource<eng::State<AppState>>()->current; }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) app_.update();
  }

  // Enters the match (the next frame applies the request) and steps until the clock is Over.
  // Returns the frames stepped, or -1 when the limit ran out first.
  int play_to_over(int frame_limit) {
    request(AppState::Match);
    for (int frame = 1; frame <= frame_limit; ++frame) {
      step();
      if (state() == AppState::Match && resource<sim::MatchClock>().phase == sim::MatchPhase::Over)
        return frame;
    }
    return -1;
  }

  std::vector<sim::Champion> champions() {
    std::vector<sim::Champion> out;
    eng::Query<const sim::Champion&> query(world(), {});
    for (auto [entity, champion] : query) out.push_back(champion);
    return out;
  }

  // FNV-1a over the state a match leaves: clock, paint, champions, mode scores and the RNG.
  std::uint64_t state_hash() {
    Fnv fnv;
    const sim::MatchClock& clock = resource<sim::MatchClock>();
    fnv.add(clock.countdown);
    fnv.add(clock.elapsed);
    fnv.add(clock.hold);
    fnv.add(clock.event_counter);
    fnv.add(static_cast<std::uint8_t>(clock.phase));
    const paint::PaintGrid& grid = resource<paint::PaintGrid>();
    for (std::uint8_t cell : grid.cells) fnv.add(cell);
    for (std::uint32_t stamp : grid.stamps) fnv.add(stamp);
    for (const sim::Champion& c : champions()) {
      fnv.add(c.slot);
      fnv.add(c.team);
      fnv.add(c.position);
      fnv.add(c.velocity);
      fnv.add(c.yaw);
      fnv.add(c.health);
      fnv.add(c.ink);
      fnv.add(c.meter);
      fnv.add(c.knocked_out);
    }
    const modes::ModeState& mode = resource<modes::ModeState>();
    fnv.add(mode.scores[0]);
    fnv.add(mode.scores[1]);
    for (const modes::Zone& zone : mode.zones) {
      fnv.add(zone.position);
      fnv.add(zone.progress);
    }
    fnv.add(resource<GameRng>().state);
    return fnv.hash;
  }

 private:
  struct Fnv {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    template <class T>
    void add(const T& value) {
      unsigned char bytes[sizeof(T)];
      std::memcpy(bytes, &value, sizeof(T));
      for (unsigned char b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
    }
  };

  eng::App app_;
};

}  // namespace quillmere::testing
