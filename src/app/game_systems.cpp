// Registration table. Each set's systems run in the order listed (the executor keeps the order
// of registration), so a seeded match replays; the sets run in the order order_game_sets gives
// them, whatever order their registration functions are called in.
#include "app/game_systems.hpp"

#include "abilities/device_behaviour.hpp"
#include "abilities/intel.hpp"
#include "abilities/specials.hpp"
#include "app/default_font.hpp"
#include "app/routing.hpp"
#include "app/screenshots.hpp"
#include "armory_screen/armory_screen.hpp"
#include "audio/cue_playback.hpp"
#include "audio/local_cues.hpp"
#include "audio/sfx_library.hpp"
#include "bots/bot_skill.hpp"
#include "bots/bot_tick.hpp"
#include "bots/squads.hpp"
#include "bots/stimuli_systems.hpp"
#include "callouts/ping_hud.hpp"
#include "callouts/ping_systems.hpp"
#include "deathcam/deathcam_hud.hpp"
#include "deathcam/deathcam_loadout.hpp"
#include "deathcam/held_spot.hpp"
#include "deathcam/recap_systems.hpp"
#include "devices/barrier.hpp"
#include "eng/anim/animation.hpp"
#include "eng/app/state.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/ui/ui_plugin.hpp"
#include "events/applied_events.hpp"
#include "events/event_consumer.hpp"
#include "events/unsent_events.hpp"
#include "input/input_device.hpp"
#include "input/player_input.hpp"
#include "map/ambient_animation_systems.hpp"
#include "map/map_dressing.hpp"
#include "minimap/map_view_systems.hpp"
#include "minimap/minimap_hud.hpp"
#include "minimap/minimap_image.hpp"
#include "models/champion_animation.hpp"
#include "models/champion_assets.hpp"
#include "models/champion_visuals.hpp"
#include "models/menu_hero.hpp"
#include "models/podium.hpp"
#include "models/rig_posing.hpp"
#include "modes/match_end.hpp"
#include "modes/mode_start.hpp"
#include "modes/zone_status.hpp"
#include "net/lobby_systems.hpp"
#include "net/match_sync_systems.hpp"
#include "net/room_poll.hpp"
#include "net/room_socket.hpp"
#include "profile/profile_storage_systems.hpp"
#include "render/camera_views.hpp"
#include "render/object_looks.hpp"
#include "render/objective_visuals.hpp"
#include "render/paint_material.hpp"
#include "render/view_blockers.hpp"
#include "render/world_setup.hpp"
#include "shared/app_state.hpp"
#include "shared/banner_request.hpp"
#include "shared/room_request.hpp"
#include "sim/match_clock.hpp"
#include "sim/match_start.hpp"
#include "sim/movement.hpp"
#include "spawns/respawn.hpp"
#include "spawns/spawn_memory.hpp"
#include "stadium/crowd_systems.hpp"
#include "stadium/jumbotron_systems.hpp"
#include "ui/hud_layout.hpp"
#include "ui/hud_refresh.hpp"
#include "ui/hud_status.hpp"
#include "ui/kill_feed_systems.hpp"
#include "ui/main_menu.hpp"
#include "ui/menu_actions.hpp"
#include "ui/menu_navigation.hpp"
#include "ui/mode_hud.hpp"
#include "ui/options_list.hpp"
#include "ui/options_screen.hpp"
#include "ui/pause_systems.hpp"
#include "ui/results_screen.hpp"
#include "ui/room_screen.hpp"
#include "ui/touch_overlay.hpp"
#include "ui/ui_scale.hpp"
#include "vfx/camera_fx_decay.hpp"
#include "vfx/effect_systems.hpp"
#include "weapons/beam.hpp"
#include "weapons/firing.hpp"
#include "weapons/hit_marker.hpp"
#include "weapons/projectile_flight.hpp"

