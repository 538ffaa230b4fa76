// The orders of each mode and their greedy assignment to a team's bots.
#include "bots/squad_orders.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <type_traits>

#include "arena/places.hpp"
#include "bots/nav_graph.hpp"
#include "catalogue/catalogue.hpp"
#include "eng/core/check.hpp"
#include "modes/mode_state.hpp"

namespace quillmere::bots {
namespace {

constexpr glm::vec3 ARENA_CENTRE{0.0f, 2.5f, 0.0f};
// Deeper than this into the enemy's half a point is held back to the line.
constexpr float HOLD_BACK_DEPTH = 0.74f;
// The x at which team 0 reaches HOLD_BACK_DEPTH: 0.74 * 72 - 36 = 17.28. Change the two together,
// or a point crossing the limit would jump instead of stopping at the line.
constexpr float HOLD_BACK_X = 17.28f;
// Below a total weight of this much an area is not worth an order.
constexpr float MIN_AREA_WEIGHT = 2.0f;
constexpr std::size_t PAINT_ORDERS = 3;
constexpr float FLANK_SIDE = 16.0f;
constexpr float FLANK_X = 18.0f;
// A sighting this near an owned zone calls for its defence.
constexpr float ZONE_THREAT_RANGE = 10.0f;
// The bots expect the hot spot to move at every multiple of this many seconds of play.
constexpr float HOTSPOT_PERIOD = 45.0f;
// The order for the next stop appears in the last seconds before a move: at 80 s of play 10 s
// remain and there is none yet, at 81 s 9 s remain and it is given.
constexpr float HOTSPOT_LEAD = 10.0f;
// Teams with less discipline than this get no order for the next stop.
constexpr float PREPOSITION_DISCIPLINE = 0.5f;
// Cores farther than this from every living team-mate are left alone.
constexpr float CORE_REACH = 30.0f;
// A person this near an order's point mans it.
constexpr float MANNING_RANGE = 8.0f;
// Members stay on an order at least this long before competing for it again.
constexpr float KEEP_SECONDS = 5.0f;
constexpr float RECONSIDER_SECONDS = 2.5f;
// Worth 14 m of walking at DISTANCE_PER_POINT, so a slightly nearer order does not pull a bot off
// its present one.
constexpr float CONTINUITY_BONUS = 0.2f;
// Distance an Escort counts, having no point of its own.
constexpr float ESCORT_DISTANCE = 10.0f;
// Metres that cost one point of score; an Escort's fixed 10 m therefore costs about 0.14.
constexpr float DISTANCE_PER_POINT = 70.0f;

// Looks at the lowest bit alone, so the result is 0 or 1 and can index the per-team scores and
// presence.
std::uint8_t other_team(std::uint8_t team) { return static_cast<std::uint8_t>((team & 1u) ^ 1u); }

SquadOrder order(std::uint32_t id, float weight, SquadDuty duty, std::uint8_t wanted = 1,
                 bool regroup = false) {
  return SquadOrder{id, weight, duty, wanted, regroup};
}

// Moves x alone; height and z stay those of the point, so the result need not lie on a navigation
// node.
glm::vec3 held_back(std::uint8_t team, glm::vec3 point) {
  return {held_back_x(team, point.x), point.y, point.z};
}

// Sums the paintable worth of the nodes per place, scores each place at its weighted centroid, and
// turns the best PAINT_ORDERS of them into orders.
void add_paint_orders(const SquadView& view, float progress, std::vector<SquadOrder>& orders) {
  struct Area {
    float weight = 0.0f;
    glm::vec3 sum{0.0f};
  };
  std::array<Area, arena::PLACES.size()> areas{};
  // Node owners count teams from one, unlike view.team: for team 0 the enemy's paint is 2.
  const std::uint8_t enemy = static_cast<std::uint8_t>(other_team(view.team) + 1);
  // Nodes beyond the end of the owner list are left out rather than read past it.
  const std::size_t count = std::min(view.nav.nodes.size(), view.node_owners.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t owner = view.node_owners[i];
    // Enemy paint is worth more than bare floor; own paint and unpaintable ground nothing.
    const float worth = owner == OWNER_MIXED ? 1.0f : owner == enemy ? 1.8f : 0.0f;
    if (worth <= 0.0f) continue;
    // The remainder keeps the index inside the array whatever place number a node carries.
    Area& area = areas[view.nav.nodes[i].place % areas.size()];
    area.weight += worth;
    // Positions are weighted like the total, so the centroid leans towards enemy paint rather than
    // towards bare floor.
    area.sum += worth * view.nav.nodes[i].position;
  }
  struct Candidate {
    std::size_t place = 0;
    glm::vec3 centroid{0.0f};
    float score = 0.0f;
  };
  // One candidate at most per area, so a fixed list serves.
  std::array<Candidate, arena::PLACES.size()> candidates{};
  std::size_t found = 0;
  for (std::size_t place = 0; place < areas.size(); ++place) {
    const Area& area = areas[place];
    // Two mixed nodes (2.0) are too few, two enemy nodes (3.6) are enough. The test also keeps a
    // zero weight from reaching the division below.
    if (area.weight <= MIN_AREA_WEIGHT) continue;
    const glm::vec3 centroid = area.sum / area.weight;
    const Candidate candidate{
        place, centroid,
        paint_area_score(area.weight, team_depth(view.team, centroid.x), progress)};
    // Best first, equal scores in place order: the order of a stable sort, without its buffer.
    std::size_t at = found++;
    // Insertion from the back: worse candidates shift down one slot until the new one fits. The
    // strict comparison is what leaves equal scores in place order.
    for (; at > 0 && candidate.score > candidates[at - 1].score; --at) {
      candidates[at] = candidates[at - 1];
    }
    candidates[at] = candidate;
  }
  const float factor =
      PAINT_ORDER_FACTORS[static_cast<std::size_t>(view.mode.mode) % PAINT_ORDER_FACTORS.size()];
  for (std::size_t i = 0; i < std::min(found, PAINT_ORDERS); ++i) {
    const Candidate& c = candidates[i];
    // The id comes from the place, not from the rank, so a bot painting an area still finds its
    // order when the areas change rank between two builds.
    orders.push_back(order(ORDER_PAINT_BASE + static_cast<std::uint32_t>(c.place), c.score * factor,
                           PaintDuty{c.centroid}));
  }
}

// Mean position of the members still standing. With none standing it is the origin, which also
// avoids dividing by zero.
glm::vec3 team_centre(const SquadView& view) {
  glm::vec3 sum{0.0f};
  float count = 0.0f;
  for (const sim::Champion* champion : view.champion_list) {
    if (champion->team != view.team || champion->knocked_out) continue;
    sum += champion->position;
    count += 1.0f;
  }
  return count > 0.0f ? sum / count : glm::vec3(0.0f);
}

// The sighting nearest the team's centre; of equal distances the earlier.
const SquadSighting* hunted_sighting(const SquadView& view, const SquadTeam& team) {
  const glm::vec3 centre = team_centre(view);
  const SquadSighting* best = nullptr;
  float best_distance = 0.0f;
  for (const SquadSighting& sighting : team.sightings) {
    const float distance = glm::distance(sighting.point, centre);
    if (best == nullptr || distance < best_distance) {
      best = &sighting;
      best_distance = distance;
    }
  }
  return best;
}

// The flank goes to the side with fewer team-mates; an even split is a coin toss.
float flank_lateral(const SquadView& view, GameRng& rng) {
  int sides = 0;
  for (const sim::Champion* champion : view.champion_list) {
    if (champion->team != view.team || champion->knocked_out) continue;
    // Counts sides of the z axis, +1 or -1 per member: z of -3, -5 and 4 sums to -1, so the flank
    // goes to +16. A z of plain zero counts as positive.
    sides += std::signbit(champion->position.z) ? -1 : 1;
  }
  if (sides > 0) return -FLANK_SIDE;
  if (sides < 0) return FLANK_SIDE;
  // The generator is drawn from on a tie and not otherwise, so the number of draws depends on
  // where the team stands.
  return rng.uniform() < 0.5f ? -FLANK_SIDE : FLANK_SIDE;
}

void add_paint_control_orders(const SquadView& view, float progress, const SquadSighting* hunted,
                              std::vector<SquadOrder>& orders) {
  // The centre matters less as the match runs: 0.75 at the start, 0.45 at the end.
  orders.push_back(order(ORDER_CENTRE, 0.75f - 0.3f * progress, ContestDuty{false, ARENA_CENTRE}));
  if (hunted == nullptr) return;
  // Depth is judged at the sighting itself, before it is held back. For team 0 the limit of 0.62
  // lies at x = 8.64; enemies beyond it are chased with less weight.
  const float weight = team_depth(view.team, hunted->point.x) < 0.62f ? 0.85f : 0.5f;
  orders.push_back(order(ORDER_HUNT, weight, HuntDuty{held_back(view.team, hunted->point)}));
}

// With a sighting, two bots hunt it and one flanks the same point; without one, two gather at the
// centre and one flanks a fixed point. A light hold of the centre is added either way.
void add_knockout_orders(const SquadView& view, const SquadSighting* hunted, GameRng& rng,
                         std::vector<SquadOrder>& orders) {
  const float lateral = flank_lateral(view, rng);
  if (hunted != nullptr) {
    const glm::vec3 point = held_back(view.team, hunted->point);
    orders.push_back(order(ORDER_HUNT, 1.15f, HuntDuty{point}, 2));
    orders.push_back(order(ORDER_FLANK, 0.85f, FlankDuty{point, lateral}));
  } else {
    orders.push_back(order(ORDER_CENTRE, 1.0f, ContestDuty{false, ARENA_CENTRE}, 2, true));
    // On the enemy's side for either team: x = 18 for team 0, -18 for team 1. That is depth 0.75,
    // just past the hold-back line, and it is not held back.
    const glm::vec3 flank{(view.team & 1u) == 0 ? FLANK_X : -FLANK_X, 0.0f, 0.0f};
    orders.push_back(order(ORDER_FLANK, 0.8f, FlankDuty{flank, lateral}));
  }
  orders.push_back(order(ORDER_HOLD_CENTRE, 0.5f, HoldDuty{ARENA_CENTRE}));
}

bool sighting_near(const SquadTeam& team, glm::vec3 point) {
  return std::any_of(team.sightings.begin(), team.sightings.end(), [&](const SquadSighting& s) {
    return glm::distance(s.point, point) <= ZONE_THREAT_RANGE;
  });
}

// Gives one order per zone: contest an own zone under threat, hold a quiet one, contest any other.
void add_outposts_orders(const SquadView& view, const SquadTeam& team,
                         std::vector<SquadOrder>& orders) {
  const std::uint8_t enemy = other_team(view.team);
  const auto owned = std::count_if(view.mode.zones.begin(), view.mode.zones.end(),
                                   [&](const modes::Zone& z) { return z.owner == view.team; });
  const float hold_weight = owned >= 2 ? 0.6f : 0.4f;
  // A team that holds two or more zones and leads halves its appetite for more.
  const bool leads = view.mode.scores[view.team & 1u] > view.mode.scores[enemy];
  // The halving touches the weights of zones the team does not own; holding and defending keep
  // theirs.
  const float appetite = owned >= 2 && leads ? 0.5f : 1.0f;
  for (std::size_t i = 0; i < view.mode.zones.size(); ++i) {
    const modes::Zone& zone = view.mode.zones[i];
    // The id follows the zone and not the duty, so a bot holding a zone keeps its order when a
    // threat turns it into a contest; keep_or_free then hands it the new duty.
    const std::uint32_t id = ORDER_ZONE_BASE + static_cast<std::uint32_t>(i);
    const ContestDuty contest{true, zone.position};
    if (zone.owner == view.team) {
      if (zone.presence[enemy] > 0 || sighting_near(team, zone.position)) {
        orders.push_back(order(id, 1.2f, contest));
      } else {
        orders.push_back(order(id, hold_weight, HoldDuty{zone.position}));
      }
      continue;
    }
    const bool enemy_owned = zone.owner == enemy;
    // Zones nearer the team's own end weigh more. An enemy zone at depth 0.75 gives 0.85 + 0.1125
    // + 0.1 = 1.0625, or about 0.53 with the appetite halved.
    const float weight = (0.85f + 0.45f * (1.0f - team_depth(view.team, zone.position.x)) +
                          (enemy_owned ? 0.1f : 0.0f)) *
                         appetite;
    orders.push_back(order(id, weight, contest, enemy_owned ? 2 : 1, enemy_owned));
  }
}

void add_hotspot_orders(const SquadView& view, std::vector<SquadOrder>& orders) {
  // The spot is zone 0; without it there is nothing to aim at, and the paint, escort and ping
  // orders stand alone.
  if (view.mode.zones.empty()) return;
  const glm::vec3 spot = view.mode.zones[0].position;
  orders.push_back(order(ORDER_ZONE_BASE, 1.4f, ContestDuty{true, spot}, 2));
  orders.push_back(order(ORDER_ZONE_BASE + 1, 0.75f, PaintDuty{spot}));
  orders.push_back(order(ORDER_ZONE_BASE + 2, 0.7f, HoldDuty{spot}));
  // Ranges from just above 0 to 45: at 100 s of play the remainder is 10, so 35 s are left. On an
  // exact multiple it starts again at 45.
  const float until_move = HOTSPOT_PERIOD - std::fmod(view.clock.elapsed, HOTSPOT_PERIOD);
  if (until_move >= HOTSPOT_LEAD || view.discipline < PREPOSITION_DISCIPLINE) return;
  // The remainder wraps from the last stop back to the first.
  const modes::ZonePoint& next =
      modes::HOTSPOT_STOPS[(view.mode.hotspot_stop + 1) % modes::HOTSPOT_STOPS.size()];
  // A stop has no height of its own here, so the cell's first node supplies the point; an empty
  // cell falls back to the stop at height zero.
  const std::span<const std::uint32_t> cell = nodes_in_cell(view.nav, next.x, next.z);
  const glm::vec3 point =
      cell.empty() ? glm::vec3(next.x, 0.0f, next.z) : nav_node(view.nav, cell.front()).position;
  orders.push_back(order(ORDER_NEXT_STOP, 1.0f, ContestDuty{true, point}));
}

bool team_mate_within(const SquadView& view, glm::vec3 point, float range) {
  return std::any_of(view.champion_list.begin(), view.champion_list.end(),
                     [&](const sim::Champion* c) {
                       return c->team == view.team && !c->knocked_out &&
                              glm::distance(c->position, point) <= range;
                     });
}

void add_harvest_orders(const SquadView& view, const SquadSighting* hunted,
                        std::vector<SquadOrder>& orders) {
  for (const modes::Core& core : view.mode.cores) {
    if (core.taken || !team_mate_within(view, core.position, CORE_REACH)) continue;
    // Denying an own core is worth less than scoring an enemy one.
    const float weight = core.team == view.team ? 0.8f : 1.35f;
    // The order id takes the low 20 bits of the core's id, which bounds how far it can rise above
    // its base; the duty carries the full id.
    orders.push_back(
        order(ORDER_CORE_BASE + (core.id & 0xFFFFFu), weight, CoreDuty{core.id, core.position}));
  }
  if (hunted != nullptr) {
    orders.push_back(order(ORDER_HUNT, 1.0f, HuntDuty{held_back(view.team, hunted->point)}, 2));
  } else {
    orders.push_back(order(ORDER_CENTRE, 0.9f, ContestDuty{false, ARENA_CENTRE}, 2, true));
  }
}

// Offers to accompany each standing team-mate who is not a bot, so bots are not sent to escort one
// another.
void add_escort_orders(const SquadView& view, std::vector<SquadOrder>& orders) {
  for (const sim::Champion* champion : view.champion_list) {
    if (champion->team != view.team || champion->knocked_out || is_bot_slot(view, champion->slot))
      continue;
    orders.push_back(order(ORDER_ESCORT_BASE + champion->slot, 0.62f, EscortDuty{champion->slot}));
  }
}

// One order per marker, with its id taken from the marker's slot: a later ping of another kind
// from that slot keeps the id and changes the duty.
SquadOrder ping_answer(const SquadMarker& marker) {
  const std::uint32_t id = ORDER_PING_BASE + marker.slot;
  switch (marker.kind) {
    case callouts::PingKind::Enemy:
      return order(id, 1.1f, HuntDuty{marker.point});
    case callouts::PingKind::Push:
      return order(id, 1.7f, ContestDuty{false, marker.point}, 2);
    case callouts::PingKind::Hold:
      return order(id, 1.6f, HoldDuty{marker.point});
    case callouts::PingKind::Core:
      return order(id, 1.1f, HuntDuty{marker.point});
    case callouts::PingKind::Moving:
      return order(id, 1.0f, EscortDuty{marker.slot});
    case callouts::PingKind::Backup:
      return order(id, 1.9f, EscortDuty{marker.slot}, 2);
  }
  // The switch has no default, so a compiler can warn about a kind without an answer; a value
  // matching no case ends here.
  CHECK(false, "ping kind out of range");
  return {};
}

// The pointer leads into the given list and holds while that list is unchanged; keep_or_free
// relies on this to work out an index.
const SquadOrder* order_with_id(std::span<const SquadOrder> orders, std::uint32_t id) {
  const auto it =
      std::find_if(orders.begin(), orders.end(), [&](const SquadOrder& o) { return o.id == id; });
  return it == orders.end() ? nullptr : &*it;
}

// People near an objective count as manning it: the first order whose point is within reach.
void count_people(const SquadView& view, std::span<const SquadOrder> orders,
                  std::vector<std::uint32_t>& manned) {
  for (const sim::Champion* champion : view.champion_list) {
    if (champion->team != view.team || champion->knocked_out || is_bot_slot(view, champion->slot))
      continue;
    for (std::size_t i = 0; i < orders.size(); ++i) {
      // Escorts have no point, so people standing near do not man them.
      const std::optional<glm::vec3> point = duty_point(orders[i].duty);
      if (point && glm::distance(*point, champion->position) <= MANNING_RANGE) {
        ++manned[i];
        // One person mans one order at most; where points overlap, the earlier order in the list
        // gets the count.
        break;
      }
    }
  }
}

// Bots that keep their orders count as manning them; the others replace free_bots' contents, in
// list order.
void keep_or_free(const SquadView& view, SquadTeam& team, std::span<const SquadOrder> orders,
                  std::vector<std::uint32_t>& manned,
                  std::vector<const sim::Champion*>& free_bots) {
  free_bots.clear();
  for (const sim::Champion* champion : view.champion_list) {
    // Knocked-out bots are not skipped, unlike people in count_people, so they too keep orders and
    // receive new ones.
    if (champion->team != view.team || !is_bot_slot(view, champion->slot)) continue;
    SquadMember& member = squad_member(team, champion->slot);
    // Keeping needs an assignment younger than KEEP_SECONDS and an order with the same id in the
    // new list. A bot whose order has vanished is freed at once.
    const SquadOrder* kept =
        member.state != SquadMemberState::Unassigned && member.assigned_for < KEEP_SECONDS
            ? order_with_id(orders, member.order_id)
            : nullptr;
    if (kept == nullptr) {
      free_bots.push_back(champion);
      continue;
    }
    // Counted before the free bots choose, so they see these places as filled. The subtraction
    // gives the order's index because kept points into orders.
    ++manned[static_cast<std::size_t>(kept - orders.data())];
    // Its point may have moved.
    member.duty = kept->duty;
  }
}

// Must compare the old order id before overwriting it: the same id continues the assignment,
// another id starts a new one.
void take_order(SquadMember& member, const SquadOrder& taken) {
  if (member.state != SquadMemberState::Unassigned && member.order_id == taken.id) {
    // Reconsidered again 2.5 s later; a regrouping member keeps gathering.
    member.assigned_for = std::min(member.assigned_for, RECONSIDER_SECONDS);
  } else {
    member.state = SquadMemberState::Active;
    member.assigned_for = 0.0f;
  }
  member.duty = taken.duty;
  member.order_id = taken.id;
}

}  // namespace

// 0 at the team's own end (x = -36 for team 0), 0.5 in the middle, 1 at the enemy's end. Not
// clamped, so x beyond 36 either way leaves that range.
float team_depth(std::uint8_t team, float x) {
  return (team & 1u) == 0 ? (36.0f + x) / 72.0f : (36.0f - x) / 72.0f;
}

float held_back_x(std::uint8_t team, float x) {
  if (team_depth(team, x) <= HOLD_BACK_DEPTH) return x;
  return (team & 1u) == 0 ? HOLD_BACK_X : -HOLD_BACK_X;
}

// The floor of one second avoids dividing by zero, and the clamp holds progress at 1 once the
// duration has passed.
float match_progress(const sim::MatchClock& clock) {
  return std::clamp(clock.elapsed / std::max(clock.duration, 1.0f), 0.0f, 1.0f);
}

std::uint8_t bot_role(const sim::Champion& champion) {
  const catalogue::PrimaryDef& primary =
      catalogue::PRIMARIES[champion.primary % catalogue::PRIMARIES.size()];
  return catalogue::CLASS_ROLES[primary.weapon_class];
}

// Escorts follow a person and yield none. Any other duty type must have a point member, or this
// does not compile.
std::optional<glm::vec3> duty_point(const SquadDuty& duty) {
  return std::visit(
      [](const auto& d) -> std::optional<glm::vec3> {
        if constexpr (std::is_same_v<std::decay_t<decltype(d)>, EscortDuty>) {
          return std::nullopt;
        } else {
          return d.point;
        }
      },
      duty);
}

bool is_bot_slot(const SquadView& view, std::uint8_t slot) {
  return std::find(view.bot_slots.begin(), view.bot_slots.end(), slot) != view.bot_slots.end();
}

float paint_area_score(float weight, float depth, float progress) {
  const float middle = std::max(1.45f - 1.9f * std::abs(depth - 0.55f), 0.25f);
  // Deep in the enemy's end painting is risky.
  const float risk = depth > 0.82f ? 0.5f : 1.0f;
  // Blends the depth factor towards 1 with the square of progress, so late in the match depth
  // counts less. At depth 0.25 the factor is 0.88; half-way through it becomes 0.12 * 0.25 + 0.88
  // = 0.91.
  const float late = (1.0f - middle) * progress * progress + middle;
  // Weight stops counting at 110, and the cap holds a full area in the best spot to 1.15 instead
  // of 1.45.
  return std::min(std::min(weight / 110.0f, 1.0f) * late * risk, 1.15f);
}

// List order matters later: count_people takes the first order in reach, and in
// assign_squad_orders the earlier of two equal scores wins.
void build_squad_orders(const SquadView& view, const SquadTeam& team, GameRng& rng,
                        std::vector<SquadOrder>& orders) {
  orders.clear();
  const float progress = match_progress(view.clock);
  add_paint_orders(view, progress, orders);
  // Null when the team has no sightings. It points into team.sightings, which must stay unchanged
  // while the orders are built.
  const SquadSighting* hunted = hunted_sighting(view, team);
  switch (view.mode.mode) {
    case modes::GameMode::PaintControl:
      add_paint_control_orders(view, progress, hunted, orders);
      break;
    case modes::GameMode::Knockout:
      add_knockout_orders(view, hunted, rng, orders);
      break;
    case modes::GameMode::Outposts:
      add_outposts_orders(view, team, orders);
      break;
    case modes::GameMode::Hotspot:
      add_hotspot_orders(view, orders);
      break;
    case modes::GameMode::Harvest:
      add_harvest_orders(view, hunted, orders);
      break;
  }
  add_escort_orders(view, orders);
  for (const SquadMarker& marker : team.markers) orders.push_back(ping_answer(marker));
}

float squad_order_score(const SquadOrder& order, bool manned, float manned_factor,
                        const sim::Champion& bot, const SquadMember& member) {
  // A filled order loses weight but stays open. A weight of 1.2 at a factor of 0.5 counts 0.6; at
  // 35 m another 0.5 goes for distance, before the role bonus.
  const float weight = order.weight * (manned ? manned_factor : 1.0f);
  const std::optional<glm::vec3> point = duty_point(order.duty);
  const float distance = point ? glm::distance(bot.position, *point) : ESCORT_DISTANCE;
  float score =
      weight + ROLE_BONUS[order.duty.index()][bot_role(bot)] - distance / DISTANCE_PER_POINT;
  if (member.state != SquadMemberState::Unassigned && member.order_id == order.id)
    score += CONTINUITY_BONUS;
  return score;
}

// Each round scores every free bot against every order and settles the single best pair, then
// scores afresh, since that choice may have filled an order for the rest.
void assign_squad_orders(const SquadView& view, SquadTeam& team, std::span<const SquadOrder> orders,
                         GameRng& rng, SquadPlanScratch& scratch) {
  std::vector<std::uint32_t>& manned = scratch.manned;
  manned.assign(orders.size(), 0);
  count_people(view, orders, manned);
  std::vector<const sim::Champion*>& free_bots = scratch.free_bots;
  keep_or_free(view, team, orders, manned, free_bots);
  // With nothing to hand out, freed bots keep the state and duty they had.
  if (orders.empty()) return;
  // Undisciplined teams crowd onto manned orders and choose more at random.
  const float discipline = view.discipline;
  // From 0.22 at full discipline to 0.67 at none; the random spread below goes from 0.08 to 0.58.
  const float manned_factor = 0.22f + 0.45f * (1.0f - discipline);
  const float spread = 0.08f + 0.5f * (1.0f - discipline);
  while (!free_bots.empty()) {
    std::size_t best_bot = 0;
    std::size_t best_order = 0;
    float best_score = 0.0f;
    bool scored = false;
    for (std::size_t b = 0; b < free_bots.size(); ++b) {
      const SquadMember& member = squad_member(team, free_bots[b]->slot);
      for (std::size_t o = 0; o < orders.size(); ++o) {
        // Each pair draws anew in each round: 3 bots and 5 orders take 15 + 10 + 5 = 30 draws.
        // Altering the loops changes which draw falls to which pair.
        const float score = squad_order_score(orders[o], manned[o] >= orders[o].wanted,
                                              manned_factor, *free_bots[b], member) +
                            spread * rng.uniform();
        // The flag lets the first pair win whatever its score, since distance can push all scores
        // below zero.
        if (!scored || score > best_score) {
          best_bot = b;
          best_order = o;
          best_score = score;
          scored = true;
        }
      }
    }
    ++manned[best_order];
    take_order(squad_member(team, free_bots[best_bot]->slot), orders[best_order]);
    // Overwrites the chosen bot with the last and shortens the list, so each round removes one bot
    // and the loop ends. The order of the remaining bots may change.
    free_bots[best_bot] = free_bots.back();
    free_bots.pop_back();
  }
}

}  // namespace quillmere::bots
