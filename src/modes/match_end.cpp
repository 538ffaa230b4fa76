// The match-end rules: rows, winner, award, paint hash and the log lines.
#include "modes/match_end.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "catalogue/loadout_stats.hpp"
#include "paint/paint_grid.hpp"
#include "profile/loadout_resolution.hpp"
#include "profile/progression.hpp"
#include "sim/local_champion.hpp"

namespace quillmere::modes {
namespace {

// Turns the final paint, mode state and champions into one match result and pays the award into
// the profile. close_match drives the helpers: coverage and whole scores decide the winner, the
// winner and the local team decide the award, and the profile's level is read on both sides of
// applying it. return_room_to_voting takes its level from the same profile, so it picks up the new
// one only when it runs after close_match.
constexpr std::uint32_t WIN_BASE = 500;
constexpr std::uint32_t LOSS_BASE = 200;
constexpr std::uint32_t CELLS_PER_XP = 96;
constexpr std::uint32_t SECONDARY_USES_COUNTED = 40;

}  // namespace

std::vector<ResultRow> collect_result_rows(std::span<const sim::Champion> champions) {
  std::vector<ResultRow> rows;
  rows.reserve(champions.size());
  for (const sim::Champion& c : champions) {
    rows.push_back(ResultRow{c.team, c.slot, c.knockouts, c.downs, c.controller.is_local()});
  }
  // Stable, so rows that compare equal keep the order of the champions.
  std::stable_sort(rows.begin(), rows.end());
  return rows;
}

std::vector<PodiumLoadout> collect_podium_loadouts(std::span<const sim::Champion> champions) {
  std::vector<PodiumLoadout> loadouts;
  loadouts.reserve(champions.size());
  for (const sim::Champion& c : champions)
    loadouts.push_back(PodiumLoadout{c.team, c.primary, c.secondary, c.special});
  // Left in champion order, unlike the rows; spawn_podium hands out its places in this order.
  return loadouts;
}

// Scores decide only when the mode has a target and they differ; otherwise coverage does. At 40-40
// with coverage 0.31 to 0.29, team 0 wins. Equal coverage as well is a draw.
std::optional<std::uint8_t> match_winner(std::uint32_t target, std::array<std::uint32_t, 2> scores,
                                         std::array<float, 2> coverage) {
  if (target != 0 && scores[0] != scores[1]) return scores[1] > scores[0] ? 1 : 0;
  // `!=` is true for a NaN on either side.
  if (coverage[0] != coverage[1]) return coverage[1] > coverage[0] ? 1 : 0;
  return std::nullopt;
}

profile::MatchAward match_award(const sim::MatchXp& xp, catalogue::LoadoutItems items, bool won) {
  const std::uint32_t k1 = xp.knockouts[0];
  const std::uint32_t k2 = xp.knockouts[1];
  const std::uint32_t k3 = xp.knockouts[2];
  const std::uint32_t kos = k1 + k2 + k3;
  const std::uint32_t base = won ? WIN_BASE : LOSS_BASE;
  const std::uint32_t paint = xp.cells / CELLS_PER_XP;
  const std::uint32_t objective = xp.objectives * 60u + xp.assists * 40u;
  profile::MatchAward award;
  // A win with knockouts {2, 1, 0}, 960 cells, one objective and three special uses gives 90 + 60
  // + 300 + 10 + 500 = 960. The primary then gets 200 + 250 + 10 + 30 = 490.
  award.xp = xp.special_uses * 30u + objective + kos * 100u + paint + base;
  award.primary_xp = k1 * 100u + base / 2 + paint + objective / 2;
  // Uses past the cap earn nothing: 50 uses and one knockout pay 40 * 12 + 120 = 600.
  award.secondary_xp = std::min(xp.secondary_uses, SECONDARY_USES_COUNTED) * 12u + k2 * 120u;
  award.special_xp = k3 * 100u + xp.special_uses * 60u;
  award.kos = kos;
  award.primary = items.primary;
  award.secondary = items.secondary;
  award.special = items.special;
  award.won = won;
  return award;
}

// This is 64-bit FNV-1a: xor, then a multiply that wraps. Cell order matters, and an empty span
// returns the starting value.
std::uint64_t paint_hash(std::span<const std::uint8_t> cells) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const std::uint8_t cell : cells) hash = (hash ^ cell) * 0x100000001b3ull;
  return hash;
}

std::string xp_line(const profile::MatchAward& award, const sim::MatchXp& xp) {
  return fmt::format("XP character={} primary={} secondary={} special={} kos={} uses={}/{}",
                     award.xp, award.primary_xp, award.secondary_xp, award.special_xp, award.kos,
                     xp.secondary_uses, xp.special_uses);
}

std::string result_line(std::uint64_t hash, std::array<float, 2> coverage, modes::GameMode mode,
                        std::array<std::uint32_t, 2> scores) {
  // Coverage is a fraction, so 0.4321 prints as 43.21%; the hash is padded to 16 hex digits.
  return fmt::format("RESULT hash={:016x} team0={:.2f}% team1={:.2f}% mode={} score={}-{}", hash,
                     coverage[0] * 100.0f, coverage[1] * 100.0f, modes::mode_info(mode).name,
                     scores[0], scores[1]);
}

MatchResult close_match(const paint::PaintGrid& grid, const modes::ModeState& state,
                        const sim::MatchXp& xp, std::span<const sim::Champion> champions,
                        profile::Profile& profile) {
  MatchResult result;
  result.coverage = {paint::floor_coverage(grid, 0), paint::floor_coverage(grid, 1)};
  const sim::Champion* local = sim::local_champion(champions);
  if (local != nullptr) result.local_team = local->team;
  result.rows = collect_result_rows(champions);
  result.loadouts = collect_podium_loadouts(champions);
  result.mode = state.mode;
  result.scores = {modes::whole_score(state.scores[0]), modes::whole_score(state.scores[1])};
  // The winner is judged on whole scores, so float scores with the same whole value count as level
  // and fall to coverage.
  result.winner = match_winner(state.target, result.scores, result.coverage);
  // The first test is needed because two empty optionals compare equal: with no local champion, a
  // draw would otherwise count as won.
  const bool won = result.local_team && result.local_team == result.winner;
  const catalogue::LoadoutItems items =
      local != nullptr ? catalogue::LoadoutItems{local->primary, local->secondary, local->special}
                       : profile::active_loadout_items(profile, profile.active);
  result.award = match_award(xp, items, won);
  // Must be read before apply_match_result, or the notice would compare the new level with itself.
  const std::uint32_t level_before = profile::level_for_xp(profile.xp);
  result.item_level_ups = profile::apply_match_result(profile, result.award);
  const std::uint32_t level_after = profile::level_for_xp(profile.xp);
  result.notices = profile::level_up_notice(profile, level_before, level_after);
  return result;
}

void return_room_to_voting(net::Lobby& lobby, const profile::Profile& profile) {
  lobby.voting = true;
  lobby.vote_timer = VOTE_SECONDS;
  ++lobby.match_count;
  const std::uint32_t level = profile::level_for_xp(profile.xp);
  if (level != lobby.level || profile.reforges != lobby.reforges) {
    lobby.level = level;
    lobby.reforges = profile.reforges;
    lobby.sent_entry.reset();
  }
}

bool ends_run(const LaunchOptions& options, bool online, std::uint32_t matches_played) {
  // An online run ends once more matches than rematches have been played: with 2 rematches, after
  // the third. Offline, the first check is enough.
  return options.auto_exit && (!online || options.rematches < matches_played);
}

}  // namespace quillmere::modes
