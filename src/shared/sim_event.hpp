// The fixed-size record of one change to shared match state; every peer applies the same events
// through the one consumer, so a local action and a peer's action take the same path.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <variant>

#include "shared/paint_splat.hpp"
#include "shared/ping_kind.hpp"
#include "shared/slot_kind.hpp"

namespace quillmere::net {

// Field order in every kind is the order online play writes them on the wire.

// A champion was placed on a spawn point.
struct Spawned {
  std::uint8_t slot = 0;
  std::uint8_t team = 0;
  // Index into the arena's one list of spawn points, shared by both teams.
  std::uint8_t spawn_index = 0;
};

struct Hit {
  std::uint8_t victim = 0;
  std::uint8_t attacker = 0;
  // Health points before armour and modifiers.
  float damage = 0.0f;
  // The loadout slot the shot, blast or device came from.
  catalogue::SlotKind source = catalogue::SlotKind::Primary;
  // Area damage: the victim's blast modifier applies.
  bool blast = false;
};

struct Knockout {
  std::uint8_t victim = 0;
  std::uint8_t attacker = 0;
  catalogue::SlotKind source = catalogue::SlotKind::Primary;
};

enum class StatusKind : std::uint8_t { Marked = 0, Blind = 1, SlowDrain = 2 };
// Decoding from a packet rejects values past the last.
constexpr std::uint64_t codec_enum_count(StatusKind) { return 3; }

struct Status {
  std::uint8_t target = 0;
  StatusKind status = StatusKind::Marked;
  float duration = 0.0f;
};

enum class TeamEffectKind : std::uint8_t { Recon = 0, Armor = 1, Overclock = 2, Emp = 3 };
constexpr std::uint64_t codec_enum_count(TeamEffectKind) { return 4; }

struct TeamEffect {
  // The receiving team.
  std::uint8_t team = 0;
  TeamEffectKind effect = TeamEffectKind::Recon;
  float duration = 0.0f;
  // Armour points for Armor, 0 otherwise.
  float power = 0.0f;
};

struct Cataclysm {
  // Team of the deploying champion.
  std::uint8_t team = 0;
};

// A barrier wall.
struct Ability {
  // The foot of the wall, metres.
  glm::vec3 position{0.0f};
  // True: the wall's length runs along z; false: along x.
  bool axis_z = false;
  std::uint8_t team = 0;
  float life = 0.0f;
  float length = 0.0f;
};

// A Harvest core pick-up.
struct Core {
  // Knocked-out champion's slot * 65536 + its knock-out count.
  std::uint32_t core_id = 0;
  std::uint8_t picker = 0;
};

struct Ping {
  std::uint8_t sender = 0;
  // The team shown the ping.
  std::uint8_t team = 0;
  callouts::PingKind kind = callouts::PingKind::Enemy;
  // Metres, unlike the paint events.
  glm::vec3 position{0.0f};
};

struct LoadoutChange {
  std::uint8_t slot = 0;
  std::uint8_t primary = 0;
  std::uint8_t secondary = 0;
  std::uint8_t special = 0;
};

// The alternative index is the event kind byte: keep the order.
using SimEvent = std::variant<Spawned, paint::PaintSplat, Hit, Knockout, Status, TeamEffect,
                              Cataclysm, Ability, Core, Ping, LoadoutChange>;

enum class SimEventKind : std::uint8_t {
  Spawned = 0,
  PaintSplat = 1,
  Hit = 2,
  Knockout = 3,
  Status = 4,
  TeamEffect = 5,
  Cataclysm = 6,
  Ability = 7,
  Core = 8,
  Ping = 9,
  LoadoutChange = 10,
};

inline SimEventKind event_kind(const SimEvent& event) {
  return static_cast<SimEventKind>(event.index());
}

}  // namespace quillmere::net