namespace quillmere::app {

using eng::system;

// Every message type needs its line here before a frame runs. The consumer in APPLY_EVENTS comes
// ahead of READERS, so what it publishes is taken up in the same frame: a ping pressed in INPUT is
// applied in APPLY_EVENTS, read in READERS and has its marker placed in HUD, all within one frame.
void add_game_messages(eng::App& app) {
  app.add_message<events::HitApplied>();
  app.add_message<events::KnockoutApplied>();
  app.add_message<events::PingApplied>();
  app.add_message<events::CrowdExcitement>();
  app.add_message<events::RecapEntry>();
  // Banners are asked for at different points of the frame, the controller notice in FRAME and the
  // zone notices in SCORE. Both points lie before READERS, so either kind is picked up in the
  // frame that asked for it.
  app.add_message<ui::BannerRequest>();
  // This one crosses a frame boundary. The menus ask in SCREENS, after NET has already run, so
  // handle_room_requests sees the request in the next frame's NET.
  app.add_message<net::RoomRequest>();
}

// A set gets its place only by being named in one of these lists, so a new set has to be added
// here as well as declared. Two sets left unordered would fall back on the order their systems
// were registered in.
void order_game_sets(eng::App& app) {
  // The mode state comes first because the objective visuals, the mode HUD and the minimap HUD are
  // built from it. The resets sit before the HUD sets, so no HUD is spawned over the last match's
  // values.
  app.order_sets(eng::OnEnter(AppState::Match),
                 {sets::ENTER_MODE, sets::ENTER_PREPARE, sets::ENTER_START, sets::ENTER_RESET,
                  sets::ENTER_HUD, sets::ENTER_MODELS});
  // One match frame runs down this list: INPUT and BOTS write the champions' intents, SIMULATE
  // acts on them, APPLY_EVENTS settles the resulting events, SCORE judges the outcome and SYNC
  // sends it. The sets after that only have to show or sound a finished frame. Moving SIMULATE
  // above INPUT, for example, would make each key press act one frame late.
  app.order_sets(eng::Update,
                 {sets::FRAME, sets::NET, sets::CLOCK, sets::INPUT, sets::BOTS, sets::SIMULATE,
                  sets::APPLY_EVENTS, sets::SCORE, sets::SYNC, sets::READERS, sets::PRESENT,
                  sets::MODELS, sets::EFFECTS, sets::SCREENS, sets::SOUND});
  // This orders the three sets against one another only. Their places around the engine's
  // animation, transform and layout steps are given by the before and after calls on the systems
  // themselves, so a system added to one of these sets must bring its own.
  app.order_sets(eng::PostUpdate, {sets::POSE, sets::POST_UPDATE, sets::HUD});
}

// The two calls do not depend on each other. They stay apart from register_game_systems so that a
// runner which registers just some of the sets still gets all message types and the full set
// order.
void prepare_game_schedules(eng::App& app) {
  add_game_messages(app);
  order_game_sets(app);
}

void register_startup_systems(eng::App& app) {
  // The list order counts here, as no set divides it. The font goes first, so text made by a later
  // start-up system already has its default. The launch options go last, when the world, the
  // champion assets, the audio and the minimap image have had their turn.
  app.add_systems(eng::Startup, {
                                    system<install_default_font>(),
                                    system<render::setup_arena_world>(),
                                    system<map::build_map_dressing>(),
                                    system<models::load_champion_assets>(),
                                    system<audio::start_audio>(),
                                    system<minimap::build_minimap_image>(),
                                    system<stadium::build_crowd>(),
                                    system<stadium::build_jumbotrons>(),
                                    system<apply_launch_options>(),
                                });
}

// These systems belong to no set. Each state has one system here, so there is nothing to order
// among them, but Results also gets the podium from register_model_entry_systems. Between those
// two the order of registration decides: the results screen first, then the podium, as
// register_game_systems calls the functions.
void register_screen_entry_systems(eng::App& app) {
  app.add_systems(eng::OnEnter(AppState::Menu), {system<ui::spawn_main_menu>()});
  app.add_systems(eng::OnEnter(AppState::Lobby), {system<ui::spawn_room_screen>()});
  app.add_systems(eng::OnEnter(AppState::Armory), {system<armory_screen::enter_armory>()});
  app.add_systems(eng::OnEnter(AppState::Options), {system<ui::spawn_options_screen>()});
  app.add_systems(eng::OnEnter(AppState::Results), {system<ui::spawn_results_screen>()});
}

// This table registers nothing for leaving a state, so whatever a match left behind in these
// resources is put right on the next entry. A new per-match resource therefore needs its reset in
// one of the blocks below.
void register_match_entry_systems(eng::App& app) {
  // The explicit after repeats what the list order already gives. It marks a real dependency, the
  // visuals being made from the mode state, and keeps it if the list is rearranged.
  app.add_systems(eng::OnEnter(AppState::Match),
                  {
                      system<modes::start_mode>(),
                      system<render::spawn_objective_visuals>().after<modes::start_mode>(),
                  })
      .in_set(sets::ENTER_MODE);
  // These two resets must come before start_match. Run after it, they would throw away whatever
  // the new match had already put into the squads or the spawn memory.
  app.add_systems(eng::OnEnter(AppState::Match),
                  {
                      system<bots::reset_squads>(),
                      system<spawns::reset_spawn_memory>(),
                  })
      .in_set(sets::ENTER_PREPARE);
  // The brains are for the bots of the match that start_match sets up, so they cannot go in
  // earlier. The after keeps that true however the list is sorted.
  app.add_systems(eng::OnEnter(AppState::Match),
                  {
                      system<sim::start_match>(),
                      system<bots::insert_bot_brains>().after<sim::start_match>(),
                  })
      .in_set(sets::ENTER_START);
  // Each system clears its own module's state and waits for none of the others, so their order
  // among themselves carries no meaning. What matters is that the whole block precedes ENTER_HUD.
  app.add_systems(eng::OnEnter(AppState::Match),
                  {
                      system<abilities::reset_intel>(),
                      system<ui::reset_kill_feed>(),
                      system<ui::reset_paused>(),
                      system<callouts::reset_pings>(),
                      system<deathcam::reset_death_recap>(),
                      system<minimap::reset_map_view>(),
                  })
      .in_set(sets::ENTER_RESET);
  app.add_systems(eng::OnEnter(AppState::Match),
                  {
                      system<ui::spawn_hud>(),
                      system<deathcam::spawn_deathcam_hud>(),
                      system<callouts::spawn_callout_hud>(),
                      system<ui::spawn_mode_hud>(),
                      system<minimap::spawn_minimap_hud>(),
                  })
      .in_set(sets::ENTER_HUD);
}

// The set is filled by four separate blocks, which run from top to bottom. Only the last has a
// condition: it runs while no RoomSocket exists. As FRAME opens the update, events queued later in
// a frame stay in the outgoing lists until the next frame begins.
void register_frame_systems(eng::App& app) {
  app.add_systems(eng::Update,
                  {
                      system<input::update_cursor_grab>(),
                      system<take_scheduled_screenshots>(),
                  })
      .in_set(sets::FRAME);
  // Detection goes ahead of everything that reads input, so the input systems and the touch HUD
  // further down the frame work with the device in use now. The disconnect report follows it and
  // still precedes READERS, which shows its banner.
  app.add_systems(eng::Update,
                  {
                      system<input::detect_input_device>(),
                      system<input::report_controller_disconnect>(),
                  })
      .in_set(sets::FRAME);
  app.add_systems(eng::Update,
                  {
                      system<profile::save_profile_on_change>(),
                  })
      .in_set(sets::FRAME);
  // Outside a room nothing sends the outgoing lists.
  app.add_systems(eng::Update,
                  {
                      system<events::discard_unsent_events>(),
                  })
      .in_set(sets::FRAME)
      .run_if(!eng::resource_exists<net::RoomSocket>());
}

// The request handler stands in a block of its own because it must run without a socket: a join is
// what creates one. Under the RoomSocket condition of the second block, no room could ever be
// opened.
void register_net_systems(eng::App& app) {
  // Last frame's join, leave and start presses of the menus, before the poll, so a socket
  // opened here is polled in this frame.
  app.add_systems(eng::Update,
                  {
                      system<net::handle_room_requests>(),
                  })
      .in_set(sets::NET);
  // The poll leads, so the lobby timer and the automatic start judge by what has just arrived.
  // auto_start_match needs both conditions, the socket from the whole block and Lobby from its own
  // run_if; with a socket open during a match, the first two still run and it does not.
  app.add_systems(eng::Update,
                  {
                      system<net::poll_net_socket>(),
                      system<net::run_lobby_timer>(),
                      system<net::auto_start_match>().run_if(eng::in_state(AppState::Lobby)),
                  })
      .in_set(sets::NET)
      .run_if(eng::resource_exists<net::RoomSocket>());
}

void register_clock_systems(eng::App& app) {
  // The clock ticks once, before the sets that play the match, so input, bots, simulation and
  // scoring all see the same time and phase within a frame.
  app.add_systems(eng::Update,
                  {
                      system<sim::tick_match_clock>(),
                  })
      .in_set(sets::CLOCK)
      .run_if(eng::in_state(AppState::Match));
}

void register_input_systems(eng::App& app) {
  // The pause toggle comes first, so the readers below it already know whether the match is paused
  // and the press that pauses does not count as play as well. The ping press is handled ahead of
  // APPLY_EVENTS, which lets it take effect in this frame.
  app.add_systems(eng::Update,
                  {
                      system<ui::toggle_pause_menu>(),
                      system<input::read_player_input>(),
                      system<input::toggle_big_map>(),
                      system<callouts::handle_ping_input>(),
                      system<bots::cool_bot_pings>(),
                  })
      .in_set(sets::INPUT)
      .run_if(eng::in_state(AppState::Match));
}

void register_bot_systems(eng::App& app) {
  // Each step feeds the next: skill level, team knowledge, squad plans, then the single bot's
  // tick. The inboxes must be emptied after tick_bots, or it would find nothing in them.
  // read_stimuli runs in READERS, later in the frame, so what it gathers is first acted on in the
  // next frame's tick.
  app.add_systems(eng::Update,
                  {
                      system<bots::skill::sync_bot_skill>(),
                      system<bots::hold_bots_still>(),
                      system<bots::update_team_knowledge>(),
                      system<bots::plan_bot_squads>(),
                      system<bots::tick_bots>(),
                      system<bots::empty_bot_inboxes>(),
                  })
      .in_set(sets::BOTS)
      .run_if(eng::in_state(AppState::Match));
}

void register_simulate_systems(eng::App& app) {
  // The order shapes the rules of play as well as the replay. A champion whose countdown ends in
  // this frame is respawned at once and can use abilities and weapons further down the list, but
  // move_champion has already passed, so it takes its first step next frame. Swapping any two
  // lines can change how a seeded match plays out.
  app.add_systems(eng::Update,
                  {
                      system<abilities::activate_specials>(),
                      system<sim::move_champion>(),
                      system<spawns::tick_spawn_memory>(),
                      system<spawns::count_down_respawns>(),
                      system<spawns::respawn_champion>(),
                      system<abilities::update_abilities>(),
                      system<weapons::fire_weapons>(),
                      system<weapons::move_projectiles>(),
                      system<abilities::run_devices>(),
                      system<devices::update_barriers>(),
                      system<sim::paint_under_feet>(),
                      system<weapons::fade_beams>(),
                      system<weapons::tick_hit_marker>(),
                  })
      .in_set(sets::SIMULATE)
      .run_if(eng::in_state(AppState::Match));
}

void register_apply_events_systems(eng::App& app) {
  // All match events go through this one system, both those of this frame's simulation and those
  // the room poll received earlier in the frame. With a single point of change, SCORE and SYNC can
  // rely on nothing being applied behind them.
  app.add_systems(eng::Update,
                  {
                      system<events::apply_sim_events>(),
                  })
      .in_set(sets::APPLY_EVENTS)
      .run_if(eng::in_state(AppState::Match));
}

void register_score_systems(eng::App& app) {
  // Zone scoring has to precede close_finished_match, so points won in this frame count toward the
  // ending. The close, its log lines and the finish then follow in that order. spawn_core_visuals
  // stands before animate_objectives, so a core that has just appeared is animated in its first
  // frame. The minimap paint is refreshed here because SIMULATE has finished painting.
  app.add_systems(eng::Update,
                  {
                      system<deathcam::track_held_spot>(),
                      system<minimap::refresh_minimap_paint>(),
                      system<deathcam::deathcam_loadout_input>(),
                      system<modes::update_zone_status>(),
                      system<render::spawn_core_visuals>(),
                      system<render::animate_objectives>(),
                      system<modes::close_finished_match>(),
                      system<modes::log_match_close>(),
                      system<modes::finish_match>(),
                  })
      .in_set(sets::SCORE)
      .run_if(eng::in_state(AppState::Match));
}

void register_sync_systems(eng::App& app) {
  // Smoothing asks only for Match, not for a socket, and so cannot share a block with the sending
  // below.
  app.add_systems(eng::Update,
                  {
                      system<net::smooth_remote_champion>(),
                  })
      .in_set(sets::SYNC)
      .run_if(eng::in_state(AppState::Match));
  // Both conditions must hold: without Match there is nothing to stream, and without a RoomSocket
  // nowhere to send it. Practice matches therefore skip this system.
  app.add_systems(eng::Update,
                  {
                      system<net::send_match_sync>(),
                  })
      .in_set(sets::SYNC)
      .run_if(eng::in_state(AppState::Match) && eng::resource_exists<net::RoomSocket>());
}

void register_effect_systems(eng::App& app) {
  // The emitters only ask for effects, so they must stand before spawn_queued_effects; placed
  // after it, their sprays and wakes would wait for the next frame. Droplets and flashes are moved
  // and aged last.
  app.add_systems(eng::Update,
                  {
                      system<vfx::emit_muzzle_sprays>(),
                      system<vfx::emit_swim_wakes>(),
                      system<vfx::spawn_queued_effects>(),
                      system<vfx::update_droplets>(),
                      system<vfx::update_flashes>(),
                  })
      .in_set(sets::EFFECTS)
      .run_if(eng::in_state(AppState::Match));
}

void register_reader_systems(eng::App& app) {
  // There is no state condition, so messages are still read when the state is no longer Match.
  // Placing the readers between APPLY_EVENTS and PRESENT means that a knockout, say, reaches the
  // crowd's mood before animate_crowd draws on it.
  app.add_systems(eng::Update,
                  {
                      system<ui::read_match_notices>(),
                      system<callouts::read_applied_pings>(),
                      system<deathcam::read_applied_damage>(),
                      system<stadium::read_crowd_excitement>(),
                      system<bots::read_stimuli>(),
                  })
      .in_set(sets::READERS);
}

void register_present_systems(eng::App& app) {
  app.add_systems(eng::Update,
                  {
                      system<render::upload_paint_coverage>(),
                      system<map::animate_lift_rings>(),
                      system<map::animate_embers_and_steam>(),
                      system<render::mark_prop_sight_blockers>(),
                      system<stadium::animate_crowd>(),
                      system<stadium::refresh_jumbotron>(),
                  })
      .in_set(sets::PRESENT);
  // Match objects are spawned without their looks, which are attached here, after SIMULATE and
  // SCORE have done their spawning. That keeps the simulation free of rendering, and a headless
  // runner can leave this function out.
  app.add_systems(eng::Update,
                  {
                      system<render::attach_projectile_looks>(),
                      system<render::attach_beam_looks>(),
                      system<render::attach_device_looks>(),
                      system<render::attach_barrier_looks>(),
                      system<render::attach_core_looks>(),
                      system<vfx::decay_camera_fx>(),
                  })
      .in_set(sets::PRESENT)
      .run_if(eng::in_state(AppState::Match));
}

void register_model_entry_systems(eng::App& app) {
  // Models are attached to champions that start_match has already set up, hence the last entry
  // set. The order comes from order_game_sets, not from this function being called after
  // register_match_entry_systems.
  app.add_systems(eng::OnEnter(AppState::Match), {system<models::attach_match_champion_visuals>()})
      .in_set(sets::ENTER_MODELS);
  app.add_systems(eng::OnEnter(AppState::Results), {system<models::spawn_podium>()});
}

void register_model_systems(eng::App& app) {
  // Clip files may finish loading in any state, so the linking cannot be tied to Match. It also
  // runs ahead of play_champion_clips, so a clip linked in this frame can be played in it.
  app.add_systems(eng::Update,
                  {
                      system<models::link_champion_clips>(),
                      system<models::update_menu_hero>(),
                  })
      .in_set(sets::MODELS);
  // The models are placed before their rigs are advanced and posed, so the later steps work from
  // this frame's position and facing. The bones themselves are adjusted after the animation step,
  // in the POSE blocks below.
  app.add_systems(eng::Update,
                  {
                      system<models::place_match_champions>(),
                      system<models::advance_champion_rigs>(),
                      system<models::hide_downed_champions>(),
                      system<models::pose_champion_models>(),
                      system<models::play_champion_clips>(),
                      system<models::show_effect_orbs>(),
                      system<models::shape_dive_blobs>(),
                      system<models::refit_weapon_models>(),
                  })
      .in_set(sets::MODELS)
      .run_if(eng::in_state(AppState::Match));
  // Globals still hold last frame's pose here, which the weapon follow reads on purpose.
  app.add_systems(eng::PostUpdate,
                  {system<models::aim_champion_rigs>().run_if(eng::in_state(AppState::Match))})
      .in_set(sets::POSE)
      .after(eng::ANIMATION)
      .before(eng::TRANSFORM_PROPAGATE);
  // Separate from the spine bend because these two run in every state and the bend in Match alone.
  // They follow it so that the arm reaches from the bent spine. Both engine bounds are stated
  // again here, so they do not depend on aim_champion_rigs, which is skipped outside Match.
  app.add_systems(eng::PostUpdate,
                  {
                      system<models::follow_weapon_bones>(),
                      system<models::pose_champion_rigs>(),
                  })
      .in_set(sets::POSE)
      .after<models::aim_champion_rigs>()
      .after(eng::ANIMATION)
      .before(eng::TRANSFORM_PROPAGATE);
}

void register_screen_systems(eng::App& app) {
  // The only resource this table sets up itself. The menu systems below hand their results on
  // through it, so a runner that registers the screens needs no other step to have it.
  app.init_resource<ui::MenuFrame>();
  // The menu systems hand on through MenuFrame in this order: input, focus, the action, then
  // the letters the action may have stepped.
  app.add_systems(eng::Update,
                  {
                      system<ui::read_menu_input>(),
                      system<ui::step_menu_focus>(),
                      system<ui::follow_menu_pointer>(),
                      system<ui::choose_menu_button>(),
                      system<ui::paint_menu_buttons>(),
                      system<ui::type_room_code>(),
                      system<ui::take_back_action>(),
                      system<ui::click_menu>(),
                      // At most one of the actions acts.
                      system<ui::start_practice_match>(),
                      system<ui::resume_match>(),
                      system<ui::join_or_leave_room>(),
                      system<ui::open_menu_screen>(),
                      system<ui::change_profile_choice>(),
                      system<ui::change_room_choice>(),
                      system<ui::show_room_letters>(),
                      // The screens' refreshers.
                      system<ui::update_mode_label>(),
                      system<ui::update_mode_blurb>(),
                      system<ui::update_ui_scale>(),
                      system<ui::update_option_labels>(),
                      system<ui::update_loadout_label>(),
                  })
      .in_set(sets::SCREENS);
  // After the menu system, so a vote cast this frame shows in this frame and an Armory button
  // pressed this frame is handled in this frame.
  app.add_systems(
         eng::Update,
         {
             system<ui::update_lobby_status>().run_if(eng::in_state(AppState::Lobby)),
             system<ui::update_vote_labels>().run_if(eng::in_state(AppState::Results)),
             system<ui::update_vote_status>().run_if(eng::in_state(AppState::Results)),
             system<armory_screen::read_armory_keys>().run_if(eng::in_state(AppState::Armory)),
             system<armory_screen::preview_armory_focus>().run_if(eng::in_state(AppState::Armory)),
             system<armory_screen::act_on_armory>().run_if(eng::in_state(AppState::Armory)),
             system<armory_screen::rebuild_armory_tree>().run_if(eng::in_state(AppState::Armory)),
         })
      .in_set(sets::SCREENS);
}

void register_sound_systems(eng::App& app) {
  // The cues are pushed before play_sound_cues runs below. With the two blocks swapped, the local
  // player's own sounds would be heard one frame late.
  app.add_systems(eng::Update,
                  {
                      system<audio::play_local_cues>(),
                  })
      .in_set(sets::SOUND)
      .run_if(eng::in_state(AppState::Match));
  // Without a state condition, the queue is emptied in the menus and on the results screen too, so
  // requests cannot pile up there and sound all at once when a match begins.
  app.add_systems(eng::Update,
                  {
                      system<audio::play_sound_cues>(),
                  })
      .in_set(sets::SOUND);
}

void register_post_update_systems(eng::App& app) {
  // Each step needs the one before: blockers are found from where the camera now stands, and only
  // after fading is it known which are opaque again. With the fade ahead of the camera, props
  // would clear for last frame's view.
  app.add_systems(
         eng::PostUpdate,
         {
             system<render::update_main_camera>(),
             system<render::fade_sight_blockers>().after<render::update_main_camera>(),
             system<render::merge_opaque_sight_blockers>().after<render::fade_sight_blockers>(),
         })
      .in_set(sets::POST_UPDATE)
      .before(eng::TRANSFORM_PROPAGATE);
  // The zone the camera stands in, once the camera has moved.
  app.add_systems(eng::PostUpdate, {system<render::show_zone_edges_from_inside>()})
      .in_set(sets::POST_UPDATE)
      .run_if(eng::in_state(AppState::Match))
      .after<render::update_main_camera>()
      .before(eng::TRANSFORM_PROPAGATE);
  // Nothing ties this block to update_main_camera by name; it follows the camera only because it
  // is registered below it in the same set. Keep it there, or the zone markers would be placed
  // before the camera has moved. It must finish before layout for the new score and positions to
  // show in this frame.
  app.add_systems(eng::PostUpdate,
                  {
                      system<ui::show_mode_score>(),
                      system<ui::colour_zone_markers>(),
                      system<ui::place_zone_markers>(),
                      system<ui::colour_zone_pills>(),
                  })
      .in_set(sets::POST_UPDATE)
      .run_if(eng::in_state(AppState::Match))
      .before(eng::TRANSFORM_PROPAGATE)
      .before(eng::UI_LAYOUT);
}

void register_hud_systems(eng::App& app) {
  // HUD follows POST_UPDATE, so the enemy, ping and killer markers are placed after the camera has
  // moved. Within the list, step_deathcam_clock goes ahead of the recap systems that show its
  // time, and the kill feed ticks before its lines are updated. Later entries may use what earlier
  // ones left, so add new systems after those they read from.
  app.add_systems(eng::PostUpdate,
                  {
                      system<ui::update_hud_clock>(),
                      system<ui::update_team_fills>(),
                      system<ui::update_champion_bars>(),
                      system<ui::update_vignette>(),
                      system<ui::update_weapons_line>(),
                      system<ui::update_hit_feedback>(),
                      system<ui::update_damage_number>(),
                      system<ui::update_ink_warning>(),
                      system<ui::update_centre_text>(),
                      system<ui::tick_kill_feed>(),
                      system<ui::update_banner>(),
                      system<ui::update_feed_line>(),
                      system<ui::update_touch_layer>(),
                      system<ui::update_special_label>(),
                      system<ui::update_special_bar>(),
                      system<ui::update_blind_flash>(),
                      system<ui::update_scramble_warning>(),
                      system<ui::update_enemy_markers>(),
                      system<ui::update_touch_discs>(),
                      system<ui::update_touch_stick>(),
                      system<ui::update_touch_hints>(),
                      system<ui::update_touch_labels>(),
                      system<minimap::size_minimap_frame>(),
                      system<minimap::show_map_place_labels>(),
                      system<minimap::update_place_line>(),
                      system<minimap::update_map_dots>(),
                      system<minimap::update_map_nose>(),
                      system<minimap::update_map_zones>(),
                      system<minimap::update_map_cores>(),
                      system<minimap::update_map_pings>(),
                      system<deathcam::show_crosshair_while_up>(),
                      system<deathcam::step_deathcam_clock>(),
                      system<deathcam::show_recap_panel>(),
                      system<deathcam::update_recap_headline>(),
                      system<deathcam::update_recap_detail>(),
                      system<deathcam::update_recap_hint>(),
                      system<deathcam::update_recap_health>(),
                      system<deathcam::draw_killer_line>(),
                      system<deathcam::place_killer_marker>(),
                      system<callouts::place_ping_markers>(),
                      system<callouts::draw_ping_marks>(),
                      system<callouts::tint_ping_diamonds>(),
                      system<callouts::update_ping_labels>(),
                      system<callouts::update_callout_subtitles>(),
                  })
      .in_set(sets::HUD)
      .run_if(eng::in_state(AppState::Match))
      .before(eng::TRANSFORM_PROPAGATE)
      .before(eng::UI_LAYOUT);
  // Reads where this frame's layout put the recap panel.
  app.add_systems(eng::PostUpdate, {system<deathcam::cover_marks_under_recap>()})
      .in_set(sets::HUD)
      .run_if(eng::in_state(AppState::Match))
      .after(eng::UI_LAYOUT);
}

// This adds systems only; the message types and the order of the sets come from
// prepare_game_schedules, which must be called once as well. Thanks to the named sets, the calls
// below could mostly be rearranged freely. The exception is the pair that fills Results without a
// set, the screens and the podium, where the earlier call runs first.
void register_game_systems(eng::App& app) {
  register_startup_systems(app);
  register_screen_entry_systems(app);
  register_match_entry_systems(app);
  register_model_entry_systems(app);
  register_frame_systems(app);
  register_net_systems(app);
  register_clock_systems(app);
  register_input_systems(app);
  register_bot_systems(app);
  register_simulate_systems(app);
  register_apply_events_systems(app);
  register_score_systems(app);
  register_sync_systems(app);
  register_reader_systems(app);
  register_present_systems(app);
  register_model_systems(app);
  register_effect_systems(app);
  register_screen_systems(app);
  register_sound_systems(app);
  register_post_update_systems(app);
  register_hud_systems(app);
}

}  // namespace quillmere::app
