// The bounds another peer's events are judged by hold the largest an honest player makes: each
// row works out, from the item tables, the upgrade tables and the perks, the most one fitted
// loadout gets out of an item (one upgrade of each type, one perk of each tier), and the bound
// must be at least that. A bound that leaves out a multiplier fails its row.
#include "net/rule_bounds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "net/item_reach.hpp"

namespace quillmere::testing {
namespace {

using catalogue::SlotKind;

std::size_t primary(std::string_view id) { return *catalogue::parse_primary_id(id); }
std::size_t secondary(std::string_view id) { return *catalogue::parse_secondary_id(id); }
std::size_t special(std::string_view id) { return *catalogue::parse_special_id(id); }

// The perks that grow a secondary's and a special's power.
constexpr double DEMOLITIONS = 1.15;
constexpr double OVERCHARGED = 1.15;
// A primary's cooldown under the team's Overclock.
constexpr double OVERCLOCK = 0.78;

struct Row {
  std::string what;
  double honest = 0.0;
  std::function<double()> bound;
};

// Float products of the same factors round a little apart from the exact ones.
constexpr double ROUNDING = 1e-5;

void expect_bounds_hold(const std::vector<Row>& rows) {
  for (const Row& row : rows) EXPECT_GE(row.bound() * (1.0 + ROUNDING), row.honest) << row.what;
}

TEST(HonestLargest, HitsFallWithinTheirItemsLargestHit) {
  const auto hit = [](SlotKind kind, std::size_t row) {
    return [=] { return static_cast<double>(net::largest_hit(kind, row)); };
  };
  expect_bounds_hold({
      // Match Grade (core); no barrel or grip of a charger raises damage.
      {"harpoon, a full charge", 180 * 1.1, hit(SlotKind::Primary, primary("harpoon"))},
      // The contact hit deals the roller's reach, which no roller upgrade grows.
      {"steamroll, a contact hit", 110, hit(SlotKind::Primary, primary("steamroll"))},
      // Heavy Barrel and Match Grade.
      {"thumper, a rocket", 125 * 1.12 * 1.1, hit(SlotKind::Primary, primary("thumper"))},
      {"spitfire, a bullet", 28 * 1.12 * 1.1, hit(SlotKind::Primary, primary("spitfire"))},
      // Weighted Head and Match Grade.
      {"cleaver, a swing", 72 * 1.16 * 1.1, hit(SlotKind::Primary, primary("cleaver"))},
      // Dense Filler (payload), Overcharged Trigger (trigger) and Demolitions.
      {"limpet, its blast", 150 * 1.15 * 1.1 * DEMOLITIONS,
       hit(SlotKind::Secondary, secondary("limpet"))},
      {"stim, a knock-out's grenade", 120, hit(SlotKind::Secondary, secondary("stim"))},
      // A mist hurts for half its damage each pulse.
      {"mist, a pulse", 0.5 * 26 * 1.15 * 1.1 * DEMOLITIONS,
       hit(SlotKind::Secondary, secondary("mist"))},
      // Hardened Core, Overdrive Uplink and Overcharged.
      {"cataclysm, its blast", 130 * 1.15 * 1.25 * OVERCHARGED,
       hit(SlotKind::Special, special("cataclysm"))},
      {"lance, its beam", 150 * 1.15 * 1.25 * OVERCHARGED,
       hit(SlotKind::Special, special("lance"))},
      // A rain cloud hurts for a quarter of its power each pulse.
      {"monsoon, a pulse", 0.25 * 22 * 1.15 * 1.25 * OVERCHARGED,
       hit(SlotKind::Special, special("monsoon"))},
  });
}

TEST(HonestLargest, SplatsFallWithinTheirItemsLargestSplat) {
  const auto splat = [](SlotKind kind, std::size_t row) {
    return [=] { return static_cast<double>(net::largest_splat_cm(kind, row)); };
  };
  // Centimetres as the emitters write them: truncated.
  const auto cm = [](double metres) { return std::floor(metres * 100.0); };
  expect_bounds_hold({
      // Overflow Valve (tank) and Match Grade (core).
      {"deluge, a slosh", cm(1.9 * 1.32 * 1.05), splat(SlotKind::Primary, primary("deluge"))},
      // A full charge's end splat is 1.55 times the paint radius.
      {"longshot, a full charge", cm(0.9 * 1.32 * 1.05 * 1.55),
       splat(SlotKind::Primary, primary("longshot"))},
      // Wide Head (muzzle), Overflow Valve, Match Grade; a stroke is 1.19 times the radius.
      {"steamroll, a stroke", cm(1.25 * 1.18 * 1.32 * 1.05 * 1.19),
       splat(SlotKind::Primary, primary("steamroll"))},
      // Wide Burst (payload), Overcharged Trigger (trigger); Demolitions grows the radius by its
      // square root.
      {"splash, its burst", cm(3.4 * 1.2 * 1.1 * std::sqrt(DEMOLITIONS)),
       splat(SlotKind::Secondary, secondary("splash"))},
      {"glare, its burst", cm(0.6 * 5.5 * 1.2 * 1.1 * std::sqrt(DEMOLITIONS)),
       splat(SlotKind::Secondary, secondary("glare"))},
      // Focused Core; no capacitor or uplink widens a special.
      {"cataclysm, its blast", cm(24 * 1.2), splat(SlotKind::Special, special("cataclysm"))},
      {"cannon, a rocket", cm(0.8 * 3.2 * 1.2), splat(SlotKind::Special, special("cannon"))},
      // Whatever a champion carries: its spawn and the knock-out it paints for its attacker.
      {"shell, a spawn", 260, splat(SlotKind::Special, special("shell"))},
      {"shell, a knock-out", 240, splat(SlotKind::Special, special("shell"))},
  });
}

// The farthest from its champion's feet a hit of at least `damage` lands, with the body's room.
double hit_carry(SlotKind kind, std::size_t row, double damage) {
  double carry = 0.0;
  for (const net::Landing& landing : net::item_hits(kind, row)) {
    if (landing.most >= damage) carry = std::max(carry, double{landing.carry + net::BODY_SLACK});
  }
  return carry;
}

TEST(HonestLargest, HitsLandWithinTheirItemsReach) {
  const auto carry = [](SlotKind kind, std::size_t row, double damage) {
    return [=] { return hit_carry(kind, row, damage); };
  };
  // A shot thrown or fired over flat floor from the muzzle, 1.3 m up: the longest flight.
  const auto flat_range = [](double speed, double gravity) {
    return speed * speed / gravity + 1.3;
  };
  expect_bounds_hold({
      // Beam Focus, Match Barrel and Thermal Scope grow the reach.
      {"harpoon, its line", 46 * 1.14 * 1.1 * 1.18,
       carry(SlotKind::Primary, primary("harpoon"), 198)},
      // The contact point 1 m ahead and 0.6 m up inside the victim's box, grown 1 m across and
      // 0.8 m up and down: feet 1 + 1.4 sqrt 2 m apart across, 2 m in height.
      {"steamroll, a contact hit", std::hypot(1.0 + 1.4 * std::sqrt(2.0), 2.0),
       carry(SlotKind::Primary, primary("steamroll"), 110)},
      // Chest to chest: the reach and 0.4 m.
      {"cleaver, a swing", 3.3 + 0.4, carry(SlotKind::Primary, primary("cleaver"), 91)},
      // Shaped Nozzle, Long Barrel, Rangefinder; a slosh falls at 24 m/s^2 from the start.
      {"bucketeer, a slosh", flat_range(17 * 1.16 * 1.18 * 1.08, 24.0),
       carry(SlotKind::Primary, primary("bucketeer"), 62)},
      // Light Casing; a grenade falls at 28.8 m/s^2; then its blast, Wide Burst and
      // Overcharged Trigger and Demolitions wide.
      {"splash, a grenade", flat_range(15 * 1.25, 28.8) + 3.4 * 1.2 * 1.1 * std::sqrt(1.15) + 0.4,
       carry(SlotKind::Secondary, secondary("splash"), 120)},
      // It slides on at its throw speed for its whole fuse, Long Burn long.
      {"curler, its run", 9 * 1.25 * 3 * 1.3, carry(SlotKind::Secondary, secondary("curler"), 110)},
      {"any, a knock-out's grenade", 0.3 + 3.4 + 0.4,
       [] { return double{net::common_hits()[0].carry + net::BODY_SLACK}; }},
      // Focused Core.
      {"slam, its landing", 6.5 * 1.2 + 0.4, carry(SlotKind::Special, special("slam"), 160)},
      {"lance, its beam", 60 * 1.2 + 0.8, carry(SlotKind::Special, special("lance"), 150)},
      {"cataclysm, its blast", 24 * 1.2 + 0.4, carry(SlotKind::Special, special("cataclysm"), 130)},
  });
}

TEST(HonestLargest, DamageOnOneChampionFallsWithinItsItemsRate) {
  const auto rate = [](SlotKind kind, std::size_t row) {
    return [=] { return net::item_damage_rate(kind, row); };
  };
  expect_bounds_hold({
      // Heavy Barrel, Quick Grip, Rapid Feed, under Overclock.
      {"riot nine", 15 * 1.12 / (0.05 * 1.08 * 0.94 * 0.88 * OVERCLOCK),
       rate(SlotKind::Primary, primary("riot_nine"))},
      {"breacher, every pellet", 7 * 17 * 1.12 / (0.72 * 1.08 * 0.94 * 0.88 * OVERCLOCK),
       rate(SlotKind::Primary, primary("breacher"))},
      // Weighted Head, Balance Weight, Quick Grip, Rapid Feed; and a contact hit every 0.4 s.
      {"steamroll, flung and rolled",
       5 * 42 * 1.16 / (0.7 * 0.92 * 0.94 * 0.88 * OVERCLOCK) + 110 / 0.4,
       rate(SlotKind::Primary, primary("steamroll"))},
      // Dense Filler, Hair Trigger, Demolitions.
      {"stinger", 15 * 1.15 * DEMOLITIONS / (0.07 * 0.6),
       rate(SlotKind::Secondary, secondary("stinger"))},
      // Three mists of a 9.1 s life (Long Burn) every 3.6 s (Hair Trigger), each its damage a
      // second.
      {"mist, all standing", 3 * 26 * 1.15 * DEMOLITIONS,
       rate(SlotKind::Secondary, secondary("mist"))},
      // Two turrets standing, five shots a second each.
      {"sentry", 2 * 5 * 20 * 1.15 * 1.25 * OVERCHARGED,
       rate(SlotKind::Special, special("sentry"))},
      {"frenzy", 110 * 1.15 * 1.25 * OVERCHARGED / 0.32,
       rate(SlotKind::Special, special("frenzy"))},
  });
}

TEST(HonestLargest, ThingsStandingAndInFlightFitTheirCaps) {
  const auto shots = [](SlotKind kind, std::size_t row) {
    return [=] { return static_cast<double>(net::item_shots_in_flight(kind, row)); };
  };
  const auto cap = [](std::size_t (*per_champion)()) {
    return [=] { return static_cast<double>(per_champion()); };
  };
  expect_bounds_hold({
      // A shot flies 4 s at most: Quick Grip, Rapid Feed, Overclock.
      {"riot nine, shots", std::ceil(4 / (0.05 * 0.94 * 0.88 * OVERCLOCK)),
       shots(SlotKind::Primary, primary("riot_nine"))},
      {"dragonmaw, pellets", 5 * std::ceil(4 / (0.3 * 0.94 * 0.88 * OVERCLOCK)),
       shots(SlotKind::Primary, primary("dragonmaw"))},
      // Hair Trigger.
      {"stinger, shots", std::ceil(4 / (0.07 * 0.6)),
       shots(SlotKind::Secondary, secondary("stinger"))},
      {"sentry, two turrets' shots", 2 * 4 / 0.2, shots(SlotKind::Special, special("sentry"))},
      // Long Burn and Hair Trigger: a wall of 9.1 s every 4.8 s, and one more in the frame the
      // oldest falls; each knock-out with Resupply adds one more within a wall's life.
      {"barrier, walls standing", 2 + 1, cap(net::live_barriers_per_champion)},
      // Mines of 39 s every 1.2 s.
      {"mine, devices standing", std::ceil(30 * 1.3 / (2 * 0.6)) + 1,
       cap(net::live_devices_per_champion)},
  });
}

}  // namespace
}  // namespace quillmere::testing
