// Headless start-up: the assembled app has every resource at its start
// value, routes to the first screen and registers the table's systems.
#include "app/run_app.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "app/command_line.hpp"
#include "app/game_systems.hpp"
#include "arena/arena.hpp"
#include "armory/armory_state.hpp"
#include "bots/bot_skill.hpp"
#include "bots/nav_graph.hpp"
#include "bots/squads.hpp"
#include "eng/app/state.hpp"
#include "eng/core/log.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/query.hpp"
#include "eng/ui/font.hpp"
#include "input/input_device.hpp"
#include "paint/paint_grid.hpp"
#include "profile/profile.hpp"
#include "profile/profile_storage.hpp"
#include "render/main_camera.hpp"
#include "render/paint_material.hpp"
#include "render/scene_assets.hpp"
#include "shared/app_state.hpp"
#include "shared/camera_fx.hpp"
#include "shared/event_bus.hpp"
#include "shared/game_rng.hpp"
#include "shared/lobby.hpp"
#include "shared/match_setup.hpp"
#include "shared/room_setup.hpp"
#include "shared/touch_controls.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"

namespace quillmere::app {
namespace {

// No APPDATA: the profile is neither read nor written by these tests.
class StartUp : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so the variable must be cleared before a test
  // builds its app and put back afterwards. With no profile location, a run starts from the
  // default profile and has no path to save to.
  void SetUp() override {
    // The text is copied into a string because the pointer from getenv may no longer be valid
    // after the variable is removed.
    if (const char* old = std::getenv("APPDATA")) saved_ = old;
    ::unsetenv("APPDATA");
  }
  // A variable that was not set before the test stays unset.
  void TearDown() override {
    if (saved_) ::setenv("APPDATA", saved_->c_str(), 1);
  }
  // Tests give options as command-line text, so these runs also pass through the real parser; its
  // messages are dropped.
  static LaunchOptions with(std::vector<std::string> args) {
    std::ostringstream ignored;
    return parse_launch_options(args, ignored);
  }
  // Each call builds its own app, so one routing case cannot affect the next. Two frames are run
  // so that the state chosen at start-up is in force when it is read.
  static AppState state_after_start(LaunchOptions options) {
    eng::App app = build_app(std::move(options), Platform::Headless);
    app.update();
    app.update();
    return app.world().resource<eng::State<AppState>>()->current;
  }
  std::optional<std::string> saved_;
};

// No frame is run here: the values are those build_app leaves behind, before any system has had a
// chance to change them.
TEST_F(StartUp, EveryStartResourceHoldsItsStartValue) {
  eng::App app = build_app(with({"--mode", "knockout", "--touch-ui"}), Platform::Headless);
  eng::World& w = app.world();
  EXPECT_EQ(w.resource<arena::Arena>()->boxes.size(), 166u);
  EXPECT_TRUE(w.has_resource<paint::PaintGrid>());
  EXPECT_EQ(*w.resource<profile::Profile>(), profile::default_profile());
  EXPECT_FALSE(w.resource<profile::ProfilePath>()->path);
  EXPECT_EQ(w.resource<RoomSetup>()->mode, 1);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces; the braced values further down need them too.
  EXPECT_EQ(w.resource<RoomSetup>()->code, (std::array<char32_t, 4>{U'P', U'L', U'A', U'Y'}));
  // The random state comes from the process id, so it differs between processes but can be worked
  // out again inside this one.
  EXPECT_EQ(w.resource<GameRng>()->state, static_cast<std::uint32_t>(::getpid()) ^ 0x2F6E2B1Du);
  EXPECT_EQ(w.resource<net::Lobby>()->my_vote, 0xFF);
  EXPECT_EQ(w.resource<armory::ArmoryState>()->requested_view, armory::NO_REQUESTED_VIEW);
  EXPECT_TRUE(w.resource<MatchSetup>()->slots.empty());
  EXPECT_EQ(w.resource<eng::State<AppState>>()->current, AppState::Menu);
  EXPECT_TRUE(w.resource<TouchControls>()->shown);  // from "--touch-ui"
  EXPECT_EQ(*w.resource<input::InputDevice>(), input::InputDevice::KeyboardMouse);
  EXPECT_FALSE(w.resource<bots::NavGraph>()->nodes.empty());
  // Both teams start at skill 1, which is Regular.
  EXPECT_EQ(*w.resource<bots::skill::BotSettings>(), (bots::skill::BotSettings{{1, 1}}));
  EXPECT_EQ(*w.resource<bots::Squads>(), bots::default_squads());
  EXPECT_EQ(*w.resource<bots::BotStats>(), bots::BotStats{});
  const vfx::CameraFx& fx = *w.resource<vfx::CameraFx>();
  EXPECT_EQ(fx.shake + fx.kick + fx.dip, 0.0f);
}

TEST_F(StartUp, BotSkillFollowsTheOptionsDuringAMatch) {
  eng::App app =
      build_app(with({"--practice", "--bot-skill-enemy", "recruit"}), Platform::Headless);
  // Three frames take the app into the match, where the skills are brought in line with the
  // options. Only the enemy skill was given, so team 1 changes to 0 and team 0 keeps its 1.
  for (int i = 0; i < 3; ++i) app.update();
  ASSERT_EQ(app.world().resource<eng::State<AppState>>()->current, AppState::Match);
  // Team 0 at the profile's Regular, team 1 at Recruit.
  EXPECT_EQ(*app.world().resource<bots::skill::BotSettings>(), (bots::skill::BotSettings{{1, 0}}));
}

TEST_F(StartUp, TouchControlsStartHiddenWithoutTheOption) {
  eng::App app = build_app(with({}), Platform::Headless);
  EXPECT_FALSE(app.world().resource<TouchControls>()->shown);
}

// Each pair of options shows which one wins: the armory over practice, the options screen over a
// room, and practice over a room. A room decides only when none of these is asked for, and with no
// options at all the menu stays.
TEST_F(StartUp, RoutingTakesTheFirstRuleThatApplies) {
  EXPECT_EQ(state_after_start(with({})), AppState::Menu);
  EXPECT_EQ(state_after_start(with({"--practice", "--armory"})), AppState::Armory);
  EXPECT_EQ(state_after_start(with({"--room", "abcd", "--options"})), AppState::Options);
  EXPECT_EQ(state_after_start(with({"--room", "abcd", "--practice"})), AppState::Match);
  EXPECT_EQ(state_after_start(with({"--room", "abcd"})), AppState::Lobby);
}

// Entering the Armory in the first frame opens the requested view and uses the request up.
TEST_F(StartUp, ArmoryViewIsKeptForTheArmory) {
  eng::App app = build_app(with({"--armory-view", "upgrades"}), Platform::Headless);
  app.update();
  EXPECT_EQ(app.world().resource<armory::ArmoryState>()->view, armory::ArmoryView::Upgrades);
  // The request goes back to 255, the number for no request, so entering the armory again later
  // would not jump to the same view.
  EXPECT_EQ(app.world().resource<armory::ArmoryState>()->requested_view, 255);
  // View names are matched by exact case. "Upgrades" still leads to the armory, but it names no
  // view, so the armory opens on its loadouts.
  eng::App other = build_app(with({"--armory-view", "Upgrades"}), Platform::Headless);
  other.update();
  EXPECT_EQ(other.world().resource<armory::ArmoryState>()->view, armory::ArmoryView::Loadouts);
}

// One practice run checks the path from the options to the match: "harvest" arrives as mode 4, the
// duration becomes the match length, and the champions are already there after two frames.
TEST_F(StartUp, PracticeMatchStartsWithEightChampionsAndItsLength) {
  eng::App app =
      build_app(with({"--practice", "--mode", "harvest", "--duration", "60"}), Platform::Headless);
  app.update();
  app.update();
  const MatchSetup& setup = *app.world().resource<MatchSetup>();
  EXPECT_EQ(setup.mode, 4);
  EXPECT_EQ(setup.length, 60.0f);
  EXPECT_EQ((eng::Query<const sim::Champion&>(app.world(), {0, app.world().change_tick()}).count()),
            8u);
}

// The warning is given once, at start-up, and the match is played at the mode's length.
TEST_F(StartUp, PracticeWithAnEndlessDurationPlaysTheDefaultLengthAfterOneWarning) {
  // The sink keeps the last 64 messages in memory. It must be attached before build_app, because
  // the warning is given during start-up.
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
  // The pattern puts the level in front of the text and nothing else, so lines can be counted by
  // their first word and compared whole. Each formatted line ends with a line break, which the
  // expected text below includes.
  sink->set_pattern("%l %v");
  const auto log = eng::log::logger("quillmere");
  log->sinks().push_back(sink);
  eng::App app = build_app(with({"--practice", "--duration", "nan"}), Platform::Headless);
  for (int i = 0; i < 3; ++i) app.update();
  // This removes whichever sink was added last, so it relies on nothing else adding one to this
  // logger in the meantime.
  log->sinks().pop_back();
  // NaN must reach neither the setup nor the running clock; both hold the mode's 180 seconds.
  EXPECT_EQ(app.world().resource<MatchSetup>()->length, 180.0f);
  EXPECT_EQ(app.world().resource<sim::MatchClock>()->duration, 180.0f);
  const std::vector<std::string> lines = sink->last_formatted();
  // Every warning is counted, whatever its text, so a second and different one would fail the test
  // too.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("warning", 0) == 0; }),
            1);
  EXPECT_NE(
      std::find(lines.begin(), lines.end(),
                "warning --duration nan is not a finite number of seconds above 0: matches take "
                "their mode's default length\n"),
      lines.end());
}

