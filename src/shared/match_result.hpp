// The record of the last match as the results screen and the podium show it: one row per
// champion, the podium loadouts, coverage, scores, the winner and the experience it earned.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/game_mode.hpp"
#include "shared/match_award.hpp"

namespace quillmere {

// Field order is the sort order of the results table.
struct ResultRow {
  std::uint8_t team = 0;
  std::uint8_t slot = 0;
  std::uint16_t knockouts = 0;
  std::uint16_t downs = 0;
  bool local = false;

  auto operator<=>(const ResultRow&) const = default;
};

struct PodiumLoadout {
  std::uint8_t team = 0;
  // Catalogue rows.
  std::uint8_t primary = 0;
  std::uint8_t secondary = 0;
  std::uint8_t special = 0;

  bool operator==(const PodiumLoadout&) const = default;
};

struct MatchResult {
  // By team, then slot.
  std::vector<ResultRow> rows;
  // In champion query order.
  std::vector<PodiumLoadout> loadouts;
  std::vector<profile::LevelRise> item_level_ups;
  std::vector<std::string> notices;
  profile::MatchAward award;
  // Share of the paintable floor, 0..1, team 0 then team 1.
  std::array<float, 2> coverage{};
  std::array<std::uint32_t, 2> scores{};
  // Absent: a draw.
  std::optional<std::uint8_t> winner;
  std::optional<std::uint8_t> local_team;
  modes::GameMode mode = modes::GameMode::PaintControl;
};

}  // namespace quillmere
