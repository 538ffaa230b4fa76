// The fixed item catalogue: every primary, secondary and special a champion can carry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "shared/slot_kind.hpp"

namespace quillmere::catalogue {

// "PRIMARY", "SECONDARY" or "SPECIAL".
std::string_view slot_kind_name(SlotKind kind);

// How a primary fires; also selects its upgrade group.
enum class HandlingKind : std::uint8_t {
  Automatic = 0,
  Burst = 1,
  Spinner = 2,
  Shotgun = 3,
  Blaster = 4,
  Slosher = 5,
  Roller = 6,
  Brush = 7,
  Charger = 8,
  Marksman = 9,
  Bow = 10,
  Blade = 11,
  Launcher = 12,
  TwinPistols = 13,
  Canopy = 14,
};

// Every kind belongs to one row, except Pistol, which three rows share.
enum class SecondaryKind : std::uint8_t {
  Splash = 0,
  Limpet = 1,
  Cluster = 2,
  Mine = 3,
  Curler = 4,
  Hunter = 5,
  Sprinkler = 6,
  Glare = 7,
  Tar = 8,
  Smoke = 9,
  Mist = 10,
  Tracer = 11,
  Barrier = 12,
  Stim = 13,
  Knife = 14,
  Pistol = 15,
};

enum class SpecialKind : std::uint8_t {
  Shell = 0,
  Armor = 1,
  Overclock = 2,
  Monsoon = 3,
  Barrage = 4,
  Frenzy = 5,
  Lance = 6,
  Cannon = 7,
  Jet = 8,
  Slam = 9,
  Recon = 10,
  Sentry = 11,
  Emp = 12,
  Cataclysm = 13,
};

// A primary's combat numbers; metres, seconds and health or ink points.
struct PrimaryStats {
  float damage = 0.0f;  // per projectile
  float fire_interval = 0.0f;
  float spread = 0.0f;  // offset on the unit aim direction
  float shot_speed = 0.0f;
  float ink_per_shot = 0.0f;
  float paint_radius = 0.0f;
  float charge_time = 0.0f;
  // Range; for rollers and brushes the damage of a contact hit instead.
  float reach = 0.0f;
  float mobility = 0.0f;
  float mobility_firing = 0.0f;
  float blast_radius = 0.0f;
  std::uint32_t shots = 0;

  bool operator==(const PrimaryStats&) const = default;
};

struct SecondaryStats {
  float damage = 0.0f;  // health healed for the stim
  float radius = 0.0f;  // paint radius of a shot for pistols
  float ink_cost = 0.0f;
  float reuse_delay = 0.0f;
  float throw_speed = 0.0f;
  float fuse = 0.0f;  // also the life of a placed device, cloud or mark

  bool operator==(const SecondaryStats&) const = default;
};

struct SpecialStats {
  float meter_cost = 0.0f;  // every meter gain is divided by it
  float duration = 0.0f;    // 0 for an instant special
  float power = 0.0f;       // damage, or the armour granted
  float radius = 0.0f;      // beam length for the lance, range for the sentry

