// Each team's squad: what it has seen and been told, its danger and occupancy maps, rallies,
// and every member's order; plus the paint owner of every navigation node.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <variant>
#include <vector>

#include "bots/stimuli.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "shared/bot_stats.hpp"
#include "shared/ping_kind.hpp"

namespace quillmere::bots {

// Member records are indexed by slot & 15; slots 0 to 7 use the first eight.
inline constexpr std::size_t SQUAD_MEMBER_ENTRIES = 16;

struct SquadSighting {
  glm::vec3 point{0.0f};
  glm::vec3 velocity{0.0f};
  // Seconds since.
  float age = 0.0f;
  std::uint8_t enemy = 0;

  bool operator==(const SquadSighting&) const = default;
};

// The latest ping of a person team-mate.
struct SquadMarker {
  glm::vec3 point{0.0f};
  float seconds_left = 14.0f;
  std::uint8_t slot = 0;
  callouts::PingKind kind = callouts::PingKind::Enemy;

  bool operator==(const SquadMarker&) const = default;
};

// Where a team-mate was knocked out.
struct KoMarker {
  glm::vec3 point{0.0f};
  float seconds_left = 12.0f;

  bool operator==(const KoMarker&) const = default;
};

// Where the members of a regrouping order gather.
struct Rally {
  std::uint32_t order_id = 0;
  // Re-plans waited so far.
  float waited = 0.0f;
  glm::vec3 point{0.0f};

  bool operator==(const Rally&) const = default;
};

// The duties an order gives, in tag order.
struct ContestDuty {
  // The point is a mode zone to stand in.
  bool objective = false;
  glm::vec3 point{0.0f};
  bool operator==(const ContestDuty&) const = default;
};
struct HoldDuty {
  glm::vec3 point{0.0f};
  bool operator==(const HoldDuty&) const = default;
};
struct PaintDuty {
  glm::vec3 point{0.0f};
  bool operator==(const PaintDuty&) const = default;
};
struct EscortDuty {
  // The team-mate's slot.
  std::uint8_t escort = 0;
  bool operator==(const EscortDuty&) const = default;
};
struct FlankDuty {
  glm::vec3 point{0.0f};
  // +16 or -16 m along z, on the side with fewer team-mates.
  float lateral = 0.0f;
  bool operator==(const FlankDuty&) const = default;
};
struct CoreDuty {
  std::uint32_t core_id = 0;
  glm::vec3 point{0.0f};
  bool operator==(const CoreDuty&) const = default;
};
struct HuntDuty {
  glm::vec3 point{0.0f};
  bool operator==(const HuntDuty&) const = default;
};

// The tag is the alternative's index: Contest 0, Hold 1, Paint 2, Escort 3, Flank 4, Core 5,
// Hunt 6.
using SquadDuty =
    std::variant<ContestDuty, HoldDuty, PaintDuty, EscortDuty, FlankDuty, CoreDuty, HuntDuty>;

struct SquadOrder {
  // Stable across re-plans: 1-4 mode orders, 10 + i zone i, 13 the next hot-spot stop,
  // 100 + place painting, 200 + slot escort, 300 + slot ping answer, 1000 + core id & 0xFFFFF.
  std::uint32_t id = 0;
  float weight = 0.0f;
  SquadDuty duty;
  // Members wanted.
  std::uint8_t wanted = 0;
  // Members gather at a rally point before going.
  bool regroup = false;

  bool operator==(const SquadOrder&) const = default;
};

enum class SquadMemberState : std::uint32_t { Active = 0, Regroup = 1, Unassigned = 2 };

struct SquadMember {
  SquadMemberState state = SquadMemberState::Unassigned;
  // Only meaningful in Regroup.
  glm::vec3 rally_point{0.0f};
  // A copy of the assigned order's duty.
  SquadDuty duty;
  std::uint32_t order_id = 0;
  // Seconds on this order.
  float assigned_for = 0.0f;

  bool operator==(const SquadMember&) const = default;
};

struct SquadTeam {
  std::vector<SquadSighting> sightings;
  std::vector<SquadMarker> markers;
  // One value per navigation sector.
  std::vector<float> danger;
  std::vector<float> occupancy;
  // The sectors each member's route claims, by slot & 15.
  std::array<std::vector<std::uint16_t>, SQUAD_MEMBER_ENTRIES> member_sectors;
  std::vector<KoMarker> ko_markers;
  std::vector<Rally> rallies;
  std::array<SquadMember, SQUAD_MEMBER_ENTRIES> members;
  // Seconds to the next re-plan.
  float replan_timer = 0.0f;
  // Grows with enemy knock-outs, fades over time, never below 0.
  float momentum = 0.0f;
  // The team's bots do not ping while it is above 0 seconds.
  float ping_cooldown = 0.0f;

  bool operator==(const SquadTeam&) const = default;
};

struct Squads {
  // By team & 1.
  std::array<SquadTeam, 2> teams;
  // Paint owner per navigation node, as node_paint_owners writes it.
  std::vector<std::uint8_t> node_owners;
  // Seconds to the next owner refresh.
  float node_owner_timer = 0.0f;

  bool operator==(const Squads&) const = default;
};

// Empty lists, zero timers, every member Unassigned.
Squads default_squads();

SquadTeam& squad_team(Squads& squads, std::uint8_t team);
const SquadTeam& squad_team(const Squads& squads, std::uint8_t team);
SquadMember& squad_member(SquadTeam& team, std::uint8_t slot);
const SquadMember& squad_member(const SquadTeam& team, std::uint8_t slot);

// Counts both teams' ping cooldowns down by dt, never below 0.
void count_down_ping_cooldowns(Squads& squads, float dt);

// Every match frame, playing or not, beside the ping button's own timers.
void cool_bot_pings(eng::Res<eng::Time> time, eng::ResMut<Squads> squads);

// On entering a match: fresh squads, empty inboxes and zero statistics, whatever the last
// match left.
void reset_squads(eng::ResMut<Squads> squads, eng::ResMut<Stimuli> stimuli,
                  eng::ResMut<BotStats> stats);

}  // namespace quillmere::bots