// The whole registered match group plays a short practice match to its end.
TEST_F(StartUp, PracticeMatchPlaysToTheResults) {
  eng::App app = build_app(with({"--practice", "--duration", "5"}), Platform::Headless);
  // Each frame advances the game by a sixtieth of a second, whatever the speed of the machine, so
  // frames can be turned into game time.
  app.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
  int frames = 0;
  // The limit of 1200 frames is 20 seconds of game time and keeps the loop from running forever if
  // the match does not end.
  while (frames < 1200 &&
         app.world().resource<eng::State<AppState>>()->current != AppState::Results) {
    app.update();
    ++frames;
  }
  EXPECT_EQ(app.world().resource<eng::State<AppState>>()->current, AppState::Results);
  // The countdown and play take 8 seconds, or 480 frames. More than 600 frames means that the
  // results come later than 10 seconds in, so the match must be held for over 2 seconds after its
  // end.
  EXPECT_GT(frames, 600);  // 3 s countdown, 5 s of play, the finish hold
}

TEST_F(StartUp, AutoExitEndsTheRunAtTheMatchEnd) {
  eng::App app =
      build_app(with({"--practice", "--duration", "2", "--auto-exit"}), Platform::Headless);
  app.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
  // The exit code is empty while the app runs, and the loop stops as soon as it is set. If 1200
  // frames pass without one, the comparison with 0 fails, because an empty optional equals no
  // number.
  for (int i = 0; i < 1200 && !app.exit_code(); ++i) app.update();
  EXPECT_EQ(app.exit_code(), 0);
}