  bool operator==(const SpecialStats&) const = default;
};

// Price 0 means every player owns the item from the start.
struct PrimaryDef {
  std::string_view id;
  std::string_view name;
  std::string_view description;
  std::uint32_t unlock_level = 1;
  std::uint32_t price = 0;
  std::uint8_t weapon_class = 0;  // index into WEAPON_CLASSES
  HandlingKind handling = HandlingKind::Automatic;
  std::uint8_t burst = 0;  // rounds per burst, for the burst kind only
  PrimaryStats stats;
};

struct SecondaryDef {
  std::string_view id;
  std::string_view name;
  std::string_view description;
  std::uint32_t unlock_level = 1;
  std::uint32_t price = 0;
  SecondaryKind kind = SecondaryKind::Splash;
  SecondaryStats stats;
};

struct SpecialDef {
  std::string_view id;
  std::string_view name;
  std::string_view description;
  std::uint32_t unlock_level = 1;
  std::uint32_t price = 0;
  SpecialKind kind = SpecialKind::Shell;
  SpecialStats stats;
};

// The columns every item table shares.
struct ItemRow {
  std::string_view id;
  std::string_view name;
  std::string_view description;
  std::uint32_t unlock_level = 1;
  std::uint32_t price = 0;
};

inline constexpr std::array<std::string_view, 17> WEAPON_CLASSES{
    "Assault Rifle", "Battle Rifle", "Submachine Gun", "Twin Pistols", "Light Machine Gun",
    "Spinner",       "Shotgun",      "Blaster",        "Slosher",      "Roller",
    "Brush",         "Charger",      "Marksman Rifle", "Bow",          "Canopy",
    "Blade",         "Launcher",
};

// The bot role (0, 1 or 2) of each weapon class.
inline constexpr std::array<std::uint8_t, 17> CLASS_ROLES{2, 2, 0, 0, 1, 1, 0, 2, 2,
                                                          2, 2, 1, 1, 1, 0, 0, 1};

// Row order is part of the game: the running game and the network name items by row.
// Rows: id, name, description; unlock level, price, class, handling, burst;
// {damage, fire interval, spread, shot speed, ink per shot, paint radius, charge time,
//  reach, mobility, mobility firing, blast radius, shots}.
// clang-format off
inline constexpr std::array<PrimaryDef, 40> PRIMARIES{{
    {"spitfire", "Spitfire", "The all-rounder. Steady paint, steady pressure.",
     1, 0, 0, HandlingKind::Automatic, 0,
     {28.0f, 0.125f, 0.045f, 30.0f, 1.1f, 0.95f, 0.9f, 30.0f, 1.0f, 1.0f, 0.0f, 1}},
    {"kestrel", "Kestrel", "Light and quick, with a little less bite.",
     4, 2, 0, HandlingKind::Automatic, 0,
     {22.0f, 0.095f, 0.055f, 30.0f, 0.85f, 0.95f, 0.9f, 30.0f, 1.0f, 1.0f, 0.0f, 1}},
    {"halyard", "Halyard", "Heavy rounds and long reach, at a slower beat.",
     11, 2, 0, HandlingKind::Automatic, 0,
     {36.0f, 0.175f, 0.03f, 34.0f, 1.6f, 1.05f, 0.9f, 30.0f, 1.0f, 0.92f, 0.0f, 1}},
    {"triad", "Triad", "Three-round bursts that land as one.",
     6, 2, 1, HandlingKind::Burst, 3,
     {31.0f, 0.46f, 0.022f, 34.0f, 1.5f, 0.95f, 0.9f, 30.0f, 1.0f, 1.0f, 0.0f, 1}},
    {"quadrant", "Quadrant", "A longer burst for clearing a lane.",
     19, 3, 1, HandlingKind::Burst, 4,
     {25.0f, 0.52f, 0.03f, 32.0f, 1.25f, 0.9f, 0.9f, 30.0f, 1.0f, 1.0f, 0.0f, 1}},
    {"wasp", "Wasp", "Shreds up close and sips ink.",
     2, 1, 2, HandlingKind::Automatic, 0,
     {17.0f, 0.066f, 0.08f, 25.0f, 0.55f, 0.8f, 0.9f, 30.0f, 1.06f, 1.0f, 0.0f, 1}},
    {"bandit", "Bandit", "A tighter stream for mid-range duels.",
     9, 2, 2, HandlingKind::Automatic, 0,
     {21.0f, 0.085f, 0.06f, 27.0f, 0.7f, 0.82f, 0.9f, 30.0f, 1.04f, 1.0f, 0.0f, 1}},
    {"riot_nine", "Riot Nine", "Wild, enormous rate of fire.",
     27, 3, 2, HandlingKind::Automatic, 0,
     {15.0f, 0.05f, 0.095f, 24.0f, 0.5f, 0.72f, 0.9f, 30.0f, 1.08f, 1.0f, 0.0f, 1}},
    {"gemini", "Gemini", "Two pistols, and the footwork to use them.",
     7, 2, 3, HandlingKind::TwinPistols, 0,
     {20.0f, 0.09f, 0.06f, 28.0f, 0.8f, 0.8f, 0.9f, 30.0f, 1.12f, 1.0f, 0.0f, 1}},
    {"twinfang", "Twinfang", "Slower hands with heavier hits.",
     23, 3, 3, HandlingKind::TwinPistols, 0,
     {27.0f, 0.13f, 0.05f, 29.0f, 1.05f, 0.88f, 0.9f, 30.0f, 1.06f, 1.0f, 0.0f, 1}},
    {"gatekeeper", "Gatekeeper", "A deep tank and a long, heavy stream.",
     13, 2, 4, HandlingKind::Automatic, 0,
     {29.0f, 0.11f, 0.06f, 31.0f, 0.8f, 0.95f, 0.9f, 30.0f, 0.86f, 0.7f, 0.0f, 1}},
    {"anvil", "Anvil", "Hits like its name. Moves like it, too.",
     33, 3, 4, HandlingKind::Automatic, 0,
     {39.0f, 0.16f, 0.045f, 33.0f, 1.1f, 1.05f, 0.9f, 30.0f, 0.82f, 0.65f, 0.0f, 1}},
    {"maelstrom", "Maelstrom", "Spin up, then hold the line.",
     15, 2, 5, HandlingKind::Spinner, 0,
     {24.0f, 0.06f, 0.05f, 30.0f, 0.65f, 0.95f, 0.7f, 30.0f, 0.92f, 0.55f, 0.0f, 1}},
    {"thresher", "Thresher", "A long wind-up for a terrifying stream.",
     35, 3, 5, HandlingKind::Spinner, 0,
     {21.0f, 0.042f, 0.06f, 31.0f, 0.5f, 0.85f, 1.05f, 30.0f, 0.88f, 0.5f, 0.0f, 1}},
    {"cyclone", "Cyclone", "Quick to spin and quick to run dry.",
     44, 3, 5, HandlingKind::Spinner, 0,
     {20.0f, 0.07f, 0.065f, 29.0f, 0.85f, 0.95f, 0.35f, 30.0f, 0.96f, 0.7f, 0.0f, 1}},
    {"breacher", "Breacher", "One pump, one door, one problem solved.",
     5, 2, 6, HandlingKind::Shotgun, 0,
     {17.0f, 0.72f, 0.13f, 26.0f, 7.0f, 0.7f, 0.9f, 30.0f, 1.0f, 1.0f, 0.0f, 7}},
    {"dragonmaw", "Dragonmaw", "Automatic, loud and wasteful.",
     25, 3, 6, HandlingKind::Shotgun, 0,
     {11.0f, 0.3f, 0.15f, 24.0f, 3.6f, 0.62f, 0.9f, 30.0f, 1.0f, 0.85f, 0.0f, 5}},
    {"popgun", "Pop Cannon", "Bursts in mid-air; forgiving but slow.",
     8, 2, 7, HandlingKind::Blaster, 0,
     {68.0f, 0.62f, 0.01f, 22.0f, 7.0f, 1.1f, 0.9f, 30.0f, 1.0f, 1.0f, 1.6f, 1}},
    {"mortarkin", "Mortarkin", "A big slow shell with a big wet blast.",
     29, 3, 7, HandlingKind::Blaster, 0,
     {105.0f, 0.98f, 0.008f, 20.0f, 11.0f, 1.5f, 0.9f, 30.0f, 1.0f, 0.85f, 2.3f, 1}},
    {"bucketeer", "Bucketeer", "Throw paint over cover, right onto heads.",
     3, 1, 8, HandlingKind::Slosher, 0,
     {62.0f, 0.55f, 0.0f, 17.0f, 7.0f, 1.35f, 0.9f, 30.0f, 1.0f, 1.0f, 0.0f, 1}},
    {"tidecaller", "Tidecaller", "Smaller slops, thrown much faster.",
     21, 2, 8, HandlingKind::Slosher, 0,
     {44.0f, 0.36f, 0.0f, 18.0f, 4.5f, 1.1f, 0.9f, 30.0f, 1.0f, 1.0f, 0.0f, 1}},
    {"deluge", "Deluge", "One enormous wave every couple of breaths.",
     40, 3, 8, HandlingKind::Slosher, 0,
     {88.0f, 0.88f, 0.0f, 16.0f, 11.0f, 1.9f, 0.9f, 30.0f, 0.95f, 1.0f, 0.0f, 1}},
    {"broadside", "Broadside", "Flick at range, then roll over everything.",
     1, 0, 9, HandlingKind::Roller, 0,
     {32.0f, 0.45f, 0.045f, 20.0f, 12.0f, 1.05f, 0.9f, 70.0f, 1.0f, 1.0f, 0.0f, 5}},
    {"skimmer", "Skimmer", "A narrow roller for running rings around people.",
     10, 2, 9, HandlingKind::Roller, 0,
     {24.0f, 0.32f, 0.045f, 19.0f, 8.0f, 0.9f, 0.9f, 50.0f, 1.1f, 1.0f, 0.0f, 3}},
    {"steamroll", "Steamroll", "Nothing survives being under it.",
     31, 3, 9, HandlingKind::Roller, 0,
     {42.0f, 0.7f, 0.045f, 19.0f, 16.0f, 1.25f, 0.9f, 110.0f, 0.86f, 1.0f, 0.0f, 5}},
    {"bristle", "Bristle", "Sprint and sweep, never stop moving.",
     12, 2, 10, HandlingKind::Brush, 0,
     {14.0f, 0.14f, 0.045f, 16.0f, 2.2f, 0.7f, 0.9f, 38.0f, 1.18f, 1.0f, 0.0f, 3}},
    {"palette_knife", "Palette Knife", "A wider stroke with a nastier swing.",
     37, 3, 10, HandlingKind::Brush, 0,
     {22.0f, 0.22f, 0.045f, 16.0f, 3.2f, 0.82f, 0.9f, 55.0f, 1.1f, 1.0f, 0.0f, 3}},
    {"longshot", "Longshot", "Hold to charge. A full charge is one hit.",
     1, 0, 11, HandlingKind::Charger, 0,
     {160.0f, 0.35f, 0.045f, 30.0f, 25.0f, 0.9f, 0.9f, 34.0f, 1.0f, 0.45f, 0.0f, 1}},
    {"needle", "Needle", "A quick snap of a shot, at shorter range.",
     16, 2, 11, HandlingKind::Charger, 0,
     {110.0f, 0.28f, 0.045f, 30.0f, 17.0f, 0.75f, 0.55f, 26.0f, 1.0f, 0.55f, 0.0f, 1}},
    {"harpoon", "Harpoon", "The longest line in the arena.",
     38, 3, 11, HandlingKind::Charger, 0,
     {180.0f, 0.45f, 0.045f, 30.0f, 32.0f, 1.0f, 1.35f, 46.0f, 1.0f, 0.35f, 0.0f, 1}},
    {"arbiter", "Arbiter", "Two hits. Make them count.",
     14, 2, 12, HandlingKind::Marksman, 0,
     {55.0f, 0.44f, 0.045f, 30.0f, 5.5f, 0.7f, 0.9f, 31.0f, 1.0f, 0.8f, 0.0f, 1}},
    {"ranger", "Ranger", "A faster trigger with a lighter round.",
     42, 3, 12, HandlingKind::Marksman, 0,
     {37.0f, 0.27f, 0.045f, 30.0f, 3.6f, 0.6f, 0.9f, 27.0f, 1.0f, 0.85f, 0.0f, 1}},
    {"tensor", "Tensor", "A three-arrow fan that sticks where it lands.",
     18, 2, 13, HandlingKind::Bow, 0,
     {48.0f, 0.2f, 0.04f, 42.0f, 9.0f, 0.85f, 0.75f, 30.0f, 1.0f, 0.7f, 0.0f, 3}},
    {"recurve", "Recurve", "Five thin arrows and a very wide lane.",
     46, 3, 13, HandlingKind::Bow, 0,
     {29.0f, 0.2f, 0.075f, 38.0f, 8.0f, 0.7f, 0.55f, 30.0f, 1.0f, 0.75f, 0.0f, 5}},
    {"bulwark", "Bulwark", "Blocks shots from the front while it fires.",
     17, 2, 14, HandlingKind::Canopy, 0,
     {14.0f, 0.62f, 0.11f, 24.0f, 6.0f, 0.72f, 0.9f, 30.0f, 0.95f, 0.75f, 0.0f, 6}},
    {"parasol", "Parasol", "A light canopy that never stops moving.",
     36, 3, 14, HandlingKind::Canopy, 0,
     {11.0f, 0.42f, 0.12f, 25.0f, 4.0f, 0.66f, 0.9f, 30.0f, 1.03f, 0.9f, 0.0f, 5}},
    {"cleaver", "Cleaver", "A heavy cut and a wave of paint.",
     20, 2, 15, HandlingKind::Blade, 0,
     {72.0f, 0.55f, 0.045f, 30.0f, 4.0f, 1.0f, 0.9f, 3.3f, 1.08f, 1.0f, 0.0f, 1}},
    {"sunder", "Sunder", "Fast, cruel and very close.",
     48, 3, 15, HandlingKind::Blade, 0,
     {52.0f, 0.31f, 0.045f, 30.0f, 2.6f, 0.85f, 0.9f, 2.9f, 1.14f, 1.0f, 0.0f, 1}},
    {"thumper", "Thumper", "A flat rocket with a huge splash.",
     24, 3, 16, HandlingKind::Launcher, 0,
     {125.0f, 1.45f, 0.0f, 22.0f, 24.0f, 2.0f, 0.9f, 30.0f, 0.9f, 0.75f, 3.1f, 1}},
    {"comet", "Comet", "Smaller warhead, much faster flight.",
     50, 3, 16, HandlingKind::Launcher, 0,
     {92.0f, 1.0f, 0.0f, 34.0f, 17.0f, 1.6f, 0.9f, 30.0f, 0.93f, 0.8f, 2.4f, 1}},
}};
// clang-format on

// Rows: id, name, description; unlock level, price, kind;
// {damage, radius, ink cost, reuse delay, throw speed, fuse}.
// clang-format off
inline constexpr std::array<SecondaryDef, 18> SECONDARIES{{
    {"splash", "Splash Grenade", "Bursts moments after landing.",
     1, 0, SecondaryKind::Splash, {120.0f, 3.4f, 65.0f, 0.35f, 15.0f, 0.7f}},
    {"pocket_burner", "Pocket Burner", "A dependable pistol for when the tank runs dry.",
     1, 0, SecondaryKind::Pistol, {26.0f, 0.8f, 2.0f, 0.2f, 30.0f, 0.0f}},
    {"limpet", "Limpet Charge", "Sticks to anything, then hits very hard.",
     3, 1, SecondaryKind::Limpet, {150.0f, 2.7f, 60.0f, 0.4f, 15.0f, 1.6f}},
    {"duelist", "Duelist", "A heavy revolver. Three hits end most arguments.",
     5, 1, SecondaryKind::Pistol, {42.0f, 0.9f, 4.5f, 0.48f, 36.0f, 0.0f}},
    {"stim", "Field Stim", "Heals you on the spot.",
     6, 1, SecondaryKind::Stim, {60.0f, 0.0f, 40.0f, 8.0f, 0.0f, 0.0f}},
    {"glare", "Glare Flash", "Blinds everyone caught in the burst.",
     8, 1, SecondaryKind::Glare, {0.0f, 5.5f, 45.0f, 3.0f, 16.0f, 0.6f}},
    {"mine", "Prox Mine", "Lie in wait for anyone who walks past.",
     10, 2, SecondaryKind::Mine, {130.0f, 3.0f, 55.0f, 2.0f, 11.0f, 30.0f}},
    {"sprinkler", "Sprinkler", "Keeps painting while you're elsewhere.",
     12, 2, SecondaryKind::Sprinkler, {0.0f, 3.6f, 55.0f, 6.0f, 12.0f, 20.0f}},
    {"knife", "Ink Knife", "Fast, silent, and cheap to throw.",
     14, 1, SecondaryKind::Knife, {70.0f, 0.7f, 30.0f, 0.5f, 34.0f, 0.0f}},
    {"tar", "Tar Grenade", "Slows and drains anyone it catches.",
     16, 2, SecondaryKind::Tar, {30.0f, 4.2f, 50.0f, 3.0f, 15.0f, 0.6f}},
    {"curler", "Curl Charge", "Slides ahead, painting a lane to run in.",
     18, 2, SecondaryKind::Curler, {110.0f, 2.8f, 50.0f, 1.5f, 9.0f, 3.0f}},
    {"stinger", "Stinger", "A machine pistol that eats ink quickly.",
     20, 2, SecondaryKind::Pistol, {15.0f, 0.6f, 1.1f, 0.07f, 27.0f, 0.0f}},
    {"tracer", "Tracer Dart", "Marks enemies close to where it lands.",
     22, 2, SecondaryKind::Tracer, {0.0f, 5.0f, 35.0f, 3.0f, 26.0f, 8.0f}},
    {"smoke", "Smoke Canister", "A thick cloud for crossing open ground.",
     26, 2, SecondaryKind::Smoke, {0.0f, 5.0f, 45.0f, 6.0f, 14.0f, 9.0f}},
    {"cluster", "Cluster Charge", "Bursts once, then again in every direction.",
     30, 3, SecondaryKind::Cluster, {70.0f, 2.4f, 75.0f, 1.5f, 14.0f, 0.8f}},
    {"barrier", "Shield Wall", "Stops enemy shots for a few seconds.",
     34, 3, SecondaryKind::Barrier, {0.0f, 3.0f, 60.0f, 8.0f, 11.0f, 7.0f}},
    {"mist", "Caustic Mist", "A cloud that hurts everyone inside it.",
     39, 3, SecondaryKind::Mist, {26.0f, 3.8f, 55.0f, 6.0f, 14.0f, 7.0f}},
    {"hunter", "Hunter Drone", "Scuttles after the nearest enemy, then bursts.",
     45, 3, SecondaryKind::Hunter, {110.0f, 3.0f, 65.0f, 2.0f, 7.5f, 6.0f}},
}};
// clang-format on

// Rows: id, name, description; unlock level, price, kind; {meter cost, duration, power, radius}.
// clang-format off
inline constexpr std::array<SpecialDef, 14> SPECIALS{{
    {"shell", "Aegis Shell", "Shrug off every hit for a few seconds.",
     1, 0, SpecialKind::Shell, {1.0f, 5.0f, 0.0f, 0.0f}},
    {"frenzy", "Grenade Frenzy", "Free grenades, as fast as you can throw them.",
     3, 1, SpecialKind::Frenzy, {1.0f, 6.0f, 110.0f, 3.2f}},
    {"recon", "Recon Sweep", "Your team sees every enemy through the walls.",
     5, 1, SpecialKind::Recon, {0.8f, 12.0f, 0.0f, 0.0f}},
    {"monsoon", "Monsoon", "A rain cloud that paints and hurts below it.",
     8, 2, SpecialKind::Monsoon, {1.1f, 9.0f, 22.0f, 7.0f}},
    {"cannon", "Hand Cannon", "Three heavy rockets. Don't waste them.",
     11, 2, SpecialKind::Cannon, {1.2f, 9.0f, 140.0f, 3.2f}},
    {"armor", "Frontline Armor", "Bonus health for your entire team.",
     15, 2, SpecialKind::Armor, {1.1f, 12.0f, 30.0f, 0.0f}},
    {"sentry", "Sentry Gun", "Plant a turret and let it work.",
     19, 2, SpecialKind::Sentry, {1.2f, 14.0f, 20.0f, 18.0f}},
    {"overclock", "Overclock", "Your team moves and fires faster.",
     23, 2, SpecialKind::Overclock, {1.1f, 9.0f, 0.0f, 0.0f}},
    {"slam", "Seismic Slam", "Leap high, then hit the ground like a bomb.",
     26, 2, SpecialKind::Slam, {1.0f, 0.0f, 160.0f, 6.5f}},
    {"lance", "Sonic Lance", "A long beam that ignores walls.",
     30, 3, SpecialKind::Lance, {1.3f, 1.0f, 150.0f, 60.0f}},
    {"barrage", "Orbital Barrage", "Strikes rain down around your target.",
     35, 3, SpecialKind::Barrage, {1.5f, 5.0f, 100.0f, 3.4f}},
    {"jet", "Jet Harness", "Hover above the fight and rain explosive rounds.",
     40, 3, SpecialKind::Jet, {1.5f, 8.0f, 90.0f, 2.4f}},
    {"emp", "EMP Burst", "Scrambles HUDs, tanks and meters across the enemy team.",
     45, 3, SpecialKind::Emp, {1.4f, 6.0f, 0.0f, 0.0f}},
    {"cataclysm", "Cataclysm", "Five seconds' warning, then the arena is yours.",
     52, 4, SpecialKind::Cataclysm, {3.0f, 5.0f, 130.0f, 24.0f}},
}};
// clang-format on

// 40, 18 or 14: the size of the kind's table.
std::size_t item_count(SlotKind kind);

// The rows of each table; an index past the table's end stops the program.
const PrimaryDef& primary_def(std::size_t index);
const SecondaryDef& secondary_def(std::size_t index);
const SpecialDef& special_def(std::size_t index);
ItemRow item_row(SlotKind kind, std::size_t index);

// The row whose id equals the text byte for byte, or none.
std::optional<std::size_t> parse_primary_id(std::string_view text);
std::optional<std::size_t> parse_secondary_id(std::string_view text);
std::optional<std::size_t> parse_special_id(std::string_view text);

// A stored or received byte selects a row modulo the table size, so no byte is out of range.
std::size_t row_from_byte(SlotKind kind, std::uint8_t byte);

std::string_view weapon_class_name(const PrimaryDef& primary);

// The pick list of a loadout slot: every row of the kind's table, or for perk
// position t the PERKS rows of tier t, in table order; empty for any other value.
std::vector<std::size_t> slot_item_indices(bool perk_slot, std::uint8_t kind_or_position);

// The three row indices a champion carries.
struct LoadoutItems {
  std::uint8_t primary = 0;
  std::uint8_t secondary = 0;
  std::uint8_t special = 0;

  bool operator==(const LoadoutItems&) const = default;
};

// One word for places that carry a loadout packed: primary | secondary << 8 | special << 16.
std::uint32_t pack_loadout_items(const LoadoutItems& items);
LoadoutItems unpack_loadout_items(std::uint32_t packed);

}  // namespace quillmere::catalogue
