// Levels, points, mastery and the purchases they pay for.
#include "profile/progression.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <string_view>

#include "eng/core/check.hpp"

namespace quillmere::profile {
namespace {

// Works out levels and spendable points from stored xp, and applies purchases to a profile. Levels
// and points left are not stored: they are recomputed from xp and the spent totals, so a purchase
// only raises spent and records an id. The player and each item have separate xp, points and spent
// counts. The buy functions test ownership, then level, then points, and change the profile only
// once all three pass. An empty result means success; otherwise the error says which test failed.
struct MasteryTrack {
  // Xp needed for the first level-up; each later one costs step more than the one before.
  std::uint64_t base;
  std::uint64_t step;
  std::uint32_t max_level;
};

// The top level 30 needs 29 x 400 + 80 x 29 x 28 / 2 = 44080 xp; for the other kinds, level 15
// needs 5740.
constexpr MasteryTrack PRIMARY_MASTERY{400, 80, 30};
constexpr MasteryTrack OTHER_MASTERY{150, 40, 15};

// Added to a perk's id to record its pro form in perks_owned, beside the plain id.
constexpr std::string_view PRO_SUFFIX = "+";

const MasteryTrack& mastery_track(catalogue::SlotKind kind) {
  return kind == catalogue::SlotKind::Primary ? PRIMARY_MASTERY : OTHER_MASTERY;
}

// Level c + 1 is reached at c x base + step x c x (c - 1) / 2; 0 for c = 0.
std::uint64_t mastery_threshold(const MasteryTrack& track, std::uint64_t c) {
  // For c = 0 the unsigned c - 1 wraps, but the product is still 0. The halving is exact because c
  // x (c - 1) is even.
  return c * track.base + track.step * c * (c - 1) / 2;
}

bool contains(const std::vector<std::string>& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// P is deduced as Profile or const Profile, so one switch serves both item_progress_map overloads
// and constness carries over to the returned map.
template <typename P>
auto& map_of_kind(P& profile, catalogue::SlotKind kind) {
  switch (kind) {
    case catalogue::SlotKind::Primary:
      return profile.primaries;
    case catalogue::SlotKind::Secondary:
      return profile.secondaries;
    case catalogue::SlotKind::Special:
      return profile.specials;
  }
  CHECK(false, "unknown slot kind");
  return profile.primaries;
}

}  // namespace

// Only the level and points errors use value; the other kinds ignore it.
std::string armory_error_text(const ArmoryError& error) {
  switch (error.kind) {
    case ArmoryErrorKind::AlreadyOwned:
      return "Already owned";
    case ArmoryErrorKind::RequiresLevel:
      return fmt::format("Requires level {}", error.value);
    case ArmoryErrorKind::RequiresPoints:
      return fmt::format("Requires {} points", error.value);
    case ArmoryErrorKind::BuyThisFirst:
      return "Buy this first";
    case ArmoryErrorKind::AlreadyAtLimit:
      return "Already at the limit";
    case ArmoryErrorKind::NoReforgeTokens:
      return "No Reforge tokens left";
  }
  return "";
}

std::uint64_t xp_for_level(std::uint32_t level) {
  // Also catches level 0, where level - 1 would wrap to a huge number.
  if (level <= 1) return 0;
  const std::uint64_t k = level - 1;
  // Level 2 needs 800 xp, level 3 1720 and level 4 2760: each step costs 120 more than the last.
  return 800 * k + 60 * k * (k - 1);
}

// Thresholds rise with the level, so the search can stop at the first one not met: 1719 xp is
// level 2, 1720 is level 3. Xp beyond the top threshold stays at MAX_PLAYER_LEVEL.
std::uint32_t level_for_xp(std::uint32_t xp) {
  std::uint32_t level = 1;
  for (std::uint32_t next = 2; next <= MAX_PLAYER_LEVEL; ++next) {
    if (xp < xp_for_level(next)) {
      break;
    }
    level = next;
  }
  return level;
}

std::uint32_t player_level(const Profile& profile) { return level_for_xp(profile.xp); }

std::uint32_t player_points(const Profile& profile) {
  // Two points at level 1 and six more per level, so level 3 has earned 14. The level is at least
  // 1, so the subtraction cannot wrap.
  const std::uint32_t earned = 6 * player_level(profile) - 4;
  // A loaded profile may have spent more than its level earns; that gives 0 instead of wrapping
  // round.
  return profile.spent >= earned ? 0 : earned - profile.spent;
}

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
  // Comparing with the room left avoids the overflow itself: with a 5 below the maximum, adding 10
  // gives the maximum.
  const std::uint32_t room = std::numeric_limits<std::uint32_t>::max() - a;
  return b > room ? std::numeric_limits<std::uint32_t>::max() : a + b;
}

std::uint32_t item_mastery_level(catalogue::SlotKind kind, std::uint32_t item_xp) {
  const MasteryTrack& track = mastery_track(kind);
  std::uint32_t level = 1;
  // c counts completed level-ups, so c = 1 tests for level 2. A primary item reaches level 2 at
  // 400 xp and level 3 at 880.
  for (std::uint32_t c = 1; c < track.max_level; ++c) {
    if (item_xp < mastery_threshold(track, c)) {
      break;
    }
    level = c + 1;
  }
  return level;
}

std::uint32_t item_mastery_top_level(catalogue::SlotKind kind) {
  return mastery_track(kind).max_level;
}

float item_mastery_progress(catalogue::SlotKind kind, std::uint32_t item_xp) {
  const MasteryTrack& track = mastery_track(kind);
  const std::uint32_t level = item_mastery_level(kind, item_xp);
  if (level >= track.max_level) return 1.0f;
  // The span runs from the current level's threshold to the next one's. A primary item with 640 xp
  // is at level 2, between 400 and 880, which gives 240 / 480 = 0.5.
  const std::uint64_t from = mastery_threshold(track, level - 1);
  const std::uint64_t to = mastery_threshold(track, level);
  return static_cast<float>(item_xp - from) / static_cast<float>(to - from);
}

ItemProgressMap& item_progress_map(Profile& profile, catalogue::SlotKind kind) {
  return map_of_kind(profile, kind);
}

const ItemProgressMap& item_progress_map(const Profile& profile, catalogue::SlotKind kind) {
  return map_of_kind(profile, kind);
}

// Returns a copy, and an item with no entry yields a default one without being added to the map.
ItemProgress item_progress(const Profile& profile, catalogue::SlotKind kind, std::size_t index) {
  const ItemProgressMap& map = item_progress_map(profile, kind);
  const auto found = map.find(std::string(catalogue::item_row(kind, index).id));
  return found == map.end() ? ItemProgress{} : found->second;
}

std::uint32_t item_points(const Profile& profile, catalogue::SlotKind kind, std::size_t index) {
  const ItemProgress progress = item_progress(profile, kind, index);
  // Two points for each level after the first: none at level 1, and 58 for a primary item at level
  // 30.
  const std::uint32_t earned = 2 * item_mastery_level(kind, progress.xp) - 2;
  return progress.spent >= earned ? 0 : earned - progress.spent;
}

bool owns_item(const Profile& profile, catalogue::SlotKind kind, std::size_t index) {
  const catalogue::ItemRow row = catalogue::item_row(kind, index);
  // Items with a price of 0 count as owned without being listed anywhere.
  return row.price == 0 || contains(profile.unlocked, row.id) ||
         contains(profile.permanent, row.id);
}

// Looks at the plain id alone; buy_perk tests the pro form itself.
bool owns_perk(const Profile& profile, const catalogue::PerkDef& perk) {
  return contains(profile.perks_owned, perk.id) || contains(profile.permanent, perk.id);
}

ArmoryResult buy_item(Profile& profile, catalogue::SlotKind kind, std::size_t index) {
  const catalogue::ItemRow row = catalogue::item_row(kind, index);
  if (owns_item(profile, kind, index)) {
    return ArmoryError{ArmoryErrorKind::AlreadyOwned};
  }
  if (player_level(profile) < row.unlock_level) {
    return ArmoryError{ArmoryErrorKind::RequiresLevel, row.unlock_level};
  }
  if (player_points(profile) < row.price) {
    return ArmoryError{ArmoryErrorKind::RequiresPoints, row.price};
  }
  profile.spent += row.price;  // cannot pass the points earned, so no overflow
  profile.unlocked.emplace_back(row.id);
  return std::nullopt;
}

ArmoryResult buy_perk(Profile& profile, const catalogue::PerkDef& perk) {
  std::string stored(perk.id);
  std::uint32_t level = perk.base_level;
  std::uint32_t price = perk.base_price;
  // Owning the plain perk, even through the permanent list, turns the call into a purchase of the
  // pro form. Successive calls thus buy the plain perk, then the pro one, then fail with
  // AlreadyOwned.
  if (owns_perk(profile, perk)) {
    stored += PRO_SUFFIX;
    if (contains(profile.perks_owned, stored)) {
      return ArmoryError{ArmoryErrorKind::AlreadyOwned};
    }
    level = perk.pro_level;
    price = perk.pro_price;
  }
  if (player_level(profile) < level) {
    return ArmoryError{ArmoryErrorKind::RequiresLevel, level};
  }
  if (player_points(profile) < price) {
    return ArmoryError{ArmoryErrorKind::RequiresPoints, price};
  }
  profile.spent += price;
  profile.perks_owned.push_back(std::move(stored));
  return std::nullopt;
}

ArmoryResult buy_item_upgrade(Profile& profile, catalogue::SlotKind kind, std::size_t index,
                              const catalogue::UpgradeDef& upgrade) {
  const ItemProgress progress = item_progress(profile, kind, index);
  if (contains(progress.owned, upgrade.id)) {
    return ArmoryError{ArmoryErrorKind::AlreadyOwned};
  }
  if (item_mastery_level(kind, progress.xp) < upgrade.item_level) {
    return ArmoryError{ArmoryErrorKind::RequiresLevel, upgrade.item_level};
  }
  if (item_points(profile, kind, index) < upgrade.price) {
    return ArmoryError{ArmoryErrorKind::RequiresPoints, upgrade.price};
  }
  // Indexing creates the entry if the item has none, so it waits until all tests have passed and a
  // refused purchase leaves the map unchanged. The new upgrade is owned but not yet equipped.
  ItemProgress& entry =
      item_progress_map(profile, kind)[std::string(catalogue::item_row(kind, index).id)];
  entry.spent += upgrade.price;
  entry.owned.emplace_back(upgrade.id);
  return std::nullopt;
}

ArmoryResult toggle_item_upgrade(Profile& profile, catalogue::SlotKind kind, std::size_t index,
                                 const catalogue::UpgradeDef& upgrade) {
  ItemProgressMap& map = item_progress_map(profile, kind);
  const auto found = map.find(std::string(catalogue::item_row(kind, index).id));
  if (found == map.end() || !contains(found->second.owned, upgrade.id)) {
    return ArmoryError{ArmoryErrorKind::BuyThisFirst};
  }
  std::vector<std::string>& equipped = found->second.equipped;
  if (contains(equipped, upgrade.id)) {
    // Removes every copy of the id, so a duplicate in a loaded list cannot keep the upgrade
    // equipped.
    std::erase(equipped, upgrade.id);
    return std::nullopt;
  }
  // Ids that name no choice of this item are left alone.
  const std::vector<const catalogue::UpgradeDef*> choices = catalogue::upgrade_choices(kind, index);
  // Equipping one upgrade takes off the others of the same type, so the item's known choices hold
  // at most one per type.
  std::erase_if(equipped, [&](const std::string& id) {
    const std::optional<std::size_t> choice = catalogue::find_upgrade(choices, id);
    return choice && choices[*choice]->type == upgrade.type;
  });
  equipped.emplace_back(upgrade.id);
  return std::nullopt;
}

}  // namespace quillmere::profile