// Within one frame the room option leads to the lobby and the local player's entry is filled in:
// level 1 from the default profile, and "outposts" as mode 2.
TEST_F(StartUp, RoomOptionFillsTheLobbyEntry) {
  eng::App app = build_app(with({"--room", "abcd", "--mode", "outposts"}), Platform::Headless);
  app.update();
  const net::Lobby& lobby = *app.world().resource<net::Lobby>();
  ASSERT_TRUE(lobby.local_entry);
  EXPECT_EQ(lobby.level, 1u);
  EXPECT_EQ(lobby.chosen_mode, 2);
}

TEST_F(StartUp, DefaultFontIsTheEmbeddedOne) {
  eng::App app = build_app(with({}), Platform::Headless);
  // The font is installed by a start-up system, so a frame has to run before it can be found. A
  // default-made FontId refers to it.
  app.update();
  EXPECT_TRUE(app.world().resource_mut<eng::FontStore>()->has_font(eng::FontId{}));
}

// The systems are looked up by their full names, so renaming one or moving it to another namespace
// means changing this test as well. It first checks that systems are in their schedules, then how
// they are ordered within a frame.
TEST_F(StartUp, RegistrationTableInItsGroups) {
  eng::App app = build_app(with({}), Platform::Headless);
  app.update();
  // The frame run above comes first so that the schedules are in their final order when they are
  // read.
  const auto names = [&](const eng::ScheduleLabel& label) { return app.schedule(label).order(); };
  const auto has = [](const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  EXPECT_TRUE(has(names(eng::Startup), "quillmere::app::install_default_font"));
  EXPECT_TRUE(has(names(eng::Startup), "quillmere::app::apply_launch_options"));
  EXPECT_TRUE(has(names(eng::Startup), "quillmere::render::setup_arena_world"));
  EXPECT_TRUE(has(names(eng::Startup), "quillmere::audio::start_audio"));
  EXPECT_TRUE(has(names(eng::OnEnter(AppState::Match)), "quillmere::sim::start_match"));
  const auto update = names(eng::Update);
  for (const char* name :
       {"quillmere::app::take_scheduled_screenshots", "quillmere::profile::save_profile_on_change",
        "quillmere::sim::tick_match_clock", "quillmere::weapons::tick_hit_marker",
        "quillmere::input::update_cursor_grab", "quillmere::input::detect_input_device",
        "quillmere::weapons::fire_weapons", "quillmere::events::apply_sim_events",
        "quillmere::modes::finish_match", "quillmere::render::upload_paint_coverage",
        "quillmere::render::attach_projectile_looks"}) {
    EXPECT_TRUE(has(update, name)) << name;
  }
  // The in-match group keeps its registration order.
  const auto at = [&](std::string_view name) {
    // All positions point into the same list, so a smaller one means that the system runs earlier
    // in the frame.
    return std::find(update.begin(), update.end(), name);
  };
  EXPECT_LT(at("quillmere::sim::tick_match_clock"), at("quillmere::sim::move_champion"));
  EXPECT_LT(at("quillmere::sim::move_champion"), at("quillmere::weapons::fire_weapons"));
  EXPECT_LT(at("quillmere::weapons::fire_weapons"), at("quillmere::events::apply_sim_events"));
  EXPECT_LT(at("quillmere::events::apply_sim_events"), at("quillmere::modes::finish_match"));
  // Looks are given after everything that spawns match objects this frame.
  EXPECT_LT(at("quillmere::events::apply_sim_events"),
            at("quillmere::render::attach_barrier_looks"));
  // Sound comes last: the local cues, then the frame's requests are played.
  EXPECT_LT(at("quillmere::modes::finish_match"), at("quillmere::audio::play_local_cues"));
  // The bots react to what they hear before the sounds of the frame are played.
  EXPECT_LT(at("quillmere::bots::read_stimuli"), at("quillmere::audio::play_local_cues"));
  EXPECT_LT(at("quillmere::audio::play_local_cues"), at("quillmere::audio::play_sound_cues"));
  // Nothing may be placed after this system: a sound asked for behind it would miss this frame's
  // playback.
  EXPECT_EQ(update.back(), "quillmere::audio::play_sound_cues");
  EXPECT_TRUE(has(names(eng::OnEnter(AppState::Match)), "quillmere::spawns::reset_spawn_memory"));
  EXPECT_TRUE(has(names(eng::OnEnter(AppState::Match)), "quillmere::bots::reset_squads"));
  // The bots' skill follows the options after local input and before the simulation.
  EXPECT_LT(at("quillmere::input::read_player_input"),
            at("quillmere::bots::skill::sync_bot_skill"));
  EXPECT_LT(at("quillmere::bots::skill::sync_bot_skill"),
            at("quillmere::abilities::activate_specials"));
  // The effects follow every system that requests them, the champion models' splashes included,
  // the emitters first; the camera offsets decay before a landing's dip is written.
  EXPECT_LT(at("quillmere::modes::update_zone_status"), at("quillmere::vfx::emit_muzzle_sprays"));
  EXPECT_LT(at("quillmere::models::advance_champion_rigs"),
            at("quillmere::vfx::emit_muzzle_sprays"));
  EXPECT_LT(at("quillmere::vfx::emit_swim_wakes"), at("quillmere::vfx::spawn_queued_effects"));
  EXPECT_LT(at("quillmere::vfx::spawn_queued_effects"), at("quillmere::vfx::update_droplets"));
  EXPECT_LT(at("quillmere::vfx::decay_camera_fx"), at("quillmere::models::advance_champion_rigs"));
  // The camera is placed before transforms are propagated, so it draws where it was put.
  const auto post = names(eng::PostUpdate);
  const auto camera = std::find(post.begin(), post.end(), "quillmere::render::update_main_camera");
  EXPECT_LT(camera, std::find(post.begin(), post.end(), "eng::propagate_transforms"));
  // A name that is not found gives the end of the list, and the camera would count as earlier than
  // that. This line makes sure that the comparison above was made against a real system.
  EXPECT_LT(std::find(post.begin(), post.end(), "eng::propagate_transforms"), post.end());
}

// The sets' order is the table's own: the registration functions called in reverse give every
// schedule the game's order, the entry to Match and the messages' aging included.
TEST_F(StartUp, SetOrderDoesNotFollowTheOrderOfRegistration) {
  // The second app is put together by hand with the steps that come before registration, so that
  // the order of the registration calls is what differs between the two.
  eng::App game = build_app(with({}), Platform::Headless);
  eng::App reversed;
  add_platform(reversed, with({}), Platform::Headless);
  reversed.init_state<AppState>(AppState::Menu);
  arena::Arena arena = arena::build_arena_boxes();
  // The grid is worked out from the arena first, because the next call moves both of them away.
  paint::PaintGrid grid = paint::paint_grid_new(arena);
  insert_game_resources(reversed, with({}), std::move(arena), std::move(grid),
                        RunProfile{profile::Profile{}, {}});
  using Register = void (*)(eng::App&);
  // A new registration function that adds to one of the compared schedules has to be listed here
  // too, or the two orders no longer match.
  const Register table[] = {
      register_startup_systems,     register_screen_entry_systems, register_match_entry_systems,
      register_model_entry_systems, register_frame_systems,        register_net_systems,
      register_clock_systems,       register_input_systems,        register_bot_systems,
      register_simulate_systems,    register_apply_events_systems, register_score_systems,
      register_sync_systems,        register_reader_systems,       register_present_systems,
      register_model_systems,       register_effect_systems,       register_screen_systems,
      register_sound_systems,       register_post_update_systems,  register_hud_systems,
  };
  // Walking the table backwards registers the sound, post-update and HUD systems before the frame
  // and input systems they are compared with. An order that came only from the sequence of calls
  // would be reversed here and fail.
  for (auto it = std::rbegin(table); it != std::rend(table); ++it) (*it)(reversed);
  for (const eng::ScheduleLabel& label :
       {eng::First, eng::Update, eng::PostUpdate, eng::OnEnter(AppState::Match)}) {
    // No frame has run in either app, so the schedules are built here before their order is read.
    // A result that tests true means the build failed.
    ASSERT_FALSE(game.schedule(label).build());
    ASSERT_FALSE(reversed.schedule(label).build());
    EXPECT_EQ(reversed.schedule(label).order(), game.schedule(label).order())
        << game.schedule(label).name();
  }
}

TEST_F(StartUp, TheArenaWorldIsBuiltInEveryRunAndItsPaintFollowsTheGrid) {
  eng::App app = build_app(with({"--practice"}), Platform::Headless);
  app.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
  app.update();
  eng::World& w = app.world();
  ASSERT_TRUE(w.has_resource<render::PaintCoverage>());
  EXPECT_TRUE(w.has_resource<render::SceneAssets>());
  // Exactly one main camera must exist: none would leave nothing to draw from, and a second would
  // be left over from a repeated setup.
  EXPECT_EQ((eng::Query<const render::MainCamera&>(w, {0, w.change_tick()}).count()), 1u);
  // Splats of both teams, as a peer's events bring them.
  app.update();
  // The splats go onto the event bus and not straight into the grid, so the test covers the whole
  // way from an event through the grid to the image.
  auto& bus = *w.resource_mut<net::EventBus>();
  for (std::uint8_t team = 0; team < 2; ++team) {
    paint::PaintSplat splat;
    // The teams paint at opposite sides, x -1800 and 1800 with a radius of 200, so neither covers
    // the other and both must leave cells behind.
    splat.x = team == 0 ? -1800 : 1800;
    splat.z = 600;
    splat.radius = 200;
    splat.team = team;
    splat.stamp = 1000u + team;
    bus.local.push_back(splat);
  }
  // These frames give the events time to be applied to the grid and the changed cells time to be
  // uploaded.
  for (int i = 0; i < 4; ++i) app.update();
  // The upload is the grid's one consumer: it took the whole list into the coverage image.
  const auto& grid = *w.resource<paint::PaintGrid>();
  EXPECT_TRUE(grid.changed.empty());
  const eng::Image& coverage =
      *w.resource<eng::Assets<eng::Image>>()->get(w.resource<render::PaintCoverage>()->image);
  std::array<std::size_t, 2> painted{};
  std::size_t mismatched = 0;
  for (std::size_t i = 0; i < grid.cells.size(); ++i) {
    // A cell holds 0 for no paint, 1 for team 0 and 2 for team 1, and the image has four bytes for
    // each cell. The first byte is 255 for team 0 and the second for team 1, so cell 5 painted by
    // team 1 has 0 at byte 20 and 255 at byte 21. Mismatches are counted so that a fault gives one
    // failure and not one for every cell.
    if (coverage.data[4 * i] != (grid.cells[i] == 1 ? 255 : 0) ||
        coverage.data[4 * i + 1] != (grid.cells[i] == 2 ? 255 : 0))
      ++mismatched;
    // Subtracting 1 turns the cell's value into the team's index; unpainted cells are left out
    // because 0 has no team.
    if (grid.cells[i] != 0) ++painted[grid.cells[i] - 1];
  }
  EXPECT_EQ(mismatched, 0u);
  // Without these two checks a blank grid and a blank image would agree and the test would pass
  // with nothing painted.
  EXPECT_GT(painted[0], 0u);
  EXPECT_GT(painted[1], 0u);
}

// The app stays in the menu for ten frames. If the match clock's system were not tied to the match
// state, some time would have been counted by then.
TEST_F(StartUp, InMatchSystemsWaitForTheMatch) {
  eng::App app = build_app(with({}), Platform::Headless);
  for (int i = 0; i < 10; ++i) app.update();
  EXPECT_EQ(app.world().resource<sim::MatchClock>()->elapsed, 0.0f);
}

}  // namespace
}  // namespace quillmere::app
