// The Work mode: each squad duty as a spot to go to and how long to keep it, and painting on
// the way.
#include <algorithm>
#include <array>
#include <glm/geometric.hpp>
#include <vector>

#include "bots/bot_decision.hpp"
#include "bots/bot_modes.hpp"
#include "bots/facing.hpp"

namespace quillmere::bots {

namespace {

inline constexpr glm::vec3 ARENA_CENTRE{0.0f, 2.5f, 0.0f};
inline constexpr float PAINT_DANGER = 1.4f;
inline constexpr float PAINT_DUTY_INK = 19.2f;
inline constexpr float PAINT_INK = 32.0f;
inline constexpr float PAINT_REACH = 16.0f;

// A spot is kept until mode_timer runs out, and through the timer's last second only while the bot
// is still on its way. With 0.8 s left, a bot whose route is done gets a new spot, while one still
// walking keeps its goal.
bool spot_valid(const BotBrain& brain) {
  return brain.task.spot && brain.mode_timer > 0.0f &&
         !(brain.mode_timer < 1.0f && brain.route_done);
}

bool within(const std::optional<glm::vec3>& spot, glm::vec3 point, float distance) {
  return spot && glm::length(*spot - point) <= distance;
}

// The spot is also replaced when it lies more than 5 m from the current rally point, even with
// time left. Unlike spot_valid, this ignores route_done, so a bot that arrives early waits out the
// 3 seconds.
void regroup(const ModeContext& c, const SquadMember& member) {
  BotBrain& brain = c.brain;
  if (!(within(brain.task.spot, member.rally_point, 5.0f) && brain.mode_timer > 0.0f)) {
    brain.task.spot = pick_mode_spot(c, member.rally_point, 4.0f, SpotKind::Hidden);
    brain.mode_timer = 3.0f;
  }
  brain.task.move_target =
      brain.task.spot ? brain.task.spot : std::optional<glm::vec3>(member.rally_point);
}

// Flank: first out to the lateral line, then around the duty's point.
void flank(const ModeContext& c, const FlankDuty& duty) {
  BotBrain& brain = c.brain;
  const sim::Champion& champion = c.champion;
  // duty_reached latches the end of the first leg, so a bot that later drifts 6 m off the line
  // does not turn back to it.
  if (!brain.duty_reached && std::abs(champion.position.z - duty.lateral) >= 6.0f) {
    if (!spot_valid(brain)) {
      // Halfway in x to the duty's point, on the lateral line: from x = -20 to a point at x = 10
      // the centre is x = -5.
      const glm::vec3 centre{0.5f * (duty.point.x + champion.position.x), 0.0f, duty.lateral};
      brain.task.spot = pick_mode_spot(c, centre, 5.0f, SpotKind::Covered);
      brain.mode_timer = 4.0f + 3.0f * c.rng.uniform();
    }
    return;
  }
  if (!brain.duty_reached) {
    brain.duty_reached = true;
    // The lateral spot may still have time left; dropping it makes spot_valid fail, so the second
    // leg picks around the duty's point in this same call.
    brain.task.spot.reset();
  }
  if (!spot_valid(brain)) {
    brain.task.spot = pick_mode_spot(c, duty.point, 7.0f, SpotKind::Covered);
    brain.mode_timer = 4.0f + 3.0f * c.rng.uniform();
  }
}

// Escort: stay near the team-mate, shifted towards the bot's own side.
void escort(const ModeContext& c, const EscortDuty& duty) {
  BotBrain& brain = c.brain;
  const sim::Champion* mate = nullptr;
  for (const sim::Champion* other : c.view.champion_list) {
    if (other->slot == duty.escort) {
      mate = other;
      break;
    }
  }
  // With no standing mate the old spot stays, and active_duty goes on handing it out.
  if (!mate || mate->knocked_out) return;
  // The mate moves, so a spot more than 11 m from where it stands now is replaced before its timer
  // ends.
  if (spot_valid(brain) && within(brain.task.spot, mate->position, 11.0f)) return;
  const float shift = c.champion.team == 0 ? -3.5f : 3.5f;
  brain.task.spot =
      pick_mode_spot(c, mate->position + glm::vec3(shift, 0.0f, 0.0f), 5.0f, SpotKind::Covered);
  brain.mode_timer = 2.0f + 2.0f * c.rng.uniform();
}

// Apart from CoreDuty, a duty only refreshes task.spot, and the last line hands it on as the move
// target; if no spot was found, the move target is empty too.
void active_duty(const ModeContext& c, const SquadMember& member) {
  BotBrain& brain = c.brain;
  const bool valid = spot_valid(brain);
  const auto renew = [&](glm::vec3 centre, float radius, SpotKind kind, float base, float spread,
                         bool within_radius = false) {
    brain.task.spot = pick_mode_spot(c, centre, radius, kind, within_radius);
    brain.mode_timer = base + spread * c.rng.uniform();
  };
  if (const auto* contest = std::get_if<ContestDuty>(&member.duty)) {
    if (!valid) {
      renew(contest->point, contest->objective ? 2.4f : 6.0f, SpotKind::Covered, 4.0f, 4.0f,
            contest->objective);
    }
  } else if (const auto* hold = std::get_if<HoldDuty>(&member.duty)) {
    if (!valid) {
      renew(hold->point, steady_weapon(c.champion) ? 15.0f : 9.0f, SpotKind::Lookout, 6.0f, 5.0f);
    }
  } else if (const auto* paint = std::get_if<PaintDuty>(&member.duty)) {
    if (!valid) renew(paint->point, 9.0f, SpotKind::Unclaimed, 3.0f, 3.0f);
  } else if (const auto* guard = std::get_if<EscortDuty>(&member.duty)) {
    escort(c, *guard);
  } else if (const auto* side = std::get_if<FlankDuty>(&member.duty)) {
    flank(c, *side);
  } else if (const auto* core = std::get_if<CoreDuty>(&member.duty)) {
    // The core is approached directly; returning here keeps the last line from overwriting the
    // target with a leftover spot.
    brain.task.move_target = core->point;
    return;
  } else if (const auto* hunt = std::get_if<HuntDuty>(&member.duty)) {
    if (!(valid && within(brain.task.spot, hunt->point, 12.0f))) {
      renew(hunt->point, 7.0f, SpotKind::Covered, 3.0f, 2.0f);
    }
  }
  brain.task.move_target = brain.task.spot;
}

}  // namespace

void act_out_work(const ModeContext& c) {
  BotBrain& brain = c.brain;
  const SquadMember& member = squad_member(c.team, c.champion.slot);
  if (member.state == SquadMemberState::Unassigned) {
    brain.task.move_target = ARENA_CENTRE;
    return;
  }
  // A new order voids what the old one built up: the spot, its timer and the flank's first leg.
  // Without this a bot could keep the previous duty's spot until its timer ran out.
  if (member.order_id != brain.order_id) {
    brain.order_id = member.order_id;
    brain.task.spot.reset();
    brain.mode_timer = 0.0f;
    brain.duty_reached = false;
  }
  if (member.state == SquadMemberState::Regroup) {
    regroup(c, member);
  } else {
    active_duty(c, member);
  }
}

std::optional<glm::vec3> work_paint_target(const ModeContext& c) {
  BotBrain& brain = c.brain;
  const sim::Champion& champion = c.champion;
  bool too_dangerous = false;
  // Danger is judged by the sector of the nearest node; with no node, or a sector beyond the
  // danger table, it does not stop the painting.
  if (const std::optional<std::uint32_t> node = nearest_node(c.view.nav, champion.position)) {
    const std::uint16_t sector = nav_node(c.view.nav, *node).sector;
    too_dangerous = sector < c.team.danger.size() && c.team.danger[sector] > PAINT_DANGER &&
                    c.tuning.discipline >= 0.5f;
  }
  const SquadMember& member = squad_member(c.team, champion.slot);
  const bool paint_duty = member.state != SquadMemberState::Unassigned &&
                          std::holds_alternative<PaintDuty>(member.duty);
  const float threshold = paint_duty ? PAINT_DUTY_INK : PAINT_INK;
  // With 25 ink a bot on paint duty goes on painting (above 19.2), while one on another duty stops
  // (not above 32). paint_timer stands still meanwhile.
  if (too_dangerous || !(champion.ink > threshold)) {
    brain.paint_target.reset();
    return std::nullopt;
  }
  brain.paint_timer -= c.dt;
  if (brain.paint_timer <= 0.0f) {
    // Only the first PAINT_ANCHORS nodes ahead are tried.
    std::array<std::uint32_t, PAINT_ANCHORS> ahead{};
    std::size_t anchors = 0;
    for (std::size_t i = brain.task.path_index;
         i < brain.task.path.size() && anchors < ahead.size(); ++i) {
      ahead[anchors++] = brain.task.path[i].node;
    }
    PaintTargetQuery query;
    query.team = champion.team;
    query.origin = eye_point(champion);
    query.view = aim_direction(champion);
    query.previous = brain.paint_target;
    // The span covers only the filled entries and points into the local array, so the query must
    // not outlive this block.
    query.anchor_nodes = std::span<const std::uint32_t>(ahead.data(), anchors);
    query.max_distance = std::min(preferred_range(champion), PAINT_REACH);
    brain.paint_target =
        pick_paint_target(c.view.nav, c.view.arena, c.view.node_owners, query, c.rng);
    brain.paint_timer = 0.6f + 0.7f * c.rng.uniform();
  }
  return brain.paint_target;
}

}  // namespace quillmere::bots
