// The bots' frame: team knowledge, call-outs and every bot's tick; brains on entering a match.
#include "bots/bot_tick.hpp"

#include <algorithm>
#include <glm/geometric.hpp>
#include <tuple>

#include "bots/bot_aim.hpp"
#include "bots/bot_behaviour.hpp"
#include "bots/bot_senses.hpp"
#include "bots/facing.hpp"
#include "bots/squad_planning.hpp"
#include "shared/bot_driven.hpp"

namespace quillmere::bots {

namespace {

// Runs the bots' share of a match frame. While the match is playing, update_team_knowledge turns
// queued knockouts and pings into squad knowledge, plan_bot_squads plans both teams and sends
// their call-outs, and tick_bots applies hits and drives each bot; in other phases hold_bots_still
// keeps them idle. These steps meet in the shared Squads resource. Stimuli is read by both
// update_team_knowledge and tick_bots, so empty_bot_inboxes has to run after them. Only champions
// given a brain by insert_bot_brains take part.
inline constexpr float MAX_BOT_DT = 0.05f;
inline constexpr float NODE_OWNER_PERIOD = 0.25f;
inline constexpr float FLINCH = 1.2f;

// Still, facing as it faces, no button.
void hold_still(const sim::Champion& champion, sim::Intent& intent) {
  // Starting from a fresh intent releases whatever was held last frame; yaw and pitch are copied
  // back so that the view does not snap.
  intent = sim::Intent{};
  intent.yaw = champion.yaw;
  intent.pitch = champion.pitch;
  intent.aim = champion.position;
}

template <class Champions, class Bots>
void list_roster(const Champions& champions, const Bots& bots, BotRoster& roster) {
  // The roster stores pointers to champions, so it is rebuilt on every call instead of being
  // carried over from the last frame.
  roster.champions.clear();
  for (auto&& item : champions) roster.champions.push_back(&std::get<1>(item));
  roster.bot_slots.clear();
  for (auto&& item : bots) roster.bot_slots.push_back(std::get<1>(item).slot);
}

void refresh_node_owners(Squads& squads, const NavGraph& nav, const paint::PaintGrid& paint,
                         float dt) {
  squads.node_owner_timer -= dt;
  // An empty list is filled at once without waiting for the timer; after that the owners are at
  // most about a quarter of a second old.
  if (squads.node_owner_timer <= 0.0f || squads.node_owners.empty()) {
    node_paint_owners(nav, paint, squads.node_owners);
    squads.node_owner_timer = NODE_OWNER_PERIOD;
  }
}

// The devices that hurt where they stand and the thrown bombs still burning are hazards; the smoke
// cloud hides what is behind it.
void gather_hazards(const eng::Query<const devices::Device&>& devices,
                    const eng::Query<const weapons::Projectile&>& projectiles,
                    BotTickScratch& out) {
  // The scratch outlives the frame, so last frame's hazards and blockers must go first.
  out.hazards.clear();
  out.blockers.clear();
  using devices::DeviceKind;
  for (auto [entity, device] : devices) {
    switch (static_cast<DeviceKind>(device.kind)) {
      case DeviceKind::Mine:
      case DeviceKind::CausticMist:
      case DeviceKind::RainCloud:
      case DeviceKind::OrbitalStrike:
      case DeviceKind::CataclysmCharge:
        out.hazards.push_back({device.position, device.radius, device.team});
        break;
      case DeviceKind::SmokeCloud:
        out.blockers.push_back({device.position, device.radius});
        break;
      default:
        break;
    }
  }
  for (auto [entity, projectile] : projectiles) {
    // A projectile counts only while its fuse is running. The fuse is optional, so its presence is
    // tested before its value is read.
    if (projectile.model == weapons::THROWN_MODEL &&
        projectile.secondary_kind != weapons::NO_SECONDARY_KIND && projectile.fuse_left &&
        *projectile.fuse_left > 0.0f) {
      out.hazards.push_back({projectile.pos, projectile.blast_radius, projectile.team});
    }
  }
}

// Looks up each attacker's position once, before any bot is driven. A hit whose attacker is no
// longer among the champions is dropped.
void keep_hits(std::span<const SlotPair> hits, std::span<const sim::Champion* const> champions,
               std::vector<HitRecord>& kept) {
  kept.clear();
  for (const SlotPair& hit : hits) {
    if (const sim::Champion* attacker = champion_with_slot(champions, hit.attacker)) {
      kept.push_back({hit.victim, hit.attacker, attacker->position});
    }
  }
}

// The hits on this bot shake its aim and tell it who shot, down or not.
void take_hits(const sim::Champion& champion, BotBrain& brain, std::span<const HitRecord> hits,
               const skill::BotSettings& settings, GameRng& rng) {
  // Scales the error just as bot_tuning does, because this runs before the bot's tuning is built.
  // A Regular bot at scale 1 is thrown off by up to 1.2 * 0.09 = 0.108 rad in yaw and 0.076 rad in
  // pitch.
  const float error = skill::team_skill(settings, champion.team).aim_error / brain.skill_scale;
  for (const HitRecord& hit : hits) {
    if (hit.victim != champion.slot) continue;
    // One random angle picks the direction of the flinch on an ellipse flattened in pitch. Offsets
    // add up, so several hits in one frame can reinforce or cancel each other.
    const float a = TWO_PI * rng.uniform();
    brain.aim.offset_yaw += FLINCH * error * std::cos(a);
    brain.aim.offset_pitch += FLINCH * 0.7f * error * std::sin(a);
    remember_stimulus(brain.memory, hit.attacker, hit.attacker_position, champion.position, rng);
    brain.since_hurt = 0.0f;
  }
}

}  // namespace

void mark_knockouts(Squads& squads, std::span<const sim::Champion* const> champions,
                    std::span<const SlotPair> knockouts) {
  for (const SlotPair& ko : knockouts) {
    const sim::Champion* victim = champion_with_slot(champions, ko.victim);
    if (!victim) continue;
    squad_team(squads, victim->team).ko_markers.push_back({victim->position, KO_MARKER_SECONDS});
    // Flipping the lowest bit names the other team, so the side that did not lose a champion gains
    // the momentum.
    squad_team(squads, victim->team ^ 1u).momentum += 1.0f;
  }
}

void mark_pings(Squads& squads, std::span<const sim::Champion* const> champions,
                std::span<const std::uint8_t> bot_slots, std::span<const PingStimulus> pings) {
  for (const PingStimulus& ping : pings) {
    SquadTeam& team = squad_team(squads, ping.team);
    if (ping.kind == callouts::PingKind::Enemy) {
      // The ping carries only a point, so it is matched to the nearest living champion of the
      // other team, and ignored when that one stands too far away.
      const sim::Champion* nearest = nullptr;
      float nearest_distance = 0.0f;
      for (const sim::Champion* c : champions) {
        if (c->team == ping.team || c->knocked_out) continue;
        const float d = glm::length(c->position - ping.point);
        if (!nearest || d < nearest_distance) {
          nearest = c;
          nearest_distance = d;
        }
      }
      if (nearest && nearest_distance < PING_MARK_RANGE) {
        const std::uint8_t enemy = nearest->slot;
        const auto it = std::find_if(team.sightings.begin(), team.sightings.end(),
                                     [enemy](const SquadSighting& s) { return s.enemy == enemy; });
        // The ping's point, not the enemy's exact position: the squad knows what it was told.
        if (it == team.sightings.end()) {
          team.sightings.push_back({ping.point, glm::vec3(0.0f), 0.0f, enemy});
        } else {
          it->point = ping.point;
          it->velocity = glm::vec3(0.0f);
          it->age = 0.0f;
        }
      }
    }
    // Only a human's ping of another kind leaves a marker.
    const bool from_bot =
        std::find(bot_slots.begin(), bot_slots.end(), ping.slot) != bot_slots.end();
    if (!from_bot && ping.kind != callouts::PingKind::Enemy) {
      // Removing the old marker first leaves each player with just their latest one.
      std::erase_if(team.markers, [&](const SquadMarker& m) { return m.slot == ping.slot; });
      team.markers.push_back({ping.point, MATE_MARKER_SECONDS, ping.slot, ping.kind});
    }
  }
}

bool push_bot_ping(Squads& squads, net::EventBus& bus, std::uint8_t slot, std::uint8_t team,
                   callouts::PingKind kind, glm::vec3 point) {
  // The cooldown belongs to the team, so one bot's call-out silences its team-mates too. The
  // reference lets the new value land directly in the squad's state.
  float& cooldown = squad_team(squads, team).ping_cooldown;
  if (cooldown > 0.0f) return false;
  cooldown = BOT_PING_COOLDOWN;
  net::push_sim_event(bus, net::Ping{slot, team, kind, point});
  return true;
}

// The draws come from the shared generator, so adding or reordering one changes everything drawn
// after it.
void draw_temperament(BotBrain& brain, const sim::Champion& champion, GameRng& rng) {
  brain.initialised = true;
  brain.aggression = 2.0f * rng.uniform() - 1.0f;
  brain.caution = rng.uniform();
  // Ranges from 0.92 to 1.08, which makes bots of one level differ by up to 8 % either way and
  // stays well clear of zero for the divisions by it.
  brain.skill_scale = 0.92f + 0.16f * rng.uniform();
  // Random starting values for this timer and the next keep bots that join together from all
  // deciding and sensing in the same frame.
  brain.decision_timer = 0.25f * rng.uniform();
  brain.perception_timer = rng.uniform() / 15.0f;
  brain.strafe_sign = 1.0f;
  brain.look_point = champion.position + 10.0f * aim_direction(champion);
}

// Clears the task, the aim target and the sector claims but leaves the enemy memory alone.
void hold_knocked_out(const sim::Champion& champion, sim::Intent& intent, BotBrain& brain,
                      SquadTeam& team) {
  hold_still(champion, intent);
  brain.task = BotTask{};
  drop_aim_target(brain.aim);
  // The mask keeps the index within 0..15.
  team.member_sectors[champion.slot & 15u].clear();
}

bool BotFrame::playing() const { return clock->phase == sim::MatchPhase::Playing; }

// A long frame is cut short: after a hitch of 0.2 s, timers and movement still advance by 0.05 s.
float BotFrame::dt() const { return std::min(time->delta_secs(), MAX_BOT_DT); }

void hold_bots_still(BotFrame frame, BotQuery bots) {
  // The reverse of the test in the other systems, so a bot's intent is not written by both this
  // and tick_bots in one frame.
  if (frame.playing()) return;
  for (auto [entity, champion, intent, brain] : bots) hold_still(champion, intent);
}

void update_team_knowledge(BotFrame frame, eng::Res<NavGraph> nav, eng::Res<paint::PaintGrid> paint,
                           eng::Res<Stimuli> stimuli, eng::ResMut<Squads> squads,
                           eng::Query<const sim::Champion&> champions, BotListQuery bots,
                           eng::Local<BotRoster> roster) {
  if (!frame.playing()) return;
  refresh_node_owners(*squads, *nav, *paint, frame.dt());
  // Must come before the two calls below, which find champions and bots through this roster.
  list_roster(champions, bots, *roster);
  mark_knockouts(*squads, roster->champions, stimuli->knockouts);
  mark_pings(*squads, roster->champions, roster->bot_slots, stimuli->pings);
}

void plan_bot_squads(BotFrame frame, eng::Res<NavGraph> nav, eng::Res<modes::ModeState> mode,
                     eng::Res<skill::BotSettings> settings, eng::ResMut<GameRng> rng,
                     eng::ResMut<net::EventBus> bus, eng::ResMut<Squads> squads,
                     eng::Query<const sim::Champion&> champions, BotListQuery bots,
                     eng::Local<SquadPlanLocal> local) {
  if (!frame.playing()) return;
  const BotRoster& roster = local->roster;
  list_roster(champions, bots, local->roster);
  // Each team's squad planner appends its call-outs here, team 0 first.
  std::vector<PingRequest>& ping_requests = local->ping_requests;
  ping_requests.clear();
  // The order is fixed because both teams draw from the same generator and append to the same
  // request list.
  for (const std::uint8_t team : {0, 1}) {
    const SquadView squad_view{*nav,
                               squads->node_owners,
                               *mode,
                               *frame.clock,
                               roster.champions,
                               roster.bot_slots,
                               skill::team_skill(*settings, team).discipline,
                               team};
    plan_squads(squad_view, squad_team(*squads, team), *rng, frame.dt(), ping_requests,
                local->plan);
  }
  // Requests go out after both teams have planned. One whose speaker is gone is skipped, and
  // push_bot_ping turns down one that falls within the team's cooldown.
  for (const PingRequest& request : ping_requests) {
    if (const sim::Champion* speaker = champion_with_slot(roster.champions, request.slot)) {
      push_bot_ping(*squads, *bus, request.slot, speaker->team, request.kind, request.point);
    }
  }
}

void tick_bots(BotFrame frame, BotSight sight, eng::Res<skill::BotSettings> settings,
               eng::ResMut<GameRng> rng, eng::ResMut<net::EventBus> bus, eng::ResMut<Squads> squads,
               eng::ResMut<BotStats> stats, eng::Query<const sim::Champion&> champions,
               BotQuery bots, eng::Local<BotTickScratch> scratch) {
  if (!frame.playing()) return;
  const float dt = frame.dt();
  std::vector<const sim::Champion*>& champion_list = scratch->champion_list;
  champion_list.clear();
  for (auto [entity, champion] : champions) champion_list.push_back(&champion);
  gather_hazards(sight.devices, sight.projectiles, *scratch);
  keep_hits(sight.stimuli->hits, champion_list, scratch->hits);
  // One allowance for the whole frame, handed to each bot by reference, so searches by earlier
  // bots leave fewer for later ones.
  std::uint32_t path_budget = PATH_SEARCHES_PER_FRAME;
  // The view refers to the lists filled above, so they must be complete before the first bot is
  // driven.
  const BotView view{*sight.arena,        *sight.paint,     *sight.nav,
                     squads->node_owners, *sight.mode,      *sight.intel,
                     champion_list,       scratch->hazards, scratch->blockers};
  for (auto [entity, champion, intent, brain] : bots) {
    // Has to precede take_hits, which divides by the skill_scale drawn here.
    if (!brain.initialised) draw_temperament(brain, champion, *rng);
    // Comes before the knocked-out test, so a bot that is down still learns who shot it.
    take_hits(champion, brain, scratch->hits, *settings, *rng);
    SquadTeam& team = squad_team(*squads, champion.team);
    if (champion.knocked_out) {
      hold_knocked_out(champion, intent, brain, team);
      continue;
    }
    // Built anew each tick, so no bot keeps the values of an earlier level.
    const skill::BotTuning tuning = skill::bot_tuning(*settings, champion.team, brain.skill_scale);
    const std::optional<glm::vec3> seen =
        drive_bot(BotTick{champion, intent, brain, view, team, tuning, *rng, dt},
                  BotTickShared{path_budget, scratch->bot, *stats});
    // The bot wants to call out an enemy at this point; the result is ignored because a refused
    // call-out is simply lost.
    if (seen) {
      push_bot_ping(*squads, *bus, champion.slot, champion.team, callouts::PingKind::Enemy, *seen);
    }
  }
}

void empty_bot_inboxes(eng::ResMut<Stimuli> stimuli) {
  // Looking through read() first avoids mutable access to the resource in frames when nothing
  // arrived.
  const Stimuli& inbox = stimuli.read();
  if (inbox.hits.empty() && inbox.knockouts.empty() && inbox.pings.empty()) return;
  stimuli->hits.clear();
  stimuli->knockouts.clear();
  stimuli->pings.clear();
}

void insert_bot_brains(eng::Commands commands, eng::Res<LaunchOptions> options,
                       eng::Query<const sim::Champion&> champions) {
  for (auto [entity, champion] : champions) {
    // The local player's champion gets a brain only when the launch options ask for a bot pilot.
    const bool piloted = champion.controller.is_local() && options->bot_pilot;
    if (champion.controller.is_bot() || piloted) {
      // The brain goes in with default values; its temperament is drawn at its first tick.
      commands.entity(entity).insert(BotBrain{}, BotDriven{});
    }
  }
}

}  // namespace quillmere::bots
