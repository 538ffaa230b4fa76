// What the next match is made of: who steers each champion slot, with which items, for how long
// and in which mode; written before entering the match and only read there.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "shared/peer_id.hpp"

namespace quillmere {

enum class ControllerKind : std::uint8_t { Local = 0, Bot = 1, Remote = 2 };

// Who steers a champion; `peer` means something only for Remote.
struct Controller {
  ControllerKind kind = ControllerKind::Local;
  PeerId peer{};

  static Controller local() { return Controller{ControllerKind::Local, {}}; }
  static Controller bot() { return Controller{ControllerKind::Bot, {}}; }
  static Controller remote(PeerId peer) { return Controller{ControllerKind::Remote, peer}; }

  bool is_local() const { return kind == ControllerKind::Local; }
  bool is_bot() const { return kind == ControllerKind::Bot; }
  bool is_remote() const { return kind == ControllerKind::Remote; }

  bool operator==(const Controller&) const = default;
};

struct SlotRecord {
  Controller controller;
  // The player's Reforge count (0 for bots): it feeds the name mark.
  std::uint32_t reforges = 0;
  std::uint8_t slot = 0;
  // 0 orange (west base) or 1 teal (east base).
  std::uint8_t team = 0;
  // 0..3 within the team: it places the champion on the spawn line.
  std::uint8_t team_index = 0;
  // Catalogue row indices.
  std::uint8_t primary = 0;
  std::uint8_t secondary = 0;
  std::uint8_t special = 0;

  bool operator==(const SlotRecord&) const = default;
};

struct MatchSetup {
  // In slot order.
  std::vector<SlotRecord> slots;
  // Seconds.
  float length = 0.0f;
  bool online = false;
  // GameMode byte: 0 Paint Control, 1 Knockout, 2 Outposts, 3 Hotspot, 4 Harvest.
  std::uint8_t mode = 0;
};

inline constexpr std::size_t NAMED_SLOTS = 16;

// Per-slot Reforge counts of the current match, for the players' display names.
struct ChampionNames {
  std::array<std::uint32_t, NAMED_SLOTS> reforges{};
};

}  // namespace quillmere
