// The bots' per-frame systems: what the teams know (node paint owners, hazards, the last tick's
// hits, knock-outs and pings), the squads' call-outs and every bot's own tick; and the system
// that gives bot-driven champions their brains on entering a match.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

#include "abilities/intel.hpp"
#include "arena/arena.hpp"
#include "bots/bot_behaviour.hpp"
#include "bots/bot_brain.hpp"
#include "bots/bot_skill.hpp"
#include "bots/bot_view.hpp"
#include "bots/nav_graph.hpp"
#include "bots/squad_orders.hpp"
#include "bots/squads.hpp"
#include "bots/stimuli.hpp"
#include "devices/device.hpp"
#include "eng/app/param_bundle.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/commands.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "shared/bot_stats.hpp"
#include "shared/event_bus.hpp"
#include "shared/game_rng.hpp"
#include "shared/launch_options.hpp"
#include "shared/ping_kind.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "weapons/projectile.hpp"

namespace quillmere::bots {

// A team's bots stay quiet this long after one of them pinged.
inline constexpr float BOT_PING_COOLDOWN = 7.0f;
// An enemy ping marks the enemy nearest its point when nearer than this.
inline constexpr float PING_MARK_RANGE = 7.0f;
inline constexpr float KO_MARKER_SECONDS = 12.0f;
inline constexpr float MATE_MARKER_SECONDS = 14.0f;

// A hit kept for this tick, with where the attacker stands now.
struct HitRecord {
  std::uint8_t victim = 0;
  std::uint8_t attacker = 0;
  glm::vec3 attacker_position{0.0f};
};

// The champions as the bots' systems list them: every champion in query order, and the slots
// of the bot-driven ones. Each system refills its own copy before it reads it.
struct BotRoster {
  std::vector<const sim::Champion*> champions;
  std::vector<std::uint8_t> bot_slots;
};

// What the squad planning keeps between frames, so a steady frame allocates nothing.
struct SquadPlanLocal {
  BotRoster roster;
  std::vector<PingRequest> ping_requests;
  SquadPlanScratch plan;
};

// What the bots' own ticks gather each frame and work in, kept between frames so a steady frame
// allocates nothing. The tick refills every list before it reads it.
struct BotTickScratch {
  std::vector<const sim::Champion*> champion_list;
  std::vector<Hazard> hazards;
  std::vector<SightBlocker> blockers;
  std::vector<HitRecord> hits;
  BotScratch bot;
};

// Whether the match clock plays, and the bots' step of this frame.
struct BotFrame : eng::ParamBundle {
  eng::Res<eng::Time> time;
  eng::Res<sim::MatchClock> clock;

  bool playing() const;
  float dt() const;
};

// What a bot perceives of the world this frame besides the champions: the level, its paint and
// routes, the mode, the team intel, the hazards on the ground and in the air, and the hits taken.
struct BotSight : eng::ParamBundle {
  eng::Res<arena::Arena> arena;
  eng::Res<paint::PaintGrid> paint;
  eng::Res<NavGraph> nav;
  eng::Res<modes::ModeState> mode;
  eng::Res<abilities::Intel> intel;
  eng::Query<const devices::Device&> devices;
  eng::Query<const weapons::Projectile&> projectiles;
  eng::Res<Stimuli> stimuli;
};

// The bot-driven champions, to drive them or only to list them.
using BotQuery = eng::Query<const sim::Champion&, sim::Intent&, BotBrain&>;
using BotListQuery = eng::Query<const sim::Champion&, const sim::Intent&, const BotBrain&>;

// Each knock-out of a known slot marks the spot for the victim's team and gives the other team
// momentum.
void mark_knockouts(Squads& squads, std::span<const sim::Champion* const> champions,
                    std::span<const SlotPair> knockouts);

// Enemy pings refresh the team's sightings; a person's other pings become that person's one
// marker.
void mark_pings(Squads& squads, std::span<const sim::Champion* const> champions,
                std::span<const std::uint8_t> bot_slots, std::span<const PingStimulus> pings);

// Pushes a bot's ping when its team's cooldown has run out, and restarts the cooldown. Returns
// whether it went out.
bool push_bot_ping(Squads& squads, net::EventBus& bus, std::uint8_t slot, std::uint8_t team,
                   callouts::PingKind kind, glm::vec3 point);

// The first playing tick of a brain: its temperament and first timers. Five draws.
void draw_temperament(BotBrain& brain, const sim::Champion& champion, GameRng& rng);

// A knocked-out bot: held still and its plans dropped.
void hold_knocked_out(const sim::Champion& champion, sim::Intent& intent, BotBrain& brain,
                      SquadTeam& team);

// The bots' frame, in this order: every bot held still unless the clock plays; while it plays
// the team knowledge, the squads' plans and call-outs, and each bot's tick; then the inboxes
// emptied either way.

// Outside play every bot stands still.
void hold_bots_still(BotFrame frame, BotQuery bots);

// While the clock plays: the node paint owners, and the knock-outs and pings the teams learn of.
void update_team_knowledge(BotFrame frame, eng::Res<NavGraph> nav, eng::Res<paint::PaintGrid> paint,
                           eng::Res<Stimuli> stimuli, eng::ResMut<Squads> squads,
                           eng::Query<const sim::Champion&> champions, BotListQuery bots,
                           eng::Local<BotRoster> roster);

// While the clock plays: each team's squad plan, team 0 first, then the call-outs they asked for.
void plan_bot_squads(BotFrame frame, eng::Res<NavGraph> nav, eng::Res<modes::ModeState> mode,
                     eng::Res<skill::BotSettings> settings, eng::ResMut<GameRng> rng,
                     eng::ResMut<net::EventBus> bus, eng::ResMut<Squads> squads,
                     eng::Query<const sim::Champion&> champions, BotListQuery bots,
                     eng::Local<SquadPlanLocal> local);

// While the clock plays: every bot's own tick in query order, and the enemies they call out.
void tick_bots(BotFrame frame, BotSight sight, eng::Res<skill::BotSettings> settings,
               eng::ResMut<GameRng> rng, eng::ResMut<net::EventBus> bus, eng::ResMut<Squads> squads,
               eng::ResMut<BotStats> stats, eng::Query<const sim::Champion&> champions,
               BotQuery bots, eng::Local<BotTickScratch> scratch);

// Last in the bots' frame, played or not: the hits, knock-outs and pings are consumed.
void empty_bot_inboxes(eng::ResMut<Stimuli> stimuli);

// On entering a match, after the match start: a fresh brain on every bot champion, and on the
// local one with "--bot-pilot".
void insert_bot_brains(eng::Commands commands, eng::Res<LaunchOptions> options,
                       eng::Query<const sim::Champion&> champions);

}  // namespace quillmere::bots
