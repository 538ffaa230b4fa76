// The reach, damage rate and shots in flight of each catalogue item, from the rules that fire,
// throw and place it.
#include "net/item_reach.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "abilities/specials.hpp"
#include "arena/arena_layout.hpp"
#include "catalogue/catalogue.hpp"
#include "events/event_handlers.hpp"
#include "net/emitter_numbers.hpp"
#include "net/item_growth.hpp"
#include "sim/movement.hpp"
#include "weapons/projectile.hpp"

namespace quillmere::net {
namespace {

using catalogue::HandlingKind;
using catalogue::SecondaryKind;
using catalogue::SlotKind;
using catalogue::SpecialKind;

constexpr float PI = 3.14159265f;

// The most two heights a champion or a splat can have in the arena differ by: the tallest
// column with a jet's hover and a slam's leap above it.
constexpr float ARENA_HEIGHT = 15.0f;

// The numbers the emitters use, as their rules give them.
constexpr float PELLET_SPEED_GROWTH = 1.1f;  // a pellet's speed jitter at its largest
constexpr float BLAST_REACH = 0.4f;          // a blast reaches this far past its radius
constexpr float CONTACT_REACH = 3.5f;        // a roller's contact point to the victim's feet
constexpr float STROKE_AHEAD = 0.9f;         // a roller's stroke splat ahead of its feet
constexpr float ROLL_CONTACT_COOLDOWN = 0.4f;
constexpr float TRAIL_DROP = 14.0f;  // trail paint lands at most this far below its shot
constexpr float BLADE_CHEST = 0.9f;  // a swing reaches from the chest
constexpr float BLADE_SPLAT_AHEAD = 1.2f;
constexpr float BLADE_BLOB_SPEED = 18.2f;  // (18, 2, 18) m/s at its longest
constexpr float CLUSTER_OFFSET = 3.1f;     // its small blasts' centres, lifted, from its own
constexpr float CLUSTER_SHARE = 0.55f;
constexpr float CLUSTER_DAMAGE = 1.0f + 4.0f * CLUSTER_SHARE;  // all five on one champion
constexpr float STATUS_PAINT = 0.6f;      // a glare's, a tar's or a tracer's splat share
constexpr float MIST_PULSE_SHARE = 0.5f;  // a mist hurts for half its damage every half second
constexpr float RAIN_SHARE = 0.25f;       // a rain cloud hurts for a quarter every quarter second
constexpr float CANNON_INTERVAL = 0.8f;
constexpr float LANCE_GROWTH = 0.8f;  // a lance hits boxes grown by this much
constexpr float SLAM_LIFT = 0.2f;
constexpr float CATACLYSM_BLAST_LIFT = 2.0f;
constexpr float CATACLYSM_PAINT_LIFT = 6.0f;
constexpr float CATACLYSM_PAINT_SHARE = 0.8f;
// Devices that outlive the next activation of their special: this one's and the last one's.
constexpr float SPECIAL_DEVICES_AT_ONCE = 2.0f;
constexpr float KO_BLAST_LIFT = 0.3f;
constexpr float KO_BLAST_DELAY = 0.5f;

float flight_seconds() { return weapons::PROJECTILE_MAX_AGE; }

// The farthest a shot of the model flies sideways within `life`, over every launch angle,
// before it has fallen further than the arena is high below its muzzle.
float flight_reach(float speed, const weapons::ShotModel& model, float life) {
  const float straight = model.straight_seconds < 0.0f ? life : model.straight_seconds;
  float best = 0.0f;
  for (int step = -180; step <= 180; ++step) {
    const float angle = static_cast<float>(step) * PI / 360.0f;
    const float rise = speed * std::sin(angle);
    const float across = speed * std::cos(angle);
    float t = life;
    if (rise < 0.0f && -rise * std::min(straight, life) >= ARENA_HEIGHT) {
      t = ARENA_HEIGHT / -rise;
    } else if (straight < life && model.gravity > 0.0f) {
      // y(t) = rise t - g (t - straight)^2 / 2 reaches -ARENA_HEIGHT.
      const float g = model.gravity;
      const float c = rise * straight + ARENA_HEIGHT;
      const float u = (rise + std::sqrt(rise * rise + 2.0f * g * c)) / g;
      t = std::min(life, straight + u);
    }
    best = std::max(best, across * t);
  }
  return best;
}

// From the champion's feet to a point the shot reached: across, and up or down the arena.
float shot_carry(float speed, const weapons::ShotModel& model, float life) {
  const float across = flight_reach(speed, model, life);
  return std::hypot(across, ARENA_HEIGHT);
}

float bullet_carry(float speed) {
  return shot_carry(speed, weapons::SHOT_MODELS[0], flight_seconds());
}

float throw_carry(float speed) {
  return shot_carry(speed, weapons::THROWN_SHOT_MODEL, flight_seconds());
}

float cm(float radius_m) {
  // Rounded up with a centimetre to spare: the emitters truncate their own products.
  return std::ceil(radius_m * CM) + 1.0f;
}

struct ItemLandings {
  std::vector<Landing> hits;
  std::vector<Landing> splats;
};

// A shot that flies for its life: it hits and paints where it lands, and trails paint below.
void add_shot(ItemLandings& out, float damage, float paint, float carry, float window, bool trail,
              float blast = 0.0f) {
  out.hits.push_back({damage, carry + (blast > 0.0f ? blast + BLAST_REACH : 0.0f), window});
  out.splats.push_back({cm(paint), carry, window});
  if (trail) out.splats.push_back({cm(TRAIL_RADIUS), carry, window});
}

ItemLandings primary_landings(const GrownPrimary& p) {
  ItemLandings out;
  const float life = flight_seconds();
  const bool trail = trails(p.handling);
  switch (p.handling) {
    case HandlingKind::Charger:
    case HandlingKind::Marksman: {
      const bool charger = p.handling == HandlingKind::Charger;
      out.hits.push_back({p.damage, p.reach, 0.0f});
      out.splats.push_back({cm(charger ? CHARGE_SPLAT_GROWTH * p.paint : p.paint), p.reach, 0.0f});
      out.splats.push_back({cm(charger ? HITSCAN_TRAIL_RADIUS : TRAIL_RADIUS),
                            std::hypot(p.reach, TRAIL_DROP), 0.0f});
      break;
    }
    case HandlingKind::Shotgun:
    case HandlingKind::Canopy:
      add_shot(out, p.damage, p.paint, bullet_carry(PELLET_SPEED_GROWTH * p.speed), life, false);
      break;
    case HandlingKind::Blaster: {
      const float burst = weapons::AIRBURST_SECONDS;
      add_shot(out, p.damage, p.paint, shot_carry(p.speed, weapons::SHOT_MODELS[1], burst), burst,
               trail, p.blast);
      break;
    }
    case HandlingKind::Slosher:
      add_shot(out, p.damage, p.paint, shot_carry(p.speed, weapons::SHOT_MODELS[1], life), life,
               trail);
      break;
    case HandlingKind::Roller:
    case HandlingKind::Brush:
      add_shot(out, p.damage, p.paint, bullet_carry(p.speed), life, false);
      // The contact hit deals the weapon's reach.
      out.hits.push_back({p.reach, CONTACT_REACH, 0.0f});
      out.splats.push_back({cm(ROLL_SPLAT_GROWTH * p.paint), STROKE_AHEAD, 0.0f});
      break;
    case HandlingKind::Blade:
      out.hits.push_back({p.damage, p.reach + BLAST_REACH + BLADE_CHEST, 0.0f});
      out.splats.push_back({cm(p.paint), BLADE_SPLAT_AHEAD, 0.0f});
      add_shot(out, BLADE_BLOB_DAMAGE * p.damage, BLADE_BLOB_PAINT * p.paint,
               bullet_carry(BLADE_BLOB_SPEED), life, true);
      break;
    case HandlingKind::Bow:
      add_shot(out, p.damage, p.paint, shot_carry(p.speed, weapons::SHOT_MODELS[4], life), life,
               trail);
      break;
    case HandlingKind::Launcher:
      add_shot(out, p.damage, p.paint, shot_carry(p.speed, weapons::SHOT_MODELS[2], life), life,
               trail, p.blast);
      break;
    default:
      add_shot(out, p.damage, p.paint, bullet_carry(p.speed), life, trail);
      break;
  }
  return out;
}

// A thrown secondary sticks and waits for its fuse, or leaves a device that lasts it.
ItemLandings secondary_landings(const GrownSecondary& s) {
  ItemLandings out;
  const float life = flight_seconds();
  const float blast = s.radius + BLAST_REACH;
  const float thrown_to = throw_carry(s.speed);
  const float window = life + s.fuse;
  switch (s.kind) {
    case SecondaryKind::Pistol:
      add_shot(out, s.damage, s.radius, bullet_carry(s.speed), life, true);
      break;
    case SecondaryKind::Knife:
      add_shot(out, s.damage, s.radius, shot_carry(s.speed, weapons::SHOT_MODELS[3], life), life,
               true);
      break;
    case SecondaryKind::Stim:
    case SecondaryKind::Smoke:
    case SecondaryKind::Barrier:
      break;
    case SecondaryKind::Cluster: {
      const float small = CLUSTER_OFFSET + CLUSTER_SMALL * s.radius;
      out.hits.push_back({s.damage, thrown_to + blast, window});
      out.hits.push_back({CLUSTER_SHARE * s.damage, thrown_to + small + BLAST_REACH, window});
      out.splats.push_back({cm(s.radius), thrown_to, window});
      out.splats.push_back({cm(CLUSTER_SMALL * s.radius), thrown_to + CLUSTER_OFFSET, window});
      break;
    }
    case SecondaryKind::Curler:
    case SecondaryKind::Hunter: {
      // It runs on along the floor for its whole life.
      const float run = thrown_to + s.speed * s.fuse;
      out.hits.push_back({s.damage, run + blast, window});
      out.splats.push_back({cm(std::max(s.radius, CURLER_PAINT)), run, window});
      break;
    }
    case SecondaryKind::Sprinkler:
      out.splats.push_back({cm(SPRINKLER_PAINT), thrown_to + s.radius, window});
      break;
    case SecondaryKind::Mist:
      // It hurts whoever stands over or under it, at any height.
      out.hits.push_back(
          {MIST_PULSE_SHARE * s.damage, std::hypot(thrown_to + blast, ARENA_HEIGHT), window});
      break;
    case SecondaryKind::Glare:
    case SecondaryKind::Tar:
    case SecondaryKind::Tracer:
      out.hits.push_back({s.damage, thrown_to + blast, window});
      out.splats.push_back({cm(STATUS_PAINT * s.radius), thrown_to, window});
      break;
    default:  // splash, limpet and mine blast where they lie
      out.hits.push_back({s.damage, thrown_to + blast, window});
      out.splats.push_back({cm(s.radius), thrown_to, window});
      break;
  }
  return out;
}

// The specials set down at the aim point reach anywhere in the arena.
ItemLandings special_landings(const GrownSpecial& s) {
  ItemLandings out;
  const float life = flight_seconds();
  const float blast = s.radius + BLAST_REACH;
  switch (s.kind) {
    case SpecialKind::Monsoon:
      out.hits.push_back({RAIN_SHARE * s.power, ANYWHERE, s.duration});
      out.splats.push_back({cm(RAIN_PAINT), ANYWHERE, s.duration});
      break;
    case SpecialKind::Barrage:
      out.hits.push_back({s.power, ANYWHERE, s.duration});
      out.splats.push_back({cm(s.radius), ANYWHERE, s.duration});
      break;
    case SpecialKind::Sentry:
      out.hits.push_back({s.power, ANYWHERE, s.duration + life});
      out.splats.push_back({cm(std::max(SENTRY_PAINT, TRAIL_RADIUS)), ANYWHERE, s.duration + life});
      break;
    case SpecialKind::Cannon:
    case SpecialKind::Jet: {
      const float speed = s.kind == SpecialKind::Cannon ? CANNON_SPEED : JET_SPEED;
      add_shot(out, s.power, ROCKET_PAINT * s.radius,
               shot_carry(speed, weapons::SHOT_MODELS[2], life), s.duration + life, true, s.radius);
      break;
    }
    case SpecialKind::Frenzy: {
      const float thrown_to = shot_carry(FRENZY_SPEED, weapons::THROWN_SHOT_MODEL, life);
      const float window = s.duration + life + FRENZY_FUSE;
      out.hits.push_back({s.power, thrown_to + blast, window});
      out.splats.push_back({cm(s.radius), thrown_to, window});
      break;
    }
    case SpecialKind::Lance:
      out.hits.push_back({s.power, s.radius + LANCE_GROWTH, 0.0f});
      out.splats.push_back({cm(LANCE_PAINT), std::hypot(s.radius, TRAIL_DROP), 0.0f});
      break;
    case SpecialKind::Slam:
      // It lands where its champion comes down.
      out.hits.push_back({s.power, blast + SLAM_LIFT, 0.0f});
      out.splats.push_back({cm(s.radius), SLAM_LIFT, 0.0f});
      break;
    case SpecialKind::Cataclysm:
      // The charge stays at its champion's feet for the special's duration.
      out.hits.push_back({s.power, blast + CATACLYSM_BLAST_LIFT, s.duration});
      out.splats.push_back({cm(s.radius), CATACLYSM_BLAST_LIFT, s.duration});
      out.splats.push_back(
          {cm(CATACLYSM_PAINT_SHARE * s.radius), CATACLYSM_PAINT_LIFT, s.duration});
      break;
    default:  // shell, team effects
      break;
  }
  return out;
}

template <std::size_t N, class Grown, class Make>
const std::array<ItemLandings, N>& landings_table(const Grown& (*grown)(std::size_t), Make make) {
  static const std::array<ItemLandings, N> table = [&] {
    std::array<ItemLandings, N> rows;
    for (std::size_t i = 0; i < N; ++i) rows[i] = make(grown(i));
    return rows;
  }();
  return table;
}

const ItemLandings& landings(SlotKind kind, std::size_t row) {
  switch (kind) {
    case SlotKind::Primary:
      return landings_table<catalogue::PRIMARIES.size()>(
          grown_primary, primary_landings)[row % catalogue::PRIMARIES.size()];
    case SlotKind::Secondary:
      return landings_table<catalogue::SECONDARIES.size()>(
          grown_secondary, secondary_landings)[row % catalogue::SECONDARIES.size()];
    case SlotKind::Special:
      break;
  }
  return landings_table<catalogue::SPECIALS.size()>(
      grown_special, special_landings)[row % catalogue::SPECIALS.size()];
}

// Uses a second at the item's fastest cooldown; a frame is the shortest a cooldown lasts.
float per_second(float interval) { return 1.0f / std::max(interval, 1.0f / 60.0f); }

// The damage one use of the primary deals one champion: every pellet, round, arrow or blob.
float primary_use_damage(const GrownPrimary& p) {
  if (p.handling == HandlingKind::Blade) return (1.0f + BLADE_BLOB_DAMAGE) * p.damage;
  return p.shots * p.damage;
}

float secondary_use_damage(const GrownSecondary& s) {
  switch (s.kind) {
    case SecondaryKind::Stim:
      return 0.0f;
    case SecondaryKind::Cluster:
      return CLUSTER_DAMAGE * s.damage;
    case SecondaryKind::Mist:
      return MIST_PULSE_SHARE * s.damage;
    default:
      return s.damage;
  }
}

// Devices of one kind a champion can have standing: one more than fit end to end.
float alive_at_once(float life, float reuse) {
  return std::ceil(life / std::max(reuse, 1.0f / 60.0f)) + 1.0f;
}

float special_rate(const GrownSpecial& s) {
  switch (s.kind) {
    case SpecialKind::Frenzy:
      return s.power / FRENZY_INTERVAL;
    case SpecialKind::Cannon:
      return s.power / CANNON_INTERVAL;
    case SpecialKind::Jet:
      return s.power / JET_INTERVAL;
    case SpecialKind::Sentry:
      return SPECIAL_DEVICES_AT_ONCE * s.power / SENTRY_INTERVAL;
    case SpecialKind::Monsoon:
      return SPECIAL_DEVICES_AT_ONCE * s.power;
    case SpecialKind::Barrage:
      return s.power / std::max(STRIKE_SPREAD * s.duration, 1.0f / 60.0f);
    default:
      return s.power / SPECIAL_PERIOD_FLOOR;
  }
}

}  // namespace

std::span<const Landing> item_hits(SlotKind kind, std::size_t row) {
  return landings(kind, row).hits;
}

std::span<const Landing> item_splats(SlotKind kind, std::size_t row) {
  return landings(kind, row).splats;
}

std::span<const Landing> common_hits() {
  static const std::array<Landing, 1> hits{
      {{abilities::KO_BLAST_DAMAGE, KO_BLAST_LIFT + abilities::KO_BLAST_RADIUS + BLAST_REACH,
        KO_BLAST_DELAY}}};
  return hits;
}

std::span<const Landing> common_splats() {
  // The knock-out splat of a champion that knocked itself out lies at its own feet.
  static const std::array<Landing, 3> splats{{
      {cm(sim::FEET_SPLAT_RADIUS), sim::FEET_GROUND_SEARCH, 0.0f},
      {cm(abilities::KO_BLAST_RADIUS), KO_BLAST_LIFT, KO_BLAST_DELAY},
      {cm(events::KNOCKOUT_SPLAT_RADIUS), 0.0f, KO_BLAST_DELAY},
  }};
  return splats;
}

float arena_span() {
  static const float span = [] {
    // The rows lay out one half; the other is its mirror through the centre.
    float x = 0.0f, z = 0.0f;
    for (const arena::ArenaRow& row : arena::ARENA_ROWS) {
      x = std::max(
          {x, std::abs(static_cast<float>(row.min_x)), std::abs(static_cast<float>(row.max_x))});
      z = std::max(
          {z, std::abs(static_cast<float>(row.min_z)), std::abs(static_cast<float>(row.max_z))});
    }
    return std::sqrt(4.0f * x * x + 4.0f * z * z + ARENA_HEIGHT * ARENA_HEIGHT);
  }();
  return span;
}

float fastest_champion_speed() {
  static const float speed = [] {
    float footing = 0.0f;
    for (const sim::SurfaceSpeed& s : sim::SURFACE_SPEEDS) {
      footing = std::max({footing, s.running, s.submerged});
    }
    float mobility = 1.0f;
    for (std::size_t i = 0; i < catalogue::PRIMARIES.size(); ++i) {
      mobility = std::max(mobility, catalogue::PRIMARIES[i].stats.mobility *
                                        upgrade_growth(SlotKind::Primary, i,
                                                       &catalogue::UpgradeMultipliers::mobility));
    }
    const float perks = std::max({perk_growth(&catalogue::PerkEffect::run),
                                  perk_growth(&catalogue::PerkEffect::swim),
                                  perk_growth(&catalogue::PerkEffect::enemy_paint_speed)});
    const float across = std::max(footing * mobility * perks, sim::PAD_CARRY_SPEED) *
                         sim::OVERCLOCK_SPEED * sim::PERK_SPEED;
    return std::hypot(across, sim::MAX_FALL_SPEED);
  }();
  return speed;
}

double item_damage_rate(SlotKind kind, std::size_t row) {
  switch (kind) {
    case SlotKind::Primary: {
      const GrownPrimary& p = grown_primary(row);
      double rate = primary_use_damage(p) * per_second(p.interval);
      if (rolls(p.handling)) rate += p.reach / ROLL_CONTACT_COOLDOWN;
      return rate;
    }
    case SlotKind::Secondary: {
      const GrownSecondary& s = grown_secondary(row);
      double rate = secondary_use_damage(s) * per_second(s.reuse);
      // Each mist standing hurts every half second.
      if (s.kind == SecondaryKind::Mist) rate = s.damage * alive_at_once(s.fuse, s.reuse);
      return rate;
    }
    case SlotKind::Special:
      break;
  }
  return special_rate(grown_special(row));
}

double item_damage_burst(SlotKind kind, std::size_t row) {
  switch (kind) {
    case SlotKind::Primary: {
      const GrownPrimary& p = grown_primary(row);
      return primary_use_damage(p) + (rolls(p.handling) ? p.reach : 0.0f);
    }
    case SlotKind::Secondary:
      return secondary_use_damage(grown_secondary(row));
    case SlotKind::Special:
      break;
  }
  const GrownSpecial& s = grown_special(row);
  return s.kind == SpecialKind::Monsoon ? RAIN_SHARE * s.power : s.power;
}

double common_damage_burst() { return abilities::KO_BLAST_DAMAGE; }

std::size_t item_shots_in_flight(SlotKind kind, std::size_t row) {
  const float life = flight_seconds();
  const auto in_flight = [&](float shots, float interval, float lasting) {
    return static_cast<std::size_t>(shots * std::ceil(lasting * per_second(interval)) + shots);
  };
  switch (kind) {
    case SlotKind::Primary: {
      const GrownPrimary& p = grown_primary(row);
      if (hitscan(p.handling)) return 0;
      const float lasting = p.handling == HandlingKind::Blaster ? weapons::AIRBURST_SECONDS : life;
      return in_flight(p.handling == HandlingKind::Blade ? 1.0f : p.shots, p.interval, lasting);
    }
    case SlotKind::Secondary: {
      const GrownSecondary& s = grown_secondary(row);
      const bool shoots = s.kind == SecondaryKind::Pistol || s.kind == SecondaryKind::Knife;
      return shoots ? in_flight(1.0f, s.reuse, life) : 0;
    }
    case SlotKind::Special:
      break;
  }
  const GrownSpecial& s = grown_special(row);
  switch (s.kind) {
    case SpecialKind::Cannon:
      return abilities::CANNON_CHARGES;
    case SpecialKind::Jet:
      return in_flight(1.0f, JET_INTERVAL, std::min(s.duration, life));
    case SpecialKind::Sentry:
      return static_cast<std::size_t>(SPECIAL_DEVICES_AT_ONCE) *
             in_flight(1.0f, SENTRY_INTERVAL, life);
    default:
      return 0;
  }
}

}  // namespace quillmere::net
