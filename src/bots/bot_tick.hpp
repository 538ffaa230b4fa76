// The bots' per-frame system: what the teams know (node paint owners, hazards, the last tick's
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

// What the tick gathers each frame and each bot's tick works in, kept between frames so a steady
// frame allocates nothing. The tick refills every list before it reads it.
struct BotTickScratch {
  std::vector<const sim::Champion*> champion_list;
  std::vector<std::uint8_t> bot_slots;
  std::vector<Hazard> hazards;
  std::vector<SightBlocker> blockers;
  std::vector<HitRecord> hits;
  std::vector<PingRequest> ping_requests;
  BotScratch bot;
  SquadPlanScratch squad_plan;
};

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

// Every bot-driven champion, once per match frame: the team knowledge, the call-outs and each
// bot's tick while the clock plays; otherwise every bot held still. The inboxes are emptied
// either way.
void update_bots(eng::Res<eng::Time> time, eng::Res<paint::PaintGrid> paint,
                 eng::Res<sim::MatchClock> clock, eng::Res<modes::ModeState> mode,
                 eng::Res<abilities::Intel> intel, eng::Res<NavGraph> nav,
                 eng::Res<skill::BotSettings> settings, eng::ResMut<GameRng> rng,
                 eng::ResMut<net::EventBus> bus, eng::ResMut<Stimuli> stimuli,
                 eng::Res<arena::Arena> arena, eng::ResMut<Squads> squads,
                 eng::ResMut<BotStats> stats, eng::Query<const devices::Device&> devices,
                 eng::Query<const weapons::Projectile&> projectiles,
                 eng::Query<const sim::Champion&> champions,
                 eng::Query<const sim::Champion&, sim::Intent&, BotBrain&> bots,
                 eng::Local<BotTickScratch> scratch);

// On entering a match, after the match start: a fresh brain on every bot champion, and on the
// local one with "--bot-pilot".
void insert_bot_brains(eng::Commands commands, eng::Res<LaunchOptions> options,
                       eng::Query<const sim::Champion&> champions);

}  // namespace quillmere::bots
