// The match's award added to the profile, the level rises it caused and their notices.
#include "profile/match_reward.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "catalogue/catalogue.hpp"
#include "profile/loadouts.hpp"
#include "profile/progression.hpp"

namespace quillmere::profile {
namespace {

// Adds the item's share, creating its entry even for 0; returns a rise if any.
std::optional<LevelRise> award_item(Profile& profile, catalogue::SlotKind kind, std::size_t index,
                                    std::uint32_t xp) {
  const catalogue::ItemRow row =
      catalogue::item_row(kind, index);  // stops on an index past the table
  // The reference points into the profile's own map, so the new total below is stored without a
  // write back.
  ItemProgress& entry = item_progress_map(profile, kind)[std::string(row.id)];
  // The level is derived from the xp, so it must be read before the award is added, or no rise
  // could be seen.
  const std::uint32_t old_level = item_mastery_level(kind, entry.xp);
  entry.xp = saturating_add(entry.xp, xp);
  const std::uint32_t new_level = item_mastery_level(kind, entry.xp);
  // An award that crosses several levels still gives one rise, which names the level reached.
  if (new_level > old_level) {
    return LevelRise{std::string(row.name), new_level};
  }
  return std::nullopt;
}

}  // namespace

std::vector<LevelRise> apply_match_result(Profile& profile, const MatchAward& award) {
  std::vector<LevelRise> rises;
  const std::uint32_t old_level = player_level(profile);
  profile.xp = saturating_add(profile.xp, award.xp);
  if (const std::uint32_t new_level = player_level(profile); new_level > old_level) {
    rises.push_back(LevelRise{"Champion", new_level});
  }
  const struct {
    catalogue::SlotKind kind;
    std::size_t index;
    std::uint32_t xp;
  } items[] = {
      {catalogue::SlotKind::Primary, award.primary, award.primary_xp},
      {catalogue::SlotKind::Secondary, award.secondary, award.secondary_xp},
      {catalogue::SlotKind::Special, award.special, award.special_xp},
  };
  for (const auto& item : items) {
    if (std::optional<LevelRise> rise = award_item(profile, item.kind, item.index, item.xp)) {
      rises.push_back(std::move(*rise));
    }
  }
  // A lost match counts too; of these counters, only the wins depend on the outcome.
  profile.matches = saturating_add(profile.matches, 1);
  profile.kos = saturating_add(profile.kos, award.kos);
  if (award.won) {
    profile.wins = saturating_add(profile.wins, 1);
  }
  return rises;
}

std::vector<std::string> level_up_notice(const Profile& profile, std::uint32_t old_level,
                                         std::uint32_t new_level) {
  // The old level is left out and the new one included: a rise from 9 to 15 passes 10 and 15, and
  // a later rise from 15 does not announce 15 again.
  const auto passes = [&](std::uint32_t level) { return old_level < level && level <= new_level; };
  std::vector<std::string> notices;
  if (profile.reforges == 0) {
    for (std::size_t i = 0; i < LOADOUT_CHANGE_LEVELS.size() && i < profile.loadouts.size(); ++i) {
      if (passes(LOADOUT_CHANGE_LEVELS[i])) {
        notices.push_back(fmt::format("You can now change {}!", profile.loadouts[i].name));
      }
    }
  }
  // One notice even when several slot levels are passed at once, such as 35 and 45 on a rise from
  // 30 to 45.
  if (std::any_of(LOADOUT_SLOT_LEVELS.begin(), LOADOUT_SLOT_LEVELS.end(), passes)) {
    notices.emplace_back("New loadout slot unlocked!");
  }
  // The level comes from the profile and not from `new_level`, so the award must already be
  // applied. With 10 Reforges done there is no such notice.
  if (old_level < MAX_PLAYER_LEVEL && profile.reforges < MAX_REFORGES &&
      player_level(profile) == MAX_PLAYER_LEVEL) {
    notices.emplace_back("Max level! Reforge is ready in the armory.");
  }
  return notices;
}

}  // namespace quillmere::profile
