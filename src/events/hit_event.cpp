// The hit handler: attacker-side counters for the local player, damage on the machine that
// simulates the victim, and the follow-up events of a knock-out.
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <optional>

#include "catalogue/perk_catalogue.hpp"
#include "events/event_handlers.hpp"
#include "sim/paint_events.hpp"

namespace quillmere::events {

namespace {

// The open canopy takes this share of damage from in front of its holder.
constexpr float CANOPY_SHARE = 0.3f;
// Cosine of the widest angle the canopy covers, about 72.5 degrees to either side of the facing.
constexpr float CANOPY_FRONT_DOT = 0.3f;
constexpr float MARK_HIT_SECONDS = 3.0f;
constexpr float MARK_CAMPER_SECONDS = 5.0f;
constexpr float CAMPER_HELD_SECONDS = 20.0f;
constexpr float ZONE_REACH_XZ = 3.0f;
constexpr float ZONE_REACH_Y = 2.5f;

struct Downed {
  glm::vec3 position{0.0f};
  std::uint8_t team = 0;
};

// A zone reaches as an upright cylinder, limits included: an offset of (2, 2) on the ground is
// 2.83 long and inside, (2.5, 2.5) is 3.54 and outside. With no zones in the mode the answer is
// false, so a long-held attacker can be marked anywhere.
bool near_a_zone(const modes::ModeState& mode, glm::vec3 p) {
  for (const modes::Zone& zone : mode.zones) {
    const glm::vec2 d{p.x - zone.position.x, p.z - zone.position.z};
    if (glm::length(d) <= ZONE_REACH_XZ && std::fabs(p.y - zone.position.y) <= ZONE_REACH_Y)
      return true;
  }
  return false;
}

// Takes the damage off armour first, then health; reports a knock-out.
std::optional<Downed> take_damage(EventWorld& world, sim::Champion& victim, const net::Hit& hit,
                                  float amount) {
  // With 20 armour, a hit of 30 takes all 20 and leaves 10 for health. The min keeps the armour
  // from going below zero.
  const float absorbed = std::min(amount, victim.armour);
  victim.armour -= absorbed;
  victim.health -= amount - absorbed;
  victim.since_damage = 0.0f;
  if (victim.controller.is_local()) {
    // Records the amount after perks and canopy, whereas the DamageDealt entry in apply_hit
    // carries the raw damage of the hit.
    world.published.recap.write(
        DamageTaken{hit.attacker, hit.source, amount, world.clock.read().elapsed});
  }
  if (victim.health > 0.0f) return std::nullopt;
  // Set here rather than left to the Knockout event, so that apply_hit skips this champion for
  // further hits until that event is applied.
  victim.knocked_out = true;
  victim.respawn_timer = knockout_wait(victim, world.mode.read().mode);
  return Downed{victim.position, victim.team};
}

// The knock-out, its splat in the attacker side's paint, the victim team's ping of the attacker
// and the mark of an attacker camping outside every zone. All apply in the next run.
void push_knockout_follow_ups(EventWorld& world, const net::Hit& hit, const Downed& downed) {
  net::push_sim_event(*world.bus, net::Knockout{hit.victim, hit.attacker, hit.source});
  // Flips 0 to 1 and 1 to 0, so it relies on there being just these two team numbers.
  const auto paint_team = static_cast<std::uint8_t>(1 - downed.team);
  sim::emit_paint_event(*world.clock, *world.bus, downed.position, KNOCKOUT_SPLAT_RADIUS,
                        paint_team, hit.attacker);
  // Without an attacker the knock-out and its splat still go out; only the ping and the mark are
  // dropped.
  const sim::Champion* attacker = champion_in_slot(world, hit.attacker);
  if (attacker == nullptr) return;
  net::push_sim_event(*world.bus, net::Ping{hit.victim, downed.team, callouts::PingKind::Enemy,
                                            attacker->position});
  if (near_a_zone(world.mode.read(), attacker->position)) return;
  if (attacker->held_time >= CAMPER_HELD_SECONDS) {
    net::push_sim_event(*world.bus,
                        net::Status{hit.attacker, net::StatusKind::Marked, MARK_CAMPER_SECONDS});
  }
}

}  // namespace

// Works out the damage without changing the victim. The factors multiply: 50 from a blast with
// blast_taken at 0.8 gives 40, and an open canopy facing the attacker leaves 12.
float hit_amount(const sim::Champion& victim, const net::Hit& hit,
                 const std::optional<glm::vec2>& attacker_xz) {
  float amount = hit.damage;
  if (hit.blast) amount *= victim.stats.perks.blast_taken;
  if (victim.pellet_timer > 0.0f && victim.stats.handling == catalogue::HandlingKind::Canopy &&
      attacker_xz) {
    // Both vectors hold world x and z. Yaw 0 faces -z, the same convention as the camera and the
    // movement.
    const glm::vec2 facing{-std::sin(victim.yaw), -std::cos(victim.yaw)};
    glm::vec2 to_attacker = *attacker_xz - glm::vec2{victim.position.x, victim.position.z};
    const float length = glm::length(to_attacker);
    // An attacker at the very same ground position has no direction. The zero vector gives a dot
    // product of 0, below the limit, so the hit counts in full instead of dividing by zero.
    to_attacker = length > 0.0f ? to_attacker / length : glm::vec2{0.0f};
    if (glm::dot(facing, to_attacker) > CANOPY_FRONT_DOT) amount *= CANOPY_SHARE;
  }
  return amount;
}

void apply_hit(EventWorld& world, const net::Hit& hit) {
  world.published.hits.write(HitApplied{hit.victim, hit.attacker});
  std::optional<glm::vec2> attacker_xz;
  if (const sim::Champion* attacker = champion_in_slot(world, hit.attacker)) {
    attacker_xz = glm::vec2{attacker->position.x, attacker->position.z};
  }

  // The attacker's pass comes first and ignores whether damage lands, since the victim may be
  // simulated on another machine.
  bool marks_victim = false;
  for (const sim::Champion* c : world.champions) {
    if (c->slot != hit.attacker || c->controller.is_remote()) continue;
    if (c->controller.is_local()) {
      // The mask keeps the index within 0 to 15. put_victim_down reads this entry for assists with
      // the same mask and then clears it.
      world.xp->damaged_by_local[hit.victim & 15] = true;
      world.published.recap.write(DamageDealt{hit.victim, hit.damage});
    }
    marks_victim =
        catalogue::has_perk_flag(c->stats.perks.flags, catalogue::PerkFlag::MarkEnemiesHit);
  }

  std::optional<Downed> downed;
  for (sim::Champion* c : world.champions) {
    if (c->slot != hit.victim || c->controller.is_remote() || c->knocked_out ||
        c->shield_time > 0.0f)
      continue;
    const float amount = hit_amount(*c, hit, attacker_xz);
    // Written as a negated comparison so that NaN is skipped too. A zero or negative amount must
    // not restart since_damage or add armour.
    if (!(amount > 0.0f)) continue;
    if (std::optional<Downed> down = take_damage(world, *c, hit, amount)) downed = down;
  }

  if (marks_victim)
    net::push_sim_event(*world.bus,
                        net::Status{hit.victim, net::StatusKind::Marked, MARK_HIT_SECONDS});
  // Filled only where the victim is not remote, so the other machines push no follow-ups of their
  // own.
  if (downed) push_knockout_follow_ups(world, hit, *downed);
}

}  // namespace quillmere::events
