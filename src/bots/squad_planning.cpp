// Ageing, the sector maps, the rally step and the call-outs of a team's squad planner.
#include "bots/squad_planning.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <glm/geometric.hpp>
#include <optional>

#include "bots/nav_graph.hpp"
#include "bots/squad_orders.hpp"
#include "eng/core/check.hpp"

namespace quillmere::bots {
namespace {

constexpr float SIGHTING_SECONDS = 10.0f;
constexpr float KO_MARKER_SECONDS = 12.0f;
constexpr float KO_MARKER_DANGER = 0.8f;
constexpr float MOMENTUM_DECAY = 0.15f;
// Below this discipline a team never regroups.
constexpr float RALLY_DISCIPLINE = 0.5f;
// Members farther than this from their order's point gather first.
constexpr float RALLY_FAR = 16.0f;
// How far back towards the own base the rally stands.
constexpr float RALLY_BACK = 13.0f;
constexpr float RALLY_GATHERED = 6.0f;
constexpr float RALLY_MAX_WAIT = 7.0f;
// A team on a run of knock-outs goes at once.
constexpr float MOMENTUM_GO = 1.5f;

void age_team(SquadTeam& team, float dt) {
  for (SquadSighting& s : team.sightings) s.age += dt;
  std::erase_if(team.sightings, [](const SquadSighting& s) { return s.age >= SIGHTING_SECONDS; });
  for (SquadMarker& m : team.markers) m.seconds_left -= dt;
  std::erase_if(team.markers, [](const SquadMarker& m) { return m.seconds_left <= 0.0f; });
  for (KoMarker& k : team.ko_markers) k.seconds_left -= dt;
  std::erase_if(team.ko_markers, [](const KoMarker& k) { return k.seconds_left <= 0.0f; });
  team.momentum = std::max(0.0f, team.momentum - MOMENTUM_DECAY * dt);
  for (SquadMember& member : team.members) {
    if (member.state != SquadMemberState::Unassigned) member.assigned_for += dt;
  }
}

// Fresh danger from sightings (projected forward by up to a second) and knock-out spots, blended
// half and half with the old map, so a threat that is gone halves every re-plan.
void rebuild_danger(const SquadView& view, SquadTeam& team, std::vector<float>& fresh) {
  const std::size_t sectors = view.nav.sector_centroids.size();
  fresh.assign(sectors, 0.0f);
  for (const SquadSighting& s : team.sightings) {
    const float amount = std::max(0.0f, 1.0f - s.age / SIGHTING_SECONDS);
    spread_sector_influence(view.nav, fresh, s.point + s.velocity * std::min(s.age, 1.0f), amount);
  }
  for (const KoMarker& k : team.ko_markers) {
    spread_sector_influence(view.nav, fresh, k.point,
                            k.seconds_left / KO_MARKER_SECONDS * KO_MARKER_DANGER);
  }
  team.danger.resize(sectors, 0.0f);
  for (std::size_t i = 0; i < sectors; ++i)
    team.danger[i] = 0.5f * fresh[i] + 0.5f * team.danger[i];
}

void rebuild_occupancy(const SquadView& view, SquadTeam& team) {
  const std::size_t sectors = view.nav.sector_centroids.size();
  team.occupancy.assign(sectors, 0.0f);
  for (const std::vector<std::uint16_t>& claims : team.member_sectors) {
    for (const std::uint16_t sector : claims) {
      CHECK(sector < sectors, "member sector index out of range");
      team.occupancy[sector] += 1.0f;
    }
  }
}

struct Snapshot {
  bool assigned = false;
  std::uint32_t order_id = 0;
};

glm::vec3 new_rally_point(const SquadView& view, glm::vec3 target) {
  const float back = (view.team & 1u) == 0 ? -RALLY_BACK : RALLY_BACK;
  const glm::vec3 candidate{target.x + back, 0.0f, target.z};
  const std::optional<std::uint32_t> node = nearest_node(view.nav, candidate);
  return node ? nav_node(view.nav, *node).position : candidate;
}

// Holds the far members of a regrouping order at a rally point until two of them have gathered,
// seven re-plans have passed or the team's momentum carries it; returns whether the order goes.
bool rally_order(const SquadView& view, SquadTeam& team, const SquadOrder& order,
                 glm::vec3 target) {
  std::vector<std::size_t> far;
  std::vector<std::size_t> members;
  for (std::size_t i = 0; i < team.members.size(); ++i) {
    const SquadMember& m = team.members[i];
    if (m.state == SquadMemberState::Unassigned || m.order_id != order.id) continue;
    members.push_back(i);
    const sim::Champion* c = champion_with_slot(view.champion_list, static_cast<std::uint8_t>(i));
    if (c != nullptr && !c->knocked_out && glm::distance(c->position, target) > RALLY_FAR)
      far.push_back(i);
  }
  const auto serves = [&](const Rally& r) { return r.order_id == order.id; };
  if (far.size() < 2) {
    for (const std::size_t i : members) team.members[i].state = SquadMemberState::Active;
    std::erase_if(team.rallies, serves);
    return false;
  }
  const auto rally = std::find_if(team.rallies.begin(), team.rallies.end(), serves);
  bool long_wait = false;
  glm::vec3 point{0.0f};
  if (rally != team.rallies.end()) {
    point = rally->point;
    rally->waited += 1.0f;
    long_wait = rally->waited >= RALLY_MAX_WAIT;
  } else {
    point = new_rally_point(view, target);
    team.rallies.push_back(Rally{order.id, 0.0f, point});
  }
  const auto near = std::count_if(far.begin(), far.end(), [&](std::size_t i) {
    const sim::Champion* c = champion_with_slot(view.champion_list, static_cast<std::uint8_t>(i));
    return glm::distance(c->position, point) < RALLY_GATHERED;
  });
  const bool go = long_wait || near >= 2 || team.momentum >= MOMENTUM_GO;
  for (const std::size_t i : far) {
    SquadMember& m = team.members[i];
    if (go) {
      m.state = SquadMemberState::Active;
    } else {
      m.state = SquadMemberState::Regroup;
      m.rally_point = point;
    }
  }
  if (go) std::erase_if(team.rallies, serves);
  return go;
}

// A bot that has newly taken up a team-mate's ping says it is on its way, once.
void acknowledge_pings(const SquadView& view, const SquadTeam& team,
                       const std::array<Snapshot, SQUAD_MEMBER_ENTRIES>& before,
                       std::vector<PingRequest>& requests) {
  for (const std::uint8_t slot : view.bot_slots) {
    const SquadMember& m = squad_member(team, slot);
    const Snapshot& was = before[slot & 15u];
    if (m.state == SquadMemberState::Unassigned || m.order_id < ORDER_PING_BASE ||
        m.order_id >= ORDER_PING_BASE + 100 || (was.assigned && was.order_id == m.order_id))
      continue;
    const auto marker = std::find_if(team.markers.begin(), team.markers.end(), [&](const auto& k) {
      return ORDER_PING_BASE + k.slot == m.order_id;
    });
    if (marker != team.markers.end())
      requests.push_back(PingRequest{marker->point, slot, callouts::PingKind::Moving});
  }
}

void call_push(const SquadView& view, glm::vec3 point, std::vector<PingRequest>& requests) {
  for (const std::uint8_t slot : view.bot_slots) {
    const sim::Champion* c = champion_with_slot(view.champion_list, slot);
    if (c == nullptr || c->team != view.team || c->knocked_out) continue;
    requests.push_back(PingRequest{point, slot, callouts::PingKind::Push});
    return;
  }
}

}  // namespace

void plan_squads(const SquadView& view, SquadTeam& team, GameRng& rng, float dt,
                 std::vector<PingRequest>& requests, SquadPlanScratch& scratch) {
  age_team(team, dt);
  team.replan_timer -= dt;
  if (team.replan_timer > 0.0f) return;
  team.replan_timer = SQUAD_REPLAN_SECONDS;

  rebuild_danger(view, team, scratch.fresh_danger);
  rebuild_occupancy(view, team);
  std::vector<SquadOrder>& orders = scratch.orders;
  build_squad_orders(view, team, rng, orders);
  std::array<Snapshot, SQUAD_MEMBER_ENTRIES> before{};
  for (std::size_t i = 0; i < before.size(); ++i) {
    before[i] = {team.members[i].state != SquadMemberState::Unassigned, team.members[i].order_id};
  }
  assign_squad_orders(view, team, orders, rng, scratch);

  std::optional<glm::vec3> push;
  if (view.discipline >= RALLY_DISCIPLINE) {
    for (const SquadOrder& order : orders) {
      const std::optional<glm::vec3> target = duty_point(order.duty);
      if (!order.regroup || !target) continue;
      // A later order's push point overwrites an earlier one's.
      if (rally_order(view, team, order, *target)) push = *target;
    }
  }
  acknowledge_pings(view, team, before, requests);
  if (push && !view.bot_slots.empty()) call_push(view, *push, requests);
}

}  // namespace quillmere::bots
