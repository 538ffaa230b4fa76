// The fixed perk and item-upgrade tables, and which upgrades each item is offered.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "eng/core/check.hpp"

namespace quillmere::catalogue {

// Bits of a perk's flag set; combining perks ORs them. No bit above SenseNearby is used.
enum class PerkFlag : std::uint16_t {
  NoSwimRipple = 1,
  SilentSteps = 2,
  Unrevealable = 4,  // recon, tracers and marks cannot reveal the carrier
  KoRefillsInk = 8,
  GrenadeOnKnockout = 16,
  OpeningRush = 32,   // speed and ink bonus in the first 30 s of a match
  ClosingRush = 64,   // ink and meter bonus in the last 30 s
  RespawnRush = 128,  // speed and ink bonus after each respawn
  MarkEnemiesHit = 256,
  MarkKnocker = 512,
  KoCutsSpecialWait = 1024,
  KoResetsSecondary = 2048,
  SenseNearby = 4096,  // moving enemies nearby are sensed through walls
};

using PerkFlags = std::uint16_t;

constexpr PerkFlags perk_flag(PerkFlag flag) { return static_cast<PerkFlags>(flag); }
constexpr bool has_perk_flag(PerkFlags flags, PerkFlag flag) {
  return (flags & perk_flag(flag)) != 0;
}

// Every float but meter_kept is a factor (neutral 1) that combining multiplies;
// meter_kept is a share (neutral 0) that combining adds, held at most 0.9.
struct PerkEffect {
  float primary_ink = 1.0f;
  float secondary_ink = 1.0f;
  float refill = 1.0f;
  float run = 1.0f;
  float swim = 1.0f;
  float meter_fill = 1.0f;
  float meter_kept = 0.0f;  // share of the special meter kept when knocked out
  float respawn = 1.0f;
  float blast_taken = 1.0f;
  float enemy_paint_damage = 1.0f;
  float enemy_paint_speed = 1.0f;
  float heal_delay = 1.0f;
  float jump = 1.0f;
  float status_duration = 1.0f;  // slows, blinds and drains
  float secondary_power = 1.0f;  // the secondary's radius takes its square root
  float special_power = 1.0f;    // the special's duration takes its square root
  PerkFlags flags = 0;

  bool operator==(const PerkEffect&) const = default;
};

// The pro version adds its effect on top of the base; it never replaces it.
// Owned pro versions are stored as the id followed by "+".
struct PerkDef {
  std::string_view id;
  std::string_view name;
  std::uint32_t tier = 0;  // the loadout perk position it occupies
  std::uint32_t base_level = 1;
  std::uint32_t base_price = 0;
  std::string_view base_text;
  PerkEffect base_effect;
  std::uint32_t pro_level = 1;
  std::uint32_t pro_price = 0;
  std::string_view pro_text;
  PerkEffect pro_effect;
};

// Upgrade groups (0..4) of the primaries an upgrade fits; empty means every primary.
struct UpgradeGroups {
  std::array<std::uint8_t, 5> groups{};
  std::size_t count = 0;

  constexpr bool fits(std::uint8_t group) const {
    if (count == 0) return true;
    for (std::size_t i = 0; i < count; ++i) {
      if (groups[i] == group) return true;
    }
    return false;
  }
};

constexpr UpgradeGroups upgrade_groups(std::initializer_list<std::uint8_t> groups) {
  UpgradeGroups result;
  for (std::uint8_t group : groups) result.groups[result.count++] = group;
  return result;
}

// An upgrade's factors. The three tables share the fields; the *_multipliers helpers say which
// stat of each table a field scales, and leave the others at 1.
struct UpgradeMultipliers {
  // A special's power.
  float damage = 1.0f;
  float fire_interval = 1.0f;
  float spread = 1.0f;
  // A shot's or a throw's.
  float speed = 1.0f;
  // Per shot or per throw.
  float ink_cost = 1.0f;
  float paint_radius = 1.0f;
  float charge_time = 1.0f;
  float reach = 1.0f;
  float mobility = 1.0f;
  // A primary's blast, a secondary's or a special's radius.
  float radius = 1.0f;
  // A secondary's fuse or a special's duration.
  float duration = 1.0f;
  // A secondary's reuse delay or a special's meter cost.
  float cost = 1.0f;

