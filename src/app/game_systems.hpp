// The one registration table of every game system: schedule, state, run condition and ordering.
// The frame's work is cut into named sets, each with one registration function; the headless
// test runners call the same functions, so they run the game's real order.
#pragma once

#include "eng/app/app.hpp"
#include "eng/app/schedule.hpp"

namespace quillmere::app {

// The update schedule's sets, in run order, then the post-update ones, then those of the entry to
// Match; order_game_sets gives them that order. The match sets run only in Match.
namespace sets {
// Every state: cursor, screenshots, input device and controller notices, profile saving, and
// the outgoing lists that no room sends.
inline constexpr eng::SystemSet FRAME{"frame"};
// Every state: the menus' room requests; while the room socket exists: the room poll (before
// the clock, so the follower flag and the received events count this frame), the vote countdown
// and, in Lobby, the unattended start.
inline constexpr eng::SystemSet NET{"net"};
// Match: the clock.
inline constexpr eng::SystemSet CLOCK{"clock"};
// Match: the pause toggle, then local input writes the local champion's intent and a map tap
// toggles the big map, then the ping button's presses become ping events (and the pings' timers
// age), and the bots' ping cooldowns count down.
inline constexpr eng::SystemSet INPUT{"input"};
// Match: each team's bot skill level follows the launch options and the profile; then, while the
// clock plays, what the teams know, the squads' plans and each bot's tick, which writes its
// champion's intent and pushes its pings (outside play the bots stand still); last, the bots'
// inboxes are emptied.
inline constexpr eng::SystemSet BOTS{"bots"};
// Match: specials, movement, the spawn memory and the respawn countdowns, respawn, abilities,
// weapons and projectiles, devices, barriers, feet paint, beams and the hit marker, in that
// order, so a seeded match replays.
inline constexpr eng::SystemSet SIMULATE{"simulate"};
// Match: the one event consumer.
inline constexpr eng::SystemSet APPLY_EVENTS{"apply events"};
// Match: the held-spot timers, the minimap's paint refresh, the deathcam's loadout change, zone
// status and scoring, the objective visuals that follow them (new cores' visuals, then the zones
// and cores animated), and the match end (the close, its log lines, the finish).
inline constexpr eng::SystemSet SCORE{"score"};
// Match: remote champions glide toward their drivers' snapshots; while the room socket exists,
// this peer's snapshots and, as host, its clock, state and match end go out. After scoring, so
// what is streamed is this frame's match, and its finished phase is seen in the frame it ends.
inline constexpr eng::SystemSet SYNC{"sync"};
// Every state: each owner above the match reads what the match published this frame (the
// consumer's messages, the zone and controller banners), before presentation shows it.
inline constexpr eng::SystemSet READERS{"readers"};
// Every state: presentation shows what the frame left (the paint coverage upload), moves the
// arena's ambient pieces, lets the crowd's mood decay (after its reader raised it) and moves the
// crowd, and redraws the scoreboard; in Match, the looks of the match objects spawned this frame,
// then the camera offsets decay, before the models write a landing's dip, so the dip is shown
// whole.
inline constexpr eng::SystemSet PRESENT{"present"};
// Every state: the champion clips bound to their graph as their files arrive, and the menu hero
// kept in step with the state and the active loadout; in Match, champion models follow their
// champions (clips, facing, dive form, movement cues) and re-fit weapons whose items changed.
inline constexpr eng::SystemSet MODELS{"models"};
// Match: the effect emitters, then every effect requested this frame spawned within its budget
// and the flashes and droplets aged and moved. After everything that requests effects, the
// champion models' dive and landing splashes included, so a request shows in the frame that made
// it.
inline constexpr eng::SystemSet EFFECTS{"effects"};
// Every state: the menu system and the screens' labels and scale; in Lobby the room status, in
// Results the vote labels and status, in Armory the Armory screen. After local input, so a press
// that closes the pause overlay is not also read as play in the same frame.
inline constexpr eng::SystemSet SCREENS{"screens"};
// Every state, last: the local player's own cues (Match only), then the frame's sound requests
// played and the queue emptied, so a request is heard in the frame that pushed it.
inline constexpr eng::SystemSet SOUND{"sound"};

// PostUpdate, first, after the animation step and before transforms are propagated: in Match the
// spine bend, then in every state the weapon follow and the left arm's reach.
inline constexpr eng::SystemSet POSE{"pose"};
// PostUpdate, before transforms are propagated, so they show this frame: the main camera (every
// state) and, in Match, the mode HUD following the mode state, before the UI is laid out.
inline constexpr eng::SystemSet POST_UPDATE{"post update"};
// Post-update, Match: the HUD's refreshers, the ping markers and the deathcam, before transforms
// are propagated and the UI is laid out, so the frame shows what this frame's update left.
inline constexpr eng::SystemSet HUD{"hud"};

// On entering Match: the mode state, then its objective visuals.
inline constexpr eng::SystemSet ENTER_MODE{"enter mode"};
// On entering Match: the squads and the spawn memory, reset before the match start.
inline constexpr eng::SystemSet ENTER_PREPARE{"enter prepare"};
// On entering Match: the match start, then the bots' brains.
inline constexpr eng::SystemSet ENTER_START{"enter start"};
// On entering Match: every other owner's reset (intel, kill feed, pause, pings, recap, map view).
inline constexpr eng::SystemSet ENTER_RESET{"enter reset"};
// On entering Match: the HUD, the deathcam and ping HUDs, and the mode HUD and the minimap HUD,
// which read the fresh mode state.
inline constexpr eng::SystemSet ENTER_HUD{"enter hud"};
// On entering Match, last: the champions' models and rigs.
inline constexpr eng::SystemSet ENTER_MODELS{"enter models"};
}  // namespace sets

// The engine messages the match publishes for the owners above it.
void add_game_messages(eng::App& app);
// The run order of the named sets above in each schedule, so the frame's order does not follow
// the order the registration functions are called in.
void order_game_sets(eng::App& app);
// Both, once per app, before or after the sets are registered: insert_game_resources calls it, so
// the game and every runner built on it have them.
void prepare_game_schedules(eng::App& app);

void register_startup_systems(eng::App& app);
// On entering Menu, Lobby, Armory, Options and Results: their screens.
void register_screen_entry_systems(eng::App& app);
// On entering Match: the ENTER_MODE, ENTER_PREPARE, ENTER_START, ENTER_RESET and ENTER_HUD sets.
void register_match_entry_systems(eng::App& app);
void register_frame_systems(eng::App& app);
void register_net_systems(eng::App& app);
void register_clock_systems(eng::App& app);
void register_input_systems(eng::App& app);
void register_bot_systems(eng::App& app);
void register_simulate_systems(eng::App& app);
void register_apply_events_systems(eng::App& app);
void register_score_systems(eng::App& app);
void register_sync_systems(eng::App& app);
void register_reader_systems(eng::App& app);
void register_present_systems(eng::App& app);
// On entering Match, after the match start: the champions' models and rigs (ENTER_MODELS); on
// entering Results: the podium. Need the start-up group's ChampionAssets and SceneAssets.
void register_model_entry_systems(eng::App& app);
// The MODELS and POSE sets.
void register_model_systems(eng::App& app);
void register_effect_systems(eng::App& app);
void register_screen_systems(eng::App& app);
void register_sound_systems(eng::App& app);
void register_post_update_systems(eng::App& app);
void register_hud_systems(eng::App& app);

// Every set above.
void register_game_systems(eng::App& app);

}  // namespace quillmere::app
