// Catalogue-derived bounds of what one champion makes.
#include "net/rule_bounds.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "abilities/specials.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "events/event_handlers.hpp"
#include "net/emitter_numbers.hpp"
#include "net/item_growth.hpp"
#include "net/item_reach.hpp"
#include "sim/movement.hpp"
#include "spawns/spawn_points.hpp"

namespace quillmere::net {
namespace {

using catalogue::HandlingKind;
using catalogue::SecondaryKind;
using catalogue::SlotKind;
using catalogue::SpecialKind;
using devices::DeviceKind;

// The numbers the emitters use, as their rules give them. Each bound below is the most the
// rule can make of them.
constexpr float ROLL_STEP = 0.5f;              // metres rolled per stroke splat
constexpr float FASTEST_GROUND_SPEED = 20.0f;  // above any run with every speed factor
constexpr float TRAIL_INTERVAL = 0.11f;
constexpr float HITSCAN_TRAIL_STEP = 1.5f;
constexpr float LANCE_TRAIL_STEP = 2.5f;
constexpr float SENTRY_SPEED = 32.0f;
constexpr float RAIN_INTERVAL = 0.25f;
constexpr float CURLER_INTERVAL = 0.16f;
constexpr float FEET_INTERVAL = 0.06f;
constexpr float STRIKE_FIRST_DELAY = 1.0f;  // orbital strike i lands at 1 + i x D / 8
constexpr std::size_t STRIKES = 6;
constexpr float STRIKE_BEAM_HEIGHT = 45.0f;
constexpr float BLIND_SECONDS = 2.6f;  // a glare
constexpr float SLOW_SECONDS = 3.5f;   // a tar
// Marks: a hit of the mark-on-hit perk, a camper revealed, a vendetta.
constexpr std::array<float, 3> MARK_SECONDS{3.0f, 5.0f, 6.0f};
constexpr float INK_TANK = 100.0f;

float square(float v) { return v * v; }

// A flying shot paints a trail splat every interval for as long as it may fly.
float trail_area() {
  return (THROW_FLIGHT_SECONDS / TRAIL_INTERVAL + 1.0f) * square(TRAIL_RADIUS * CM);
}

float primary_splat(const GrownPrimary& p) {
  if (p.handling == HandlingKind::Charger) return p.paint * CHARGE_SPLAT_GROWTH;
  if (rolls(p.handling)) return p.paint * ROLL_SPLAT_GROWTH;
  return p.paint;
}

float secondary_splat(const GrownSecondary& s) {
  if (s.kind == SecondaryKind::Stim || s.kind == SecondaryKind::Barrier ||
      s.kind == SecondaryKind::Smoke) {
    return 0.0f;
  }
  return s.radius;
}

float special_splat(const GrownSpecial& s) {
  switch (s.kind) {
    case SpecialKind::Cataclysm:
    case SpecialKind::Barrage:
    case SpecialKind::Slam:
    case SpecialKind::Frenzy:
      return s.radius;
    case SpecialKind::Cannon:
    case SpecialKind::Jet:
      return ROCKET_PAINT * s.radius;
    case SpecialKind::Monsoon:
      return RAIN_PAINT;
    case SpecialKind::Sentry:
      return SENTRY_PAINT;
    case SpecialKind::Lance:
      return LANCE_PAINT;
    default:
      return 0.0f;
  }
}

// Splats any champion makes, whatever it carries: its feet, its spawn, the knock-out splat it
// paints for its attacker, a perk's grenade, trails and device pulses.
float common_splat() {
  return std::max({sim::FEET_SPLAT_RADIUS, spawns::SPAWN_SPLAT_RADIUS,
                   events::KNOCKOUT_SPLAT_RADIUS, abilities::KO_BLAST_RADIUS, TRAIL_RADIUS,
                   HITSCAN_TRAIL_RADIUS, CURLER_PAINT, SPRINKLER_PAINT});
}

std::uint16_t to_cm(float radius_m) {
  // Rounded up with a centimetre to spare: the emitters truncate their own products.
  const float cm = std::ceil(radius_m * CM) + 1.0f;
  return static_cast<std::uint16_t>(std::min(cm, 65535.0f));
}

// One use of the primary: a shot, a burst or a volley, each with its splats and trails.
float primary_use_area(const GrownPrimary& p) {
  const float end = square(primary_splat(p) * CM);
  if (hitscan(p.handling)) {
    return end + (p.reach / HITSCAN_TRAIL_STEP + 1.0f) * square(HITSCAN_TRAIL_RADIUS * CM);
  }
  if (p.handling == HandlingKind::Blade)
    return end + square(BLADE_BLOB_PAINT * p.paint * CM) + trail_area();
  return p.shots * (end + (trails(p.handling) ? trail_area() : 0.0f));
}

// Uses a second: as fast as the cooldown allows, and no faster than the ink refills.
float uses_per_second(float interval, float ink) {
  float uses = 1.0f / std::max(interval, 1.0f / 60.0f);
  if (ink > 0.0f) uses = std::min(uses, fastest_ink_refill() / ink);
  return uses;
}

float primary_rate(const GrownPrimary& p) {
  float rate = primary_use_area(p) * uses_per_second(p.interval, p.ink);
  if (rolls(p.handling))
    rate += FASTEST_GROUND_SPEED / ROLL_STEP * square(ROLL_SPLAT_GROWTH * p.paint * CM);
  return rate;
}

float secondary_use_area(const GrownSecondary& s) {
  // A throw bursts once where it lands; a cluster then four times more, smaller.
  const float bursts =
      s.kind == SecondaryKind::Cluster ? 1.0f + 4.0f * square(CLUSTER_SMALL) : 1.0f;
  float area = bursts * square(secondary_splat(s) * CM);
  if (s.kind == SecondaryKind::Pistol || s.kind == SecondaryKind::Knife) area += trail_area();
  // A device paints for its whole life at the fastest pulse any device has.
  if (device_of(s.kind))
    area += s.fuse / CURLER_INTERVAL * square(std::max(CURLER_PAINT, SPRINKLER_PAINT) * CM);
  return area;
}

float secondary_rate(const GrownSecondary& s) {
  return secondary_use_area(s) * uses_per_second(s.reuse, s.ink);
}

// What a full tank adds at once beside the refill: as many uses as it holds, at most a second's
// worth of the item's cooldown.
float tank_uses(float interval, float ink) {
  const float by_cooldown = std::ceil(1.0f / std::max(interval, 1.0f / 60.0f));
  const float by_tank = ink > 0.0f ? std::floor(INK_TANK / ink) : by_cooldown;
  return std::max(std::min(by_cooldown, by_tank), 1.0f);
}

float special_use_area(const GrownSpecial& s) {
  const float r2 = square(special_splat(s) * CM);
  switch (s.kind) {
    case SpecialKind::Cataclysm:
      return r2 * (1.0f + square(ROCKET_PAINT));
    case SpecialKind::Barrage:
      return static_cast<float>(STRIKES) * r2;
    case SpecialKind::Slam:
      return r2;
    case SpecialKind::Cannon:
      return static_cast<float>(abilities::CANNON_CHARGES) * (r2 + trail_area());
    case SpecialKind::Jet:
      return (s.duration / JET_INTERVAL + 1.0f) * (r2 + trail_area());
    case SpecialKind::Frenzy:
      return (s.duration / FRENZY_INTERVAL + 1.0f) * r2;
    case SpecialKind::Lance:
      return (s.radius / LANCE_TRAIL_STEP + 1.0f) * r2;
    case SpecialKind::Monsoon:
      return (s.duration / RAIN_INTERVAL + 1.0f) * r2;
    case SpecialKind::Sentry:
      return (s.duration / SENTRY_INTERVAL + 1.0f) * (r2 + trail_area());
    default:
      return 0.0f;
  }
}

float special_rate(const GrownSpecial& s) {
  return special_use_area(s) / std::max(s.duration, SPECIAL_PERIOD_FLOOR);
}

// What a special paints at once: a blast, a strike or a volley comes whole; what runs for its
// duration comes a second at a time.
float special_burst_area(const GrownSpecial& s) {
  switch (s.kind) {
    case SpecialKind::Jet:
    case SpecialKind::Frenzy:
    case SpecialKind::Monsoon:
    case SpecialKind::Sentry:
      return special_rate(s);
    default:
      return special_use_area(s);
  }
}

// Honest paint from one peer can arrive bunched: a frame of its late with the next one, its
// clock a little ahead of ours.
constexpr float PAINT_MARGIN = 2.0f;

template <class Table, class F>
float largest_over(const Table& table, F value) {
  float largest = 0.0f;
  for (std::size_t i = 0; i < table.size(); ++i) largest = std::max(largest, value(i));
  return largest;
}

}  // namespace

float largest_hit(SlotKind source, std::size_t row) {
  float hit = 0.0f;
  for (const Landing& landing : item_hits(source, row)) hit = std::max(hit, landing.most);
  if (source == SlotKind::Secondary) {
    for (const Landing& landing : common_hits()) hit = std::max(hit, landing.most);
  }
  return hit;
}

std::uint16_t largest_splat_cm(SlotKind kind, std::size_t row) {
  float most = static_cast<float>(to_cm(common_splat()));
  for (const Landing& landing : item_splats(kind, row)) most = std::max(most, landing.most);
  return static_cast<std::uint16_t>(std::min(most, 65535.0f));
}

double item_paint_rate(SlotKind kind, std::size_t row) {
  switch (kind) {
    case SlotKind::Primary:
      return PAINT_MARGIN * primary_rate(grown_primary(row));
    case SlotKind::Secondary:
      return PAINT_MARGIN * secondary_rate(grown_secondary(row));
    case SlotKind::Special:
      return PAINT_MARGIN * special_rate(grown_special(row));
  }
  return 0.0;
}

double item_paint_burst(SlotKind kind, std::size_t row) {
  switch (kind) {
    case SlotKind::Primary: {
      const GrownPrimary& p = grown_primary(row);
      return tank_uses(p.interval, p.ink) * primary_use_area(p);
    }
    case SlotKind::Secondary: {
      const GrownSecondary& s = grown_secondary(row);
      return tank_uses(s.reuse, s.ink) * secondary_use_area(s);
    }
    case SlotKind::Special:
      return special_burst_area(grown_special(row));
  }
  return 0.0;
}

double common_paint_rate() {
  return PAINT_MARGIN * square(sim::FEET_SPLAT_RADIUS * CM) / FEET_INTERVAL;
}

double common_paint_burst() {
  return square(spawns::SPAWN_SPLAT_RADIUS * CM) + square(abilities::KO_BLAST_RADIUS * CM) +
         square(events::KNOCKOUT_SPLAT_RADIUS * CM);
}

double paint_rate(const LoadoutRows& rows) {
  return item_paint_rate(SlotKind::Primary, rows.primary) +
         item_paint_rate(SlotKind::Secondary, rows.secondary) +
         item_paint_rate(SlotKind::Special, rows.special) + common_paint_rate();
}

double paint_burst(const LoadoutRows& rows) {
  return item_paint_burst(SlotKind::Primary, rows.primary) +
         item_paint_burst(SlotKind::Secondary, rows.secondary) +
         item_paint_burst(SlotKind::Special, rows.special) + common_paint_burst();
}

float largest_status_seconds(StatusKind status) {
  switch (status) {
    case StatusKind::Marked: {
      float marked = *std::max_element(MARK_SECONDS.begin(), MARK_SECONDS.end());
      for (std::size_t i = 0; i < catalogue::SECONDARIES.size(); ++i) {
        const GrownSecondary s = grown_secondary(i);
        if (s.kind == SecondaryKind::Tracer) marked = std::max(marked, s.fuse);
      }
      return marked;
    }
    case StatusKind::Blind:
      return BLIND_SECONDS;
    case StatusKind::SlowDrain:
      return SLOW_SECONDS;
  }
  return 0.0f;
}

float largest_team_effect_seconds(TeamEffectKind effect) {
  SpecialKind kind = SpecialKind::Recon;
  switch (effect) {
    case TeamEffectKind::Recon:
      kind = SpecialKind::Recon;
      break;
    case TeamEffectKind::Armor:
      kind = SpecialKind::Armor;
      break;
    case TeamEffectKind::Overclock:
      kind = SpecialKind::Overclock;
      break;
    case TeamEffectKind::Emp:
      kind = SpecialKind::Emp;
      break;
  }
  return largest_over(catalogue::SPECIALS, [&](std::size_t i) {
    const GrownSpecial s = grown_special(i);
    return s.kind == kind ? s.duration : 0.0f;
  });
}

float largest_armour() {
  return largest_over(catalogue::SPECIALS, [](std::size_t i) {
    const GrownSpecial s = grown_special(i);
    return s.kind == SpecialKind::Armor ? s.power : 0.0f;
  });
}

float largest_barrier_life() {
  return largest_over(catalogue::SECONDARIES, [](std::size_t i) {
    const GrownSecondary s = grown_secondary(i);
    return s.kind == SecondaryKind::Barrier ? s.fuse : 0.0f;
  });
}

float largest_barrier_length() {
  return largest_over(catalogue::SECONDARIES, [](std::size_t i) {
    const GrownSecondary s = grown_secondary(i);
    return s.kind == SecondaryKind::Barrier ? 2.0f * s.radius : 0.0f;
  });
}

float largest_device_life(DeviceKind kind) {
  const float secondaries = largest_over(catalogue::SECONDARIES, [&](std::size_t i) {
    const GrownSecondary s = grown_secondary(i);
    return device_of(s.kind) == kind ? s.fuse : 0.0f;
  });
  const float specials = largest_over(catalogue::SPECIALS, [&](std::size_t i) {
    const GrownSpecial s = grown_special(i);
    if (device_of(s.kind) != kind) return 0.0f;
    // The last orbital strike lands latest.
    if (s.kind == SpecialKind::Barrage)
      return STRIKE_FIRST_DELAY + static_cast<float>(STRIKES - 1) * s.duration * STRIKE_SPREAD;
    return s.duration;
  });
  return std::max(secondaries, specials);
}

float largest_device_radius(DeviceKind kind) {
  const float secondaries = largest_over(catalogue::SECONDARIES, [&](std::size_t i) {
    const GrownSecondary s = grown_secondary(i);
    return device_of(s.kind) == kind ? s.radius : 0.0f;
  });
  const float specials = largest_over(catalogue::SPECIALS, [&](std::size_t i) {
    const GrownSpecial s = grown_special(i);
    return device_of(s.kind) == kind ? s.radius : 0.0f;
  });
  return std::max(secondaries, specials);
}

float largest_device_speed(DeviceKind kind) {
  // A secondary's device sets off at its throw speed; a special's stands still.
  return largest_over(catalogue::SECONDARIES, [&](std::size_t i) {
    const GrownSecondary s = grown_secondary(i);
    return device_of(s.kind) == kind ? s.speed : 0.0f;
  });
}

float largest_fuse() {
  return std::max(FRENZY_FUSE, largest_over(catalogue::SECONDARIES, [](std::size_t i) {
                    const GrownSecondary s = grown_secondary(i);
                    return thrown(s.kind) ? s.fuse : 0.0f;
                  }));
}

float largest_throw_speed() {
  return std::max(FRENZY_SPEED, largest_over(catalogue::SECONDARIES, [](std::size_t i) {
                    const GrownSecondary s = grown_secondary(i);
                    return thrown(s.kind) ? s.speed : 0.0f;
                  }));
}

float largest_shot_speed() {
  const float primaries =
      largest_over(catalogue::PRIMARIES, [](std::size_t i) { return grown_primary(i).speed; });
  const float secondaries = largest_over(catalogue::SECONDARIES, [](std::size_t i) {
    const GrownSecondary s = grown_secondary(i);
    return thrown(s.kind) ? 0.0f : s.speed;
  });
  return std::max({primaries, secondaries, CANNON_SPEED, JET_SPEED, SENTRY_SPEED});
}

float largest_beam_length() {
  const float primaries = largest_over(catalogue::PRIMARIES, [](std::size_t i) {
    const GrownPrimary p = grown_primary(i);
    return hitscan(p.handling) ? p.reach : 0.0f;
  });
  const float lances = largest_over(catalogue::SPECIALS, [](std::size_t i) {
    const GrownSpecial s = grown_special(i);
    return s.kind == SpecialKind::Lance ? s.radius : 0.0f;
  });
  return std::max({primaries, lances, STRIKE_BEAM_HEIGHT});
}

namespace {

// One more than fit end to end: the next can be placed in the frame the oldest ends.
std::size_t alive_at_once(float life, float reuse) {
  return static_cast<std::size_t>(std::ceil(life / std::max(reuse, 1.0f / 60.0f))) + 1;
}

}  // namespace

std::size_t live_barriers_per_champion() {
  std::size_t most = 0;
  for (std::size_t i = 0; i < catalogue::SECONDARIES.size(); ++i) {
    const GrownSecondary s = grown_secondary(i);
    if (s.kind == SecondaryKind::Barrier) most = std::max(most, alive_at_once(s.fuse, s.reuse));
  }
  return most;
}

std::size_t live_devices_per_champion() {
  std::size_t secondaries = 0;
  for (std::size_t i = 0; i < catalogue::SECONDARIES.size(); ++i) {
    const GrownSecondary s = grown_secondary(i);
    if (device_of(s.kind)) secondaries = std::max(secondaries, alive_at_once(s.fuse, s.reuse));
  }
  // A special's devices outlive at most the next activation's.
  const std::size_t specials = 2 * STRIKES;
  return secondaries + specials;
}

std::size_t live_throws_per_champion() {
  std::size_t most = alive_at_once(THROW_FLIGHT_SECONDS + FRENZY_FUSE, FRENZY_INTERVAL);
  for (std::size_t i = 0; i < catalogue::SECONDARIES.size(); ++i) {
    const GrownSecondary s = grown_secondary(i);
    if (thrown(s.kind))
      most = std::max(most, alive_at_once(THROW_FLIGHT_SECONDS + s.fuse, s.reuse));
  }
  return most;
}

}  // namespace quillmere::net
