// The application assembly, in its fixed start-up order.
#include "app/run_app.hpp"

#include <unistd.h>

#include "abilities/intel.hpp"
#include "app/assembly.hpp"
#include "app/game_systems.hpp"
#include "arena/arena.hpp"
#include "armory/armory_state.hpp"
#include "bots/bot_skill.hpp"
#include "bots/nav_graph.hpp"
#include "bots/squads.hpp"
#include "bots/stimuli.hpp"
#include "callouts/pings.hpp"
#include "eng/app/diagnostics.hpp"
#include "eng/core/log.hpp"
#include "eng/defaults/default_plugins.hpp"
#include "eng/defaults/headless_plugins.hpp"
#include "eng/render/screenshot.hpp"
#include "eng/ui/ui_plugin.hpp"
#include "input/input_device.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "profile/profile_storage.hpp"
#include "render/paint_material.hpp"
#include "render/team_textures.hpp"
#include "shared/app_state.hpp"
#include "shared/bot_stats.hpp"
#include "shared/camera_fx.hpp"
#include "shared/death_recap.hpp"
#include "shared/event_bus.hpp"
#include "shared/game_rng.hpp"
#include "shared/lobby.hpp"
#include "shared/match_result.hpp"
#include "shared/match_setup.hpp"
#include "shared/menu_focus.hpp"
#include "shared/paused.hpp"
#include "shared/room_setup.hpp"
#include "shared/sfx_queue.hpp"
#include "shared/touch_controls.hpp"
#include "shared/vfx_queue.hpp"
#include "sim/match_clock.hpp"
#include "sim/match_xp.hpp"
#include "spawns/spawn_memory.hpp"
#include "stadium/crowd_mood.hpp"
#include "ui/kill_feed.hpp"
#include "weapons/hit_marker.hpp"

