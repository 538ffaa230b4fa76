// What each special does on activation, the Sonic Lance, device deployment and ability timers.
#include "abilities/specials.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>

#include "abilities/device_behaviour.hpp"
#include "arena/arena_queries.hpp"
#include "eng/core/log.hpp"
#include "shared/sim_event.hpp"
#include "weapons/firing.hpp"

namespace quillmere::abilities {
namespace {

using catalogue::SpecialKind;

// Indexed by the enum's numeric value in special_kind_name, so the names must stay in the order of
// SpecialKind.
constexpr std::array<std::string_view, 14> SPECIAL_KIND_NAMES{
    "Shell",  "Armor", "Overclock", "Monsoon", "Barrage", "Frenzy", "Lance",
    "Cannon", "Jet",   "Slam",      "Recon",   "Sentry",  "Emp",    "Cataclysm",
};

// Every hit and device carries the slot kind it came from: the specials use this one, the
// knock-out grenade the secondary's.
constexpr std::uint8_t SPECIAL_SOURCE = static_cast<std::uint8_t>(catalogue::SlotKind::Special);
constexpr std::uint8_t SECONDARY_SOURCE = static_cast<std::uint8_t>(catalogue::SlotKind::Secondary);
constexpr float SENTRY_RISE = 0.3f;
constexpr int BARRAGE_STRIKES = 6;
// Strike k of 1 to 5 lands 3.5 + 0.7k from the target, so 4.2 out for the first and 7.0 for the
// last; strike 0 hits the target itself.
constexpr float BARRAGE_FIRST_RING = 3.5f;
constexpr float BARRAGE_RING_STEP = 0.7f;
// Radians between strikes, about 60 degrees, so the five outer ones spiral once around the target.
constexpr float BARRAGE_TURN = 1.05f;
constexpr float BARRAGE_DROP_HEIGHT = 8.0f;
constexpr float BARRAGE_FIRST_DELAY = 1.0f;
// Each later strike waits this share of the duration more.
constexpr float BARRAGE_DELAY_SHARE = 0.125f;
constexpr float LANCE_MIN_PAINT_LENGTH = 2.0f;
constexpr float LANCE_PAINT_STEP = 2.5f;
constexpr float LANCE_PAINT_DROP = 14.0f;
constexpr float LANCE_PAINT = 1.2f;
constexpr float KO_BLAST_RISE = 0.3f;
constexpr float SLAM_BLAST_RISE = 0.2f;

// Fills a device from the champion's special stats and stamps it with the owner's team and slot.
// Life is a parameter because the callers mean different things by it: the special's duration for
// most, the delay of the strike for a Barrage.
devices::Device special_device(const sim::Champion& c, devices::DeviceKind kind, glm::vec3 at,
                               float life) {
  devices::Device d;
  d.position = at;
  d.life = life;
  d.radius = c.stats.special.radius;
  d.damage = c.stats.special.power;
  d.team = c.team;
  d.slot = c.slot;
  d.kind = static_cast<std::uint8_t>(kind);
  d.source = SPECIAL_SOURCE;
  return d;
}

// Only queues an event on the bus; no champion and no recon timer is changed here.
void team_effect(weapons::CombatContext& ctx, std::uint8_t team, net::TeamEffectKind effect,
                 float duration, float power) {
  net::push_sim_event(*ctx.bus, net::TeamEffect{team, effect, duration, power});
}

// Sets the kind, time and charges together. From here can_activate_special refuses another special
// until end_special clears the kind. special_elapsed is not touched, so a Slam resets it before
// calling this.
void run_special(sim::Champion& c, SpecialKind kind, float left, std::uint8_t charges) {
  c.active_special = static_cast<std::uint8_t>(kind);
  c.special_left = left;
  c.special_charges = charges;
}

// Queues all six strikes at once and staggers them by device life. With a duration of 8, strike k
// waits 1 + 8 * 0.125 * k seconds, so they run from 1 to 6 seconds.
void barrage(weapons::CombatContext& ctx, const sim::Champion& c, glm::vec3 target) {
  const float duration = c.stats.special.duration;
  for (int i = 0; i < BARRAGE_STRIKES; ++i) {
    const float k = static_cast<float>(i);
    const float r = i == 0 ? 0.0f : BARRAGE_FIRST_RING + BARRAGE_RING_STEP * k;
    const float angle = BARRAGE_TURN * k;
    // Each strike finds its own floor from 8 above the target's height, so on uneven ground the
    // strikes can lie at different heights.
    const glm::vec3 above{target.x + r * std::cos(angle), target.y + BARRAGE_DROP_HEIGHT,
                          target.z + r * std::sin(angle)};
    const float delay = BARRAGE_FIRST_DELAY + k * duration * BARRAGE_DELAY_SHARE;
    deploy_device(ctx, special_device(c, devices::DeviceKind::OrbitalStrike,
                                      drop_to_floor(ctx.boxes, above), delay));
  }
}

// NO_SPECIAL is the value both the activation gate and the per-frame update test, so this alone
// frees the champion for the next special.
void end_special(sim::Champion& c) {
  c.active_special = sim::NO_SPECIAL;
  c.special_charges = 0;
}

// Running specials count down; a Slam blasts on its first grounded frame after the arming time.
void step_running_special(weapons::CombatContext& ctx, sim::Champion& c, float dt,
                          const std::vector<sim::ChampionHitBox>& boxes) {
  c.special_left -= dt;
  if (c.active_special == static_cast<std::uint8_t>(SpecialKind::Slam)) {
    c.special_elapsed += dt;
    // Both conditions must hold: with steps of 0.06 the blast is possible from the fourth step on,
    // at 0.24 seconds. Testing this before the time-out lets a landing on the very last frame
    // still blast.
    if (c.special_elapsed > SLAM_ARMING_SECONDS && c.grounded) {
      const float r = c.stats.special.radius;
      weapons::blast_at(ctx, c.position + glm::vec3(0.0f, SLAM_BLAST_RISE, 0.0f),
                        c.stats.special.power, r, r, c.team, c.slot, SPECIAL_SOURCE, boxes,
                        c.controller.is_local());
      c.special_left = 0.0f;
      end_special(c);
      return;
    }
  }
  // A Slam still in the air when its time runs out ends here without a blast.
  if (c.special_left <= 0.0f) end_special(c);
}

// Stopping at exactly 0 keeps a timer from going negative, so tests such as emp <= 0 read an
// expired timer the same way however long ago it ran out.
float count_down(float value, float dt) { return std::max(value - dt, 0.0f); }

}  // namespace

// A value past the table gives "?" instead of reading out of bounds.
std::string_view special_kind_name(SpecialKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  return index < SPECIAL_KIND_NAMES.size() ? SPECIAL_KIND_NAMES[index] : std::string_view{"?"};
}

// Has no side effects, so activate_specials can ask it once to see whether anyone activates and
// again for each champion.
bool can_activate_special(const sim::Champion& c, const sim::Intent& intent,
                          sim::MatchPhase phase) {
  return !c.controller.is_remote() && intent.special_pressed && !c.knocked_out && !c.submerged &&
         c.meter >= 1.0f && c.emp <= 0.0f && c.active_special == sim::NO_SPECIAL &&
         phase == sim::MatchPhase::Playing;
}

void activate_special(weapons::CombatContext& ctx, sim::Champion& c, const sim::Intent& intent,
                      const std::vector<sim::ChampionHitBox>& boxes) {
  // Spending the meter first also closes the gate: a second check in the same frame fails on meter
  // >= 1.
  c.meter = 0.0f;
  if (c.controller.is_local()) ++ctx.xp->special_uses;
  const SpecialKind kind = c.stats.special_kind;
  eng::log::logger("quillmere::abilities")
      ->debug("special {} by slot {}", special_kind_name(kind), c.slot);
  const glm::vec3 muzzle = weapons::muzzle_point(c.position, c.yaw);
  // The direction from the muzzle serves only the Lance; the device specials use the floor point
  // under the aim instead.
  const glm::vec3 aim =
      weapons::aim_direction(intent.aim, muzzle, weapons::look_direction(c.yaw, c.pitch));
  const glm::vec3 target = drop_to_floor(ctx.boxes, intent.aim);
  weapons::play_sound(ctx, audio::SoundCue::Go, c.position);
  const float duration = c.stats.special.duration;
  const float power = c.stats.special.power;
  // The kinds fall into three groups: team effects sent as events, devices placed in the arena,
  // and specials that run on the champion through run_special. The Lance does all its work at once
  // and leaves nothing running.
  switch (kind) {
    case SpecialKind::Shell:
      // The shield and the running special get the same duration and are counted down in the same
      // update, so they end together.
      c.shield_time = duration;
      // The shield time is the Shell's now: acting must not cut it as it cuts spawn protection.
      c.spawn_shield = false;
      return run_special(c, kind, duration, 0);
    case SpecialKind::Armor:
      return team_effect(ctx, c.team, net::TeamEffectKind::Armor, duration, power);
    case SpecialKind::Overclock:
      return team_effect(ctx, c.team, net::TeamEffectKind::Overclock, duration, 0.0f);
    case SpecialKind::Recon:
      return team_effect(ctx, c.team, net::TeamEffectKind::Recon, duration, 0.0f);
    case SpecialKind::Emp:
      // The effect goes to the other team; 1 - team turns 0 into 1 and 1 into 0, which holds only
      // for two teams.
      return team_effect(ctx, static_cast<std::uint8_t>(1 - c.team), net::TeamEffectKind::Emp,
                         duration, 0.0f);
    case SpecialKind::Monsoon:
      return deploy_device(ctx,
                           special_device(c, devices::DeviceKind::RainCloud, target, duration));
    case SpecialKind::Sentry:
      return deploy_device(ctx,
                           special_device(c, devices::DeviceKind::SentryTurret,
                                          target + glm::vec3(0.0f, SENTRY_RISE, 0.0f), duration));
    case SpecialKind::Barrage:
      return barrage(ctx, c, target);
    case SpecialKind::Cataclysm:
      net::push_sim_event(*ctx.bus, net::Cataclysm{c.team});
      return deploy_device(
          ctx, special_device(c, devices::DeviceKind::CataclysmCharge, c.position, duration));
    case SpecialKind::Lance:
      return fire_lance(ctx, c, muzzle, aim, boxes);
    case SpecialKind::Frenzy:
    case SpecialKind::Jet:
      return run_special(c, kind, duration, 0);
    case SpecialKind::Cannon:
      return run_special(c, kind, duration, CANNON_CHARGES);
    case SpecialKind::Slam:
      // The leap replaces any vertical speed. Clearing grounded and the elapsed time starts the
      // arming delay afresh, so time left from an earlier Slam cannot count towards this one.
      c.velocity.y = SLAM_LEAP_SPEED;
      c.grounded = false;
      c.special_elapsed = 0.0f;
      return run_special(c, kind, SLAM_TIMEOUT, 0);
  }
}

void fire_lance(weapons::CombatContext& ctx, const sim::Champion& c, glm::vec3 muzzle,
                glm::vec3 aim, const std::vector<sim::ChampionHitBox>& boxes) {
  // For the Lance the special's radius is the length of the beam; its thickness comes from
  // LANCE_REACH.
  const float length = c.stats.special.radius;
  const float power = c.stats.special.power;
  const glm::vec3 end = muzzle + aim * length;
  const glm::vec3 reach(LANCE_REACH);
  // Walls do not stop the lance: only the grown boxes are tested.
  for (const sim::ChampionHitBox& box : boxes) {
    if (!sim::is_enemy(box, c.team)) continue;
    // Growing the box by 0.8 on every side and testing a thin line stands in for a thick beam: a
    // box 1 wide is tested as 2.6 wide.
    if (!arena::segment_hits_box(muzzle, end, box.min - reach, box.max + reach)) continue;
    weapons::hit_champion(ctx, box.slot, c.slot, power, SPECIAL_SOURCE, c.controller.is_local());
  }
  weapons::paint_floor_along(ctx, muzzle, aim, length, LANCE_MIN_PAINT_LENGTH, LANCE_PAINT_STEP,
                             LANCE_PAINT_DROP, LANCE_PAINT, c.team, c.slot);
  weapons::play_sound(ctx, audio::SoundCue::Beam, muzzle);
  // The same beam goes out twice: as a record on the bus, and into this frame's spawns, which
  // activate_specials flushes after its loop.
  ctx.bus->outgoing_combat.push_back(net::BeamRecord{muzzle, end, c.team});
  ctx.spawns.beams.push_back({muzzle, end, c.team});
}

void deploy_device(weapons::CombatContext& ctx, const devices::Device& d) {
  // The record carries neither damage, slot nor source; only the device queued below keeps those.
  ctx.bus->outgoing_combat.push_back(
      net::DeviceRecord{d.kind, d.position, d.velocity, d.team, d.life, d.radius});
  ctx.spawns.devices.push_back({d, true});
}

void step_intel(Intel& intel, float dt) {
  for (float& timer : intel.reveal) timer = count_down(timer, dt);
}

void update_champion_abilities(weapons::CombatContext& ctx, sim::Champion& c, float dt,
                               const std::vector<sim::ChampionHitBox>& boxes) {
  // Comes before the remote check because the mark is the one timer that also runs down on remote
  // champions.
  c.marked = count_down(c.marked, dt);
  if (c.controller.is_remote()) return;
  for (float* timer : {&c.shield_time, &c.overclock, &c.slowed, &c.blinded, &c.emp, &c.fresh_spawn,
                       &c.pellet_timer}) {
    *timer = count_down(*timer, dt);
  }
  if (c.ko_blast) {
    // The "spiteful" grenade a knocked-out champion leaves behind.
    c.ko_blast = false;
    weapons::blast_at(ctx, c.position + glm::vec3(0.0f, KO_BLAST_RISE, 0.0f), KO_BLAST_DAMAGE,
                      KO_BLAST_RADIUS, KO_BLAST_RADIUS, c.team, c.slot, SECONDARY_SOURCE, boxes,
                      c.controller.is_local());
  }
  if (c.active_special != sim::NO_SPECIAL) step_running_special(ctx, c, dt, boxes);
}

}  // namespace quillmere::abilities
