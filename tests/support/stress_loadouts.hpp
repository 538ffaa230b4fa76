// Loadouts at the edge of the rules, and the profiles that carry them: every item with one fitted
// upgrade of each of its types, three perks (one per tier) with their pro versions, bought and
// fitted through the Armory's own rules, so that together they make the most of every quantity
// another peer bounds (the largest hit, paint, walls, devices, throws, shots, reach and speed).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "profile/loadouts.hpp"
#include "profile/profile.hpp"
#include "profile/progression.hpp"

namespace quillmere::testing {

struct StressLoadout {
  // What it pushes furthest.
  std::string_view name;
  std::string_view primary;
  std::string_view secondary;
  std::string_view special;
  // Tier I, II and III.
  std::array<std::string_view, profile::PERK_POSITIONS> perks;
  // One of each upgrade type the item's choice list offers.
  std::array<std::string_view, 6> primary_upgrades;
  std::array<std::string_view, 3> secondary_upgrades;
  std::array<std::string_view, 3> special_upgrades;
};

// Ids as the profile stores them. Across the eight: a charger, a launcher and a slosher with every
// damage factor; a roller, a slosher and a brush with the widest paint; walls that live longest and
// come back soonest, one of them reset by its knock-outs; mines, sprinklers, mist and a hunter that
// live longest; a frenzy, cluster and splash thrown as often as they may be; the fastest streams,
// under overclock; the longest charger line, rocket and lance; the fastest runner and swimmers;
// the sentry, monsoon, barrage and jet at their longest, the armour at its strongest; and the perks
// that drop, mark and refill on a knock-out.
inline constexpr std::array<StressLoadout, 8> STRESS_LOADOUTS{{
    {"longest line",
     "harpoon",
     "mine",
     "lance",
     {"head_start", "overcharged", "bloodhound"},
     {"beam_focus", "match_barrel", "overflow_valve", "thermal_scope", "charge_coil",
      "match_grade"},
     {"wide_burst", "long_burn", "hair_trigger"},
     {"focused_core", "twin_cap", "overdrive"}},
    {"largest blast",
     "thumper",
     "cluster",
     "frenzy",
     {"rebound", "demolitions", "spiteful"},
     {"shaped_nozzle", "heavy_barrel", "overflow_valve", "rangefinder", "quick_grip",
      "match_grade"},
     {"dense_filler", "light_casing", "hair_trigger"},
     {"runaway_core", "deep_cap", "relay"}},
    {"widest roll",
     "steamroll",
     "sprinkler",
     "sentry",
     {"eel_oil", "quick_refill", "last_stand"},
     {"wide_head", "weighted_head", "overflow_valve", "balance_weight", "quick_grip",
      "match_grade"},
     {"wide_burst", "long_burn", "quick_reset"},
     {"runaway_core", "deep_cap", "relay"}},
    {"biggest slosh",
     "deluge",
     "splash",
     "monsoon",
     {"afterburn", "deep_tank", "vendetta"},
     {"shaped_nozzle", "heavy_barrel", "overflow_valve", "rangefinder", "quick_grip",
      "match_grade"},
     {"wide_burst", "light_casing", "hair_trigger"},
     {"focused_core", "deep_cap", "relay"}},
    {"most walls",
     "riot_nine",
     "barrier",
     "overclock",
     {"ground_pounder", "resupply", "second_chance"},
     {"flash_hider", "long_barrel", "efficient_pump", "reflex", "quick_grip", "rapid_feed"},
     {"wide_burst", "long_burn", "hair_trigger"},
     {"hardened_core", "deep_cap", "relay"}},
    {"thickest stream",
     "thresher",
     "barrier",
     "barrage",
     {"sure_foot", "sub_saver", "keen_senses"},
     {"flash_hider", "long_barrel", "efficient_pump", "hybrid_sight", "quick_grip", "rapid_feed"},
     {"frugal_mix", "long_burn", "hair_trigger"},
     {"runaway_core", "twin_cap", "relay"}},
    {"fastest runner",
     "bristle",
     "hunter",
     "armor",
     {"featherweight", "salvager", "iron_lung"},
     {"wide_head", "light_frame", "rich_pigment", "balance_weight", "sprint_stock", "rapid_feed"},
     {"dense_filler", "light_casing", "overcharge"},
     {"hardened_core", "quick_cap", "overdrive"}},
    {"fastest rocket",
     "comet",
     "mist",
     "jet",
     {"hushed", "attuned", "blast_liner"},
     {"shaped_nozzle", "long_barrel", "overflow_valve", "rangefinder", "quick_grip",
      "rupture_core"},
     {"wide_burst", "long_burn", "quick_reset"},
     {"runaway_core", "deep_cap", "relay"}},
}};

// The custom loadout the stress profiles fill and play.
inline constexpr std::size_t STRESS_LOADOUT_INDEX = 4;

namespace stress_detail {

// The item experience of the top mastery level, so every upgrade can be bought.
inline std::uint32_t top_mastery_xp(catalogue::SlotKind kind) {
  return kind == catalogue::SlotKind::Primary ? 44080u : 5740u;
}

inline std::optional<std::size_t> item_row(catalogue::SlotKind kind, std::string_view id) {
  switch (kind) {
    case catalogue::SlotKind::Primary:
      return catalogue::parse_primary_id(id);
    case catalogue::SlotKind::Secondary:
      return catalogue::parse_secondary_id(id);
    case catalogue::SlotKind::Special:
      return catalogue::parse_special_id(id);
  }
  return std::nullopt;
}

// Fails the test with the Armory's reason when it refuses.
inline void expect_done(const profile::ArmoryResult& result, std::string_view loadout,
                        std::string_view what) {
  if (result) {
    ADD_FAILURE() << loadout << ": " << what << " refused: " << profile::armory_error_text(*result);
  }
}

inline void fit_item(profile::Profile& profile, std::string_view loadout, catalogue::SlotKind kind,
                     std::string_view id, std::span<const std::string_view> upgrades) {
  const std::optional<std::size_t> row = item_row(kind, id);
  if (!row) {
    ADD_FAILURE() << loadout << ": no item " << id;
    return;
  }
  if (!profile::owns_item(profile, kind, *row))
    expect_done(profile::buy_item(profile, kind, *row), loadout, id);
  profile::item_progress_map(profile, kind)[std::string(id)].xp = top_mastery_xp(kind);
  const std::vector<const catalogue::UpgradeDef*> choices = catalogue::upgrade_choices(kind, *row);
  for (const std::string_view upgrade : upgrades) {
    const std::optional<std::size_t> at = catalogue::find_upgrade(choices, upgrade);
    if (!at) {
      ADD_FAILURE() << loadout << ": " << id << " is not offered " << upgrade;
      continue;
    }
    expect_done(profile::buy_item_upgrade(profile, kind, *row, *choices[*at]), loadout, upgrade);
    expect_done(profile::toggle_item_upgrade(profile, kind, *row, *choices[*at]), loadout, upgrade);
  }
  // Fitting one of a type takes off the one fitted before.
  const std::size_t fitted = profile::item_progress(profile, kind, *row).equipped.size();
  if (fitted != upgrades.size()) {
    ADD_FAILURE() << loadout << ": " << id << " keeps " << fitted << " of its " << upgrades.size()
                  << " upgrades: two are of one type";
  }
  expect_done(profile::equip_loadout_item(profile, STRESS_LOADOUT_INDEX, kind, *row), loadout, id);
}

}  // namespace stress_detail

// A level-55 profile that bought the loadout's items, upgrades and perks (base and pro), fitted
// them and plays it.
inline profile::Profile stress_profile(const StressLoadout& loadout) {
  using catalogue::SlotKind;
  profile::Profile profile = profile::default_profile();
  profile.xp = static_cast<std::uint32_t>(profile::xp_for_level(55));
  stress_detail::fit_item(profile, loadout.name, SlotKind::Primary, loadout.primary,
                          loadout.primary_upgrades);
  stress_detail::fit_item(profile, loadout.name, SlotKind::Secondary, loadout.secondary,
                          loadout.secondary_upgrades);
  stress_detail::fit_item(profile, loadout.name, SlotKind::Special, loadout.special,
                          loadout.special_upgrades);
  for (std::size_t tier = 0; tier < loadout.perks.size(); ++tier) {
    const std::string_view id = loadout.perks[tier];
    const std::optional<std::size_t> row = catalogue::parse_perk_id(id);
    if (!row) {
      ADD_FAILURE() << loadout.name << ": no perk " << id;
      continue;
    }
    const catalogue::PerkDef& perk = catalogue::PERKS[*row];
    stress_detail::expect_done(profile::buy_perk(profile, perk), loadout.name, id);
    stress_detail::expect_done(profile::buy_perk(profile, perk), loadout.name, "its pro version");
    stress_detail::expect_done(profile::toggle_loadout_perk(profile, STRESS_LOADOUT_INDEX, perk),
                               loadout.name, id);
    if (profile.loadouts[STRESS_LOADOUT_INDEX].perks[tier] != id)
      ADD_FAILURE() << loadout.name << ": " << id << " is not a tier " << tier + 1 << " perk";
  }
  // As the Armory's play action makes a loadout the active one.
  profile.active = STRESS_LOADOUT_INDEX;
  return profile;
}

}  // namespace quillmere::testing
