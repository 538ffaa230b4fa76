// Loadout slots and change locks, Reforge with its tokens, and the Reforge mark.
#include "profile/loadouts.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "eng/core/check.hpp"

namespace quillmere::profile {
namespace {

// Works out what a profile's level and Reforge count open up, and applies loadout edits, Reforges
// and token spending to it. Each changing call tests its conditions before its first write, so a
// refusal leaves the profile as it was, and an empty result means success. Item and perk edits
// pass the same change lock. A Reforge gives up earned progress for a token, and a token turns an
// id into a permanent one, which later Reforges do not clear.
constexpr std::string_view REFORGE_DIAMOND = "\u25C6";
constexpr std::string_view TIMES_SIGN = "\u00D7";
// From this many Reforges the mark is the diamond and the count.
constexpr std::uint32_t COUNTED_MARK_FROM = 4;

bool contains(const std::vector<std::string>& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

ArmoryResult loadout_change_lock(const Profile& profile, std::size_t loadout) {
  // One Reforge lifts the locks for good, and loadouts past the end of the level table have none.
  if (loadout >= LOADOUT_CHANGE_LEVELS.size() || profile.reforges != 0) {
    return std::nullopt;
  }
  const std::uint32_t needed = LOADOUT_CHANGE_LEVELS[loadout];
  if (player_level(profile) < needed) {
    return ArmoryError{ArmoryErrorKind::RequiresLevel, needed};
  }
  return std::nullopt;
}

std::uint32_t loadout_slot_count(const Profile& profile) {
  const std::uint32_t level = player_level(profile);
  const auto by_level = static_cast<std::uint32_t>(
      std::count_if(LOADOUT_SLOT_LEVELS.begin(), LOADOUT_SLOT_LEVELS.end(),
                    [level](std::uint32_t slot_level) { return level >= slot_level; }));
  // The saturating sum keeps a very large Reforge count from wrapping round to a few slots before
  // the cap applies. Two reached levels and one Reforge give the base plus 3.
  const std::uint32_t count = saturating_add(BASE_LOADOUT_SLOTS + by_level, profile.reforges);
  return std::min<std::uint32_t>(count, LOADOUT_COUNT);
}

std::optional<std::uint32_t> next_slot_level(const Profile& profile) {
  if (loadout_slot_count(profile) >= LOADOUT_COUNT) {
    return std::nullopt;
  }
  const std::uint32_t level = player_level(profile);
  // The first unreached entry is returned, so the level table has to be in ascending order for
  // this to be the nearest one.
  for (const std::uint32_t slot_level : LOADOUT_SLOT_LEVELS) {
    if (level < slot_level) {
      return slot_level;
    }
  }
  return std::nullopt;
}

ArmoryResult equip_loadout_item(Profile& profile, std::size_t loadout, catalogue::SlotKind kind,
                                std::size_t index) {
  CHECK(loadout < profile.loadouts.size(), "loadout index past the list");
  // The lock is tested before ownership, so an unowned item in a locked loadout reports the level
  // needed.
  if (ArmoryResult locked = loadout_change_lock(profile, loadout)) {
    return locked;
  }
  if (!owns_item(profile, kind, index)) {
    return ArmoryError{ArmoryErrorKind::BuyThisFirst};
  }
  SavedLoadout& target = profile.loadouts[loadout];
  std::string& slot = kind == catalogue::SlotKind::Primary     ? target.primary
                      : kind == catalogue::SlotKind::Secondary ? target.secondary
                                                               : target.special;
  slot = catalogue::item_row(kind, index).id;
  return std::nullopt;
}

ArmoryResult toggle_loadout_perk(Profile& profile, std::size_t loadout,
                                 const catalogue::PerkDef& perk) {
  CHECK(loadout < profile.loadouts.size(), "loadout index past the list");
  CHECK(perk.tier < PERK_POSITIONS, "perk tier past the perk positions");
  if (ArmoryResult locked = loadout_change_lock(profile, loadout)) {
    return locked;
  }
  // A perk's tier is also its position, so a loadout holds one perk per tier and choosing another
  // replaces it.
  std::string& position = profile.loadouts[loadout].perks[perk.tier];
  // Taking a perk off comes before the ownership test, so a perk the profile does not own can
  // still be removed.
  if (position == perk.id) {
    position.clear();
    return std::nullopt;
  }
  if (!owns_perk(profile, perk)) {
    return ArmoryError{ArmoryErrorKind::BuyThisFirst};
  }
  position = perk.id;
  return std::nullopt;
}

bool loadout_has_item(const Profile& profile, std::size_t loadout, catalogue::SlotKind kind,
                      std::size_t index) {
  CHECK(loadout < profile.loadouts.size(), "loadout index past the list");
  const SavedLoadout& saved = profile.loadouts[loadout];
  const std::string& id = kind == catalogue::SlotKind::Primary     ? saved.primary
                          : kind == catalogue::SlotKind::Secondary ? saved.secondary
                                                                   : saved.special;
  return id == catalogue::item_row(kind, index).id;
}

std::optional<LevelReward> next_level_reward(const Profile& profile) {
  const std::uint32_t level = player_level(profile);
  std::optional<LevelReward> best;
  // Candidates come in priority order, so only a strictly nearer one replaces the best.
  const auto offer = [&](std::uint32_t at, auto&& text) {
    // At level 10, offers at 15, 12 and 12 leave the first 12 as the best; levels already reached
    // are ignored.
    if (at > level && (!best || at < best->level)) {
      best = LevelReward{at, std::string(text)};
    }
  };
  // After a Reforge the change locks no longer apply, so reaching those levels would bring nothing
  // new.
  if (profile.reforges == 0) {
    for (std::size_t i = 0; i < LOADOUT_CHANGE_LEVELS.size() && i < profile.loadouts.size(); ++i) {
      offer(LOADOUT_CHANGE_LEVELS[i], fmt::format("change {}", profile.loadouts[i].name));
    }
  }
  if (const std::optional<std::uint32_t> slot = next_slot_level(profile)) {
    offer(*slot, "a new loadout slot");
  }
  for (const catalogue::SlotKind kind :
       {catalogue::SlotKind::Primary, catalogue::SlotKind::Secondary,
        catalogue::SlotKind::Special}) {
    for (std::size_t index = 0; index < catalogue::item_count(kind); ++index) {
      const catalogue::ItemRow row = catalogue::item_row(kind, index);
      offer(row.unlock_level, row.name);
    }
  }
  // Offered last, so it loses a tie with any other reward at the same level.
  offer(REFORGE_LEVEL, "Reforge");
  return best;
}

ArmoryResult reforge(Profile& profile) {
  // The limit is tested first, so a profile at the maximum hears about that and not about its
  // level.
  if (profile.reforges >= MAX_REFORGES) {
    return ArmoryError{ArmoryErrorKind::AlreadyAtLimit};
  }
  if (player_level(profile) < REFORGE_LEVEL) {
    return ArmoryError{ArmoryErrorKind::RequiresLevel, REFORGE_LEVEL};
  }
  profile.reforges += 1;
  profile.tokens = saturating_add(profile.tokens, 1);
  profile.xp = 0;
  profile.spent = 0;
  profile.unlocked.clear();
  profile.perks_owned.clear();
  profile.primaries.clear();
  profile.secondaries.clear();
  profile.specials.clear();
  // The old loadouts may name items just given up, so they go back to the defaults, and the active
  // index returns to 0 to match the new list.
  profile.loadouts = default_loadouts();
  profile.active = 0;
  return std::nullopt;
}

ArmoryResult spend_reforge_token(Profile& profile, std::string_view id) {
  if (profile.tokens == 0) {
    return ArmoryError{ArmoryErrorKind::NoReforgeTokens};
  }
  // Both refusals come before the decrement, so asking again for a permanent id costs no token.
  if (contains(profile.permanent, id)) {
    return ArmoryError{ArmoryErrorKind::AlreadyOwned};
  }
  profile.tokens -= 1;
  profile.permanent.emplace_back(id);
  return std::nullopt;
}

std::string reforge_mark(std::uint32_t reforges) {
  // Three Reforges give three diamonds, four give one diamond, the times sign and 4, and none
  // gives an empty mark.
  if (reforges >= COUNTED_MARK_FROM) {
    return fmt::format("{}{}{}", REFORGE_DIAMOND, TIMES_SIGN, reforges);
  }
  std::string mark;
  for (std::uint32_t i = 0; i < reforges; ++i) {
    mark += REFORGE_DIAMOND;
  }
  return mark;
}

std::string champion_display_name(std::uint8_t slot, std::uint32_t reforges) {
  const unsigned number = static_cast<unsigned>(slot) + 1;
  // Handled apart because the mark would be empty and leave a trailing space. Slots count from 0
  // and names from 1, so slot 2 reads "Champion 3".
  if (reforges == 0) {
    return fmt::format("Champion {}", number);
  }
  return fmt::format("Champion {} {}", number, reforge_mark(reforges));
}

}  // namespace quillmere::profile