namespace quillmere::app {
namespace {

// Both platforms take these settings, the headless one too, so the canvas and size are the same
// with and without a real window. Only the size from opened_window is used here; build_app logs
// its warning.
eng::WindowSettings window_settings(const LaunchOptions& options) {
  const WindowSize size = opened_window(options).size;
  eng::WindowSettings settings;
  settings.title = WINDOW_TITLE;
  settings.canvas = WINDOW_CANVAS;
  settings.width = size.width;
  settings.height = size.height;
  settings.fit_canvas_to_parent = true;
  settings.prefers_home_indicator_hidden = true;
  settings.prefers_status_bar_hidden = true;
  return settings;
}

// One set of asset paths for both platforms, so a headless run is pointed at the same folders as
// the game.
eng::AssetSettings asset_settings() {
  eng::AssetSettings settings;
  settings.folder = "assets";
  settings.processed_folder = "imported_assets/Default";
  settings.read_meta_files = false;
  return settings;
}

}  // namespace

// Reads the options by reference, so build_app has to call it before it moves them into a
// resource.
void add_platform(eng::App& app, const LaunchOptions& options, Platform platform) {
  if (options.fps) {
    app.add_plugins(eng::FrameTimeDiagnosticsPlugin{{120, 2.0 / 121.0}},
                    eng::LogDiagnosticsPlugin{{1.0}});
  }
  if (platform == Platform::Windowed) {
    app.add_plugin(eng::DefaultPlugins{window_settings(options), asset_settings()});
  } else {
    app.add_plugins(eng::HeadlessPlugins{window_settings(options), asset_settings()},
                    eng::UiPlugin{});
    // take_scheduled_screenshots writes this message, so it is registered here for the headless
    // run.
    app.add_message<eng::ScreenshotRequest>();
  }
  app.add_plugin(render::paint_material_plugin());
}

void insert_game_resources(eng::App& app, LaunchOptions options, arena::Arena arena,
                           paint::PaintGrid grid, RunProfile run) {
  // The graph is built in its own statement because the call below moves the arena away; inside
  // the argument list the arena could already be empty when the graph reads it.
  bots::NavGraph nav = bots::build_nav_graph(arena);
  insert_game_resources(app, std::move(options), std::move(arena), std::move(nav), std::move(grid),
                        std::move(run));
}

void insert_game_resources(eng::App& app, LaunchOptions options, arena::Arena arena,
                           bots::NavGraph nav, paint::PaintGrid grid, RunProfile run) {
  // The room setup and the touch flag are copied out first, since the options are then moved into
  // their resource and must not be read after that.
  const RoomSetup room = initial_room_setup(options);
  const bool touch_ui = options.touch_ui;
  app.insert_resource(std::move(options));
  app.insert_resource(std::move(nav));
  app.insert_resource(std::move(arena));
  app.insert_resource(std::move(grid));
  // The loaded run is split into two resources, the profile and its path, which systems can ask
  // for separately.
  app.insert_resource(std::move(run.profile));
  app.insert_resource(std::move(run.path));
  app.insert_resource(room);
  // Processes alive at the same time have different ids, so two games started side by side on one
  // machine are given different numbers here.
  app.insert_resource(GameRng::from_process_id(static_cast<std::uint32_t>(::getpid())));

  app.init_resource<bots::skill::BotSettings>();
  app.insert_resource(bots::default_squads());
  app.init_resource<bots::Stimuli>();
  app.init_resource<spawns::SpawnMemory>();
  app.init_resource<bots::BotStats>();
  app.init_resource<sim::MatchClock>();
  app.init_resource<MatchSetup>();
  app.init_resource<MatchResult>();
  app.init_resource<modes::ModeState>();
  app.init_resource<sim::MatchXp>();
  app.init_resource<abilities::Intel>();
  app.init_resource<armory::ArmoryState>();
  app.init_resource<net::EventBus>();
  app.init_resource<net::Lobby>();
  app.init_resource<weapons::HitMarker>();

  TouchControls touch;
  // Set by hand rather than default-initialised like its neighbours, because its visibility comes
  // from the launch options.
  touch.shown = touch_ui;
  app.insert_resource(touch);

  app.init_resource<input::InputDevice>();
  app.init_resource<callouts::Pings>();
  app.init_resource<deathcam::DeathRecap>();
  app.init_resource<ChampionNames>();
  app.init_resource<ui::Paused>();
  app.init_resource<ui::MenuFocus>();
  app.init_resource<ui::KillFeed>();
  app.init_resource<render::TintCache>();
  app.init_resource<vfx::VfxQueue>();
  app.init_resource<audio::SfxQueue>();
  app.init_resource<stadium::CrowdMood>();
  app.init_resource<vfx::CameraFx>();
  // Runs last here, and build_app registers the systems only after this function has returned, so
  // the order of the sets is in place before a system joins one.
  prepare_game_schedules(app);
}

eng::App build_app(LaunchOptions options, Platform platform) {
  if (const auto warning = duration_warning(options)) eng::log::logger("quillmere")->warn(*warning);
  if (const auto warning = opened_window(options).warning)
    eng::log::logger("quillmere")->warn(*warning);
  // The graph and the paint grid both read the arena, so they are built while it is still whole;
  // insert_game_resources takes it over further down.
  arena::Arena arena = arena::build_arena_boxes();
  // Before the window opens: a graph without the west base stops the program here.
  bots::NavGraph nav = bots::build_nav_graph(arena);
  paint::PaintGrid grid = paint::paint_grid_new(arena);
  RunProfile run = load_run_profile(options, profile::profile_path());

  eng::App app;
  add_platform(app, options, platform);
  app.init_state<AppState>(AppState::Menu);
  // From here on the options, arena, graph, grid and run are moved from, so code that needs them
  // belongs above this call.
  insert_game_resources(app, std::move(options), std::move(arena), std::move(nav), std::move(grid),
                        std::move(run));
  register_game_systems(app);
  return app;
}

void run_app(LaunchOptions options) {
  eng::App app = build_app(std::move(options), Platform::Windowed);
  app.run();
}

}  // namespace quillmere::app