  bool operator==(const UpgradeMultipliers&) const = default;
};

struct PrimaryScales {
  float damage = 1.0f;
  float fire_interval = 1.0f;
  float spread = 1.0f;
  float shot_speed = 1.0f;
  float ink_per_shot = 1.0f;
  float paint_radius = 1.0f;
  float charge_time = 1.0f;
  float reach = 1.0f;
  float mobility = 1.0f;
  float blast_radius = 1.0f;
};

struct SecondaryScales {
  float damage = 1.0f;
  float throw_speed = 1.0f;
  float ink_cost = 1.0f;
  float radius = 1.0f;
  float fuse = 1.0f;
  float reuse_delay = 1.0f;
};

struct SpecialScales {
  float power = 1.0f;
  float radius = 1.0f;
  float duration = 1.0f;
  float meter_cost = 1.0f;
};

// A primary's mobility_firing is never scaled.
constexpr UpgradeMultipliers primary_multipliers(const PrimaryScales& s) {
  return {.damage = s.damage,
          .fire_interval = s.fire_interval,
          .spread = s.spread,
          .speed = s.shot_speed,
          .ink_cost = s.ink_per_shot,
          .paint_radius = s.paint_radius,
          .charge_time = s.charge_time,
          .reach = s.reach,
          .mobility = s.mobility,
          .radius = s.blast_radius};
}

constexpr UpgradeMultipliers secondary_multipliers(const SecondaryScales& s) {
  return {.damage = s.damage,
          .speed = s.throw_speed,
          .ink_cost = s.ink_cost,
          .radius = s.radius,
          .duration = s.fuse,
          .cost = s.reuse_delay};
}

constexpr UpgradeMultipliers special_multipliers(const SpecialScales& s) {
  return {.damage = s.power, .radius = s.radius, .duration = s.duration, .cost = s.meter_cost};
}

struct UpgradeDef {
  std::string_view id;
  std::string_view name;
  std::string_view description;
  UpgradeGroups groups;
  UpgradeMultipliers multipliers{};
  std::uint32_t item_level = 1;  // mastery level of the item needed to buy it
  std::uint32_t price = 0;       // item points
  // An item carries at most one fitted upgrade of each type of its table.
  std::uint32_t type = 0;
};

// Rows 0..9 are tier 0, 10..19 tier 1, 20..29 tier 2.
// Rows: id, name, tier; base level, base price, base text; base effect;
// pro level, pro price, pro text; pro effect.
// clang-format off
inline constexpr std::array<PerkDef, 30> PERKS{{
    {"featherweight", "Featherweight", 0,
     2, 1, "Run faster.",
     {.run = 1.08f},
     14, 2, "Jump higher, too.",
     {.jump = 1.1f}},
    {"eel_oil", "Eel Oil", 0,
     3, 1, "Swim faster below the surface.",
     {.swim = 1.1f},
     16, 2, "Swim faster still.",
     {.swim = 1.06f}},
    {"hushed", "Hushed Steps", 0,
     6, 1, "Nobody hears your footsteps.",
     {.flags = perk_flag(PerkFlag::SilentSteps)},
     20, 2, "Run a little faster on top.",
     {.run = 1.03f}},
    {"phantom", "Phantom Coat", 0,
     9, 2, "No ripple while you swim.",
     {.swim = 0.95f, .flags = perk_flag(PerkFlag::NoSwimRipple)},
     25, 2, "Swim a little faster, too.",
     {.swim = 1.05f}},
    {"sure_foot", "Sure Foot", 0,
     12, 1, "Enemy paint barely slows you.",
     {.enemy_paint_speed = 1.2f},
     22, 2, "It barely hurts you either.",
     {.enemy_paint_damage = 0.45f}},
    {"head_start", "Head Start", 0,
     18, 2, "Speed and ink for the first 30 seconds.",
     {.flags = perk_flag(PerkFlag::OpeningRush)},
     32, 2, "Also fills your meter faster in that time.",
     {.meter_fill = 1.08f}},
    {"rebound", "Rebound", 0,
     24, 2, "Speed and ink after every respawn.",
     {.flags = perk_flag(PerkFlag::RespawnRush)},
     38, 3, "Respawn sooner, too.",
     {.respawn = 0.88f}},
    {"ground_pounder", "Spring Heels", 0,
     28, 2, "Jump much higher.",
     {.jump = 1.18f},
     42, 2, "And run a touch faster.",
     {.run = 1.03f}},
    {"cool_head", "Cool Head", 0,
     35, 3, "Recon, tracers and marks can't reveal you.",
     {.flags = perk_flag(PerkFlag::Unrevealable)},
     48, 3, "Slows and blinds wear off much sooner.",
     {.status_duration = 0.6f}},
    {"afterburn", "Afterburn", 0,
     44, 3, "Run and swim a bit faster.",
     {.run = 1.04f, .swim = 1.05f},
     53, 3, "A bit faster again.",
     {.run = 1.02f, .swim = 1.03f}},
    {"deep_tank", "Ink Saver", 1,
     2, 1, "Primary fire costs less ink.",
     {.primary_ink = 0.88f},
     15, 2, "Costs less again.",
     {.primary_ink = 0.92f}},
    {"sub_saver", "Sub Saver", 1,
     4, 1, "Secondaries cost less ink.",
     {.secondary_ink = 0.82f},
     17, 2, "Costs less again.",
     {.secondary_ink = 0.88f}},
    {"quick_refill", "Quick Refill", 1,
     5, 1, "Refill faster.",
     {.refill = 1.2f},
     18, 2, "Refill faster still.",
     {.refill = 1.15f}},
    {"salvager", "Salvager", 1,
     8, 2, "A KO refills your tank.",
     {.flags = perk_flag(PerkFlag::KoRefillsInk)},
     24, 2, "It also cuts your special wait.",
     {.flags = perk_flag(PerkFlag::KoCutsSpecialWait)}},
    {"special_saver", "Special Saver", 1,
     11, 2, "Keep half your meter when knocked out.",
     {.meter_kept = 0.5f},
     26, 2, "Keep most of it.",
     {.meter_kept = 0.25f}},
    {"attuned", "Attuned", 1,
     14, 2, "Your special meter fills faster.",
     {.meter_fill = 1.15f},
     30, 2, "Faster again.",
     {.meter_fill = 1.1f}},
    {"demolitions", "Demolitions", 1,
     21, 2, "Secondaries hit harder and reach further.",
     {.secondary_power = 1.15f},
     36, 3, "And cost less ink.",
     {.secondary_ink = 0.9f}},
    {"overcharged", "Overcharged", 1,
     27, 3, "Specials hit harder and last longer.",
     {.special_power = 1.15f},
     41, 3, "And fill a little faster.",
     {.meter_fill = 1.06f}},
    {"closer", "Closer", 1,
     33, 2, "Ink and meter in the last 30 seconds.",
     {.flags = perk_flag(PerkFlag::ClosingRush)},
     46, 2, "Refill faster all game, too.",
     {.refill = 1.08f}},
    {"resupply", "Resupply", 1,
     40, 3, "A KO resets your secondary.",
     {.flags = perk_flag(PerkFlag::KoResetsSecondary)},
     51, 3, "And costs less ink.",
     {.secondary_ink = 0.92f}},
    {"blast_liner", "Blast Liner", 2,
     2, 1, "Take less damage from explosions.",
     {.blast_taken = 0.75f},
     14, 2, "Take much less.",
     {.blast_taken = 0.75f}},
    {"quick_mend", "Quick Mend", 2,
     4, 1, "Start healing sooner.",
     {.heal_delay = 0.75f},
     16, 2, "Sooner again.",
     {.heal_delay = 0.8f}},
    {"second_chance", "Second Chance", 2,
     7, 2, "Respawn sooner.",
     {.respawn = 0.8f},
     19, 2, "Sooner again.",
     {.respawn = 0.85f}},
    {"hardened", "Hardened", 2,
     10, 2, "Slows, blinds and drains wear off sooner.",
     {.status_duration = 0.6f},
     23, 2, "Enemy paint hurts less.",
     {.enemy_paint_damage = 0.7f}},
    {"bloodhound", "Bloodhound", 2,
     13, 2, "Enemies you hit stay marked for your team.",
     {.flags = perk_flag(PerkFlag::MarkEnemiesHit)},
     28, 3, "Keep your meter a bit longer.",
     {.meter_kept = 0.15f}},
    {"vendetta", "Vendetta", 2,
     17, 2, "Whoever knocks you out is marked for your team.",
     {.flags = perk_flag(PerkFlag::MarkKnocker)},
     31, 2, "Respawn a little sooner, too.",
     {.respawn = 0.92f}},
    {"spiteful", "Spiteful", 2,
     22, 2, "Drop a grenade when you go down.",
     {.flags = perk_flag(PerkFlag::GrenadeOnKnockout)},
     37, 3, "Respawn a little sooner.",
     {.respawn = 0.92f}},
    {"keen_senses", "Keen Senses", 2,
     29, 3, "See enemies moving near you, through walls.",
     {.flags = perk_flag(PerkFlag::SenseNearby)},
     43, 3, "Blasts hurt a little less, too.",
     {.blast_taken = 0.9f}},
    {"iron_lung", "Iron Lung", 2,
     38, 3, "Heal sooner and take less paint damage.",
     {.enemy_paint_damage = 0.8f, .heal_delay = 0.85f},
     49, 3, "Slows wear off sooner, too.",
     {.status_duration = 0.8f}},
    {"last_stand", "Last Stand", 2,
     47, 3, "Keep your meter and respawn faster.",
     {.meter_kept = 0.2f, .respawn = 0.92f},
     54, 3, "Even more so.",
     {.meter_kept = 0.15f, .respawn = 0.95f}},
}};
// clang-format on

// Rows: id, name, description; groups, multipliers; item level, price, type.
// clang-format off
inline constexpr std::array<UpgradeDef, 32> PRIMARY_UPGRADES{{
    {"compensator", "Compensator", "Tightens the stream. A little slower to leave the barrel.",
     upgrade_groups({0}), primary_multipliers({.spread = 0.75f, .shot_speed = 0.95f}),
     2, 1, 0},
    {"flash_hider", "Flash Hider", "Cleaner shots, wider paint.",
     upgrade_groups({0, 1}), primary_multipliers({.spread = 0.88f, .paint_radius = 1.08f}),
     6, 1, 0},
    {"choke", "Tight Choke", "Pulls the pattern in.",
     upgrade_groups({1}), primary_multipliers({.spread = 0.7f, .paint_radius = 0.92f}),
     3, 1, 0},
    {"flare_nozzle", "Flare Nozzle", "Spreads wide and paints wider.",
     upgrade_groups({1}), primary_multipliers({.spread = 1.3f, .paint_radius = 1.2f}),
     9, 2, 0},
    {"shaped_nozzle", "Shaped Nozzle", "Throws it further.",
     upgrade_groups({2}), primary_multipliers({.shot_speed = 1.16f, .blast_radius = 0.92f}),
     3, 1, 0},
    {"wide_head", "Wide Head", "A broader swing and stroke.",
     upgrade_groups({3}), primary_multipliers({.ink_per_shot = 1.1f, .paint_radius = 1.18f}),
     3, 1, 0},
    {"beam_focus", "Beam Focus", "A longer reach for the same ink.",
     upgrade_groups({4}), primary_multipliers({.paint_radius = 0.9f, .reach = 1.14f}),
     3, 1, 0},
    {"long_barrel", "Long Barrel", "Longer range, slower hands.",
     upgrade_groups({0, 1, 2}), primary_multipliers({.shot_speed = 1.18f, .mobility = 0.97f}),
     4, 2, 1},
    {"short_barrel", "Short Barrel", "Moves fast, reaches less.",
     upgrade_groups({0, 1, 2}), primary_multipliers({.shot_speed = 0.88f, .mobility = 1.05f}),
     8, 2, 1},
    {"heavy_barrel", "Heavy Barrel", "Hits harder, fires slower.",
     upgrade_groups({0, 1, 2}), primary_multipliers({.damage = 1.12f, .fire_interval = 1.08f}),
     14, 3, 1},
    {"light_frame", "Light Frame", "Run with it as if it weren't there.",
     upgrade_groups({3}), primary_multipliers({.damage = 0.94f, .mobility = 1.06f}),
     4, 2, 1},
    {"weighted_head", "Weighted Head", "More mass behind every hit.",
     upgrade_groups({3}), primary_multipliers({.damage = 1.16f, .mobility = 0.95f}),
     14, 3, 1},
    {"match_barrel", "Match Barrel", "Reaches out further.",
     upgrade_groups({4}), primary_multipliers({.fire_interval = 1.08f, .reach = 1.1f}),
     4, 2, 1},
    {"snub_barrel", "Snub Barrel", "Faster to fire, less reach.",
     upgrade_groups({4}), primary_multipliers({.charge_time = 0.85f, .reach = 0.9f}),
     14, 3, 1},
    {"efficient_pump", "Efficient Pump", "Every shot costs less ink.",
     {}, primary_multipliers({.ink_per_shot = 0.88f}),
     3, 1, 2},
    {"ported_tank", "Ported Tank", "Costs less again, at a slight rate penalty.",
     {}, primary_multipliers({.fire_interval = 1.05f, .ink_per_shot = 0.76f}),
     10, 2, 2},
    {"rich_pigment", "Rich Pigment", "Bigger splats per shot, for more ink.",
     {}, primary_multipliers({.ink_per_shot = 1.12f, .paint_radius = 1.18f}),
     16, 2, 2},
    {"overflow_valve", "Overflow Valve", "Greedy, but paints huge areas.",
     {}, primary_multipliers({.ink_per_shot = 1.3f, .paint_radius = 1.32f}),
     22, 3, 2},
    {"reflex", "Reflex Sight", "Quick to line up.",
     upgrade_groups({0, 1}), primary_multipliers({.spread = 0.92f}),
     2, 1, 3},
    {"hybrid_sight", "Hybrid Sight", "Accurate far out, heavier in the hand.",
     upgrade_groups({0, 4}),
     primary_multipliers({.spread = 0.82f, .reach = 1.05f, .mobility = 0.98f}),
     12, 2, 3},
    {"rangefinder", "Rangefinder", "Knows how far to throw or reach.",
     upgrade_groups({4, 2}), primary_multipliers({.shot_speed = 1.08f, .reach = 1.08f}),
     6, 2, 3},
    {"thermal_scope", "Thermal Scope", "Sees further with a slower draw.",
     upgrade_groups({4}), primary_multipliers({.charge_time = 1.1f, .reach = 1.18f}),
     20, 3, 3},
    {"balance_weight", "Balance Weight", "Swings come back around sooner.",
     upgrade_groups({3}), primary_multipliers({.fire_interval = 0.92f}),
     5, 1, 3},
    {"foregrip", "Foregrip", "Steadier when moving.",
     upgrade_groups({0, 1, 4}), primary_multipliers({.spread = 0.9f, .mobility = 1.01f}),
     5, 1, 4},
    {"quick_grip", "Quick Grip", "Everything comes up faster.",
     {}, primary_multipliers({.fire_interval = 0.94f, .spread = 1.06f}),
     9, 2, 4},
    {"sprint_stock", "Sprint Stock", "Run faster with it in hand.",
     {}, primary_multipliers({.damage = 0.96f, .mobility = 1.06f}),
     13, 2, 4},
    {"padded_stock", "Padded Stock", "Soaks kick for tighter follow-up shots.",
     upgrade_groups({0, 2, 1}), primary_multipliers({.spread = 0.85f, .mobility = 0.97f}),
     18, 2, 4},
    {"charge_coil", "Charge Coil", "Reach full charge sooner.",
     upgrade_groups({4}), primary_multipliers({.ink_per_shot = 1.08f, .charge_time = 0.86f}),
     7, 2, 4},
    {"hot_load", "Hot Load", "More damage, for more ink.",
     {}, primary_multipliers({.damage = 1.08f, .ink_per_shot = 1.12f}),
     12, 2, 5},
    {"rapid_feed", "Rapid Feed", "Fires faster, but runs dry sooner.",
     upgrade_groups({0, 1, 2, 3}),
     primary_multipliers({.fire_interval = 0.88f, .ink_per_shot = 1.15f}),
     15, 3, 5},
    {"rupture_core", "Rupture Core", "A bigger blast radius.",
     upgrade_groups({2}), primary_multipliers({.ink_per_shot = 1.12f, .blast_radius = 1.22f}),
     24, 3, 5},
    {"match_grade", "Match Grade", "The best parts money can't buy.",
     {},
     primary_multipliers({.damage = 1.1f, .spread = 0.92f, .ink_per_shot = 1.1f,
                          .paint_radius = 1.05f}),
     28, 4, 5},
}};
// clang-format on

// clang-format off
inline constexpr std::array<UpgradeDef, 9> SECONDARY_UPGRADES{{
    {"dense_filler", "Dense Filler", "Hits harder.",
     {}, secondary_multipliers({.damage = 1.15f, .ink_cost = 1.05f}),
     2, 1, 0},
    {"wide_burst", "Wide Burst", "Reaches further from the centre.",
     {}, secondary_multipliers({.radius = 1.2f}),
     5, 1, 0},
    {"frugal_mix", "Frugal Mix", "Uses less ink.",
     {}, secondary_multipliers({.ink_cost = 0.8f}),
     9, 2, 0},
    {"light_casing", "Light Casing", "Flies further.",
     {}, secondary_multipliers({.throw_speed = 1.25f}),
     3, 1, 1},
    {"long_burn", "Long Burn", "Lasts longer, or waits longer before it goes off.",
     {}, secondary_multipliers({.fuse = 1.3f}),
     7, 2, 1},
    {"short_fuse", "Short Fuse", "Goes off sooner, ending fights early.",
     {}, secondary_multipliers({.fuse = 0.6f}),
     11, 2, 1},
    {"quick_reset", "Quick Reset", "Ready again sooner.",
     {}, secondary_multipliers({.reuse_delay = 0.8f}),
     4, 1, 2},
    {"hair_trigger", "Hair Trigger", "Ready again much sooner, and costs more.",
     {}, secondary_multipliers({.ink_cost = 1.12f, .reuse_delay = 0.6f}),
     8, 2, 2},
    {"overcharge", "Overcharged Trigger", "All-round stronger.",
     {}, secondary_multipliers({.damage = 1.1f, .ink_cost = 1.1f, .radius = 1.1f}),
     13, 3, 2},
}};
// clang-format on

// clang-format off
inline constexpr std::array<UpgradeDef, 9> SPECIAL_UPGRADES{{
    {"hardened_core", "Hardened Core", "More damage and more armour.",
     {}, special_multipliers({.power = 1.15f}),
     2, 1, 0},
    {"focused_core", "Focused Core", "A wider area of effect.",
     {}, special_multipliers({.radius = 1.2f}),
     6, 2, 0},
    {"runaway_core", "Runaway Core", "Stronger and wider, but takes longer to fill.",
     {}, special_multipliers({.power = 1.15f, .radius = 1.15f, .meter_cost = 1.15f}),
     12, 3, 0},
    {"quick_cap", "Quick Capacitor", "Fills the meter sooner.",
     {}, special_multipliers({.meter_cost = 0.9f}),
     3, 1, 1},
    {"deep_cap", "Deep Capacitor", "Lasts longer once it's running.",
     {}, special_multipliers({.duration = 1.25f}),
     7, 2, 1},
    {"twin_cap", "Twin Capacitor", "Fills sooner and lasts longer.",
     {}, special_multipliers({.duration = 1.15f, .meter_cost = 0.88f}),
     13, 3, 1},
    {"relay", "Field Relay", "A little more of everything.",
     {}, special_multipliers({.power = 1.05f, .duration = 1.1f}),
     4, 1, 2},
    {"overdrive", "Overdrive Uplink", "Hits fast and hard, ends sooner.",
     {}, special_multipliers({.power = 1.25f, .duration = 0.8f}),
     9, 2, 2},
    {"command_link", "Command Link", "Fills far sooner, at a cost in punch.",
     {}, special_multipliers({.power = 0.92f, .meter_cost = 0.78f}),
     14, 3, 2},
}};
// clang-format on

inline constexpr std::array<std::string_view, 6> PRIMARY_UPGRADE_TYPE_NAMES{
    "Muzzle", "Barrel", "Ink Tank", "Optic", "Grip", "Core"};
inline constexpr std::array<std::string_view, 3> SECONDARY_UPGRADE_TYPE_NAMES{"Payload", "Casing",
                                                                              "Trigger"};
inline constexpr std::array<std::string_view, 3> SPECIAL_UPGRADE_TYPE_NAMES{"Core", "Capacitor",
                                                                            "Uplink"};

// Display names of each table's upgrade types, indexed by SlotKind and then by type.
inline constexpr std::array<std::span<const std::string_view>, 3> UPGRADE_TYPE_NAMES{
    PRIMARY_UPGRADE_TYPE_NAMES, SECONDARY_UPGRADE_TYPE_NAMES, SPECIAL_UPGRADE_TYPE_NAMES};

// The upgrade group of a primary, indexed by its HandlingKind.
inline constexpr std::array<std::uint8_t, 15> UPGRADE_GROUPS{0, 0, 0, 1, 2, 2, 3, 3,
                                                             4, 4, 4, 3, 2, 0, 1};

std::string_view upgrade_type_name(SlotKind kind, std::uint32_t type);

const PerkDef& perk_def(std::size_t index);

// The PERKS row whose id equals the text exactly, or none.
std::optional<std::size_t> parse_perk_id(std::string_view text);

std::uint8_t upgrade_group(const PrimaryDef& primary);

// The upgrades offered for an item, in table order: for a primary the rows that fit
// its handling's group, for a secondary or special the whole table. Loadout
// resolution applies fitted upgrades in this order.
std::vector<const UpgradeDef*> upgrade_choices(SlotKind kind, std::size_t index);

// The position of the upgrade with the id in a choice list, or none.
std::optional<std::size_t> find_upgrade(const std::vector<const UpgradeDef*>& choices,
                                        std::string_view id);

}  // namespace quillmere::catalogue
