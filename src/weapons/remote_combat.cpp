// Remote combat replay: inert projectiles, beams and devices from received records.
#include "weapons/remote_combat.hpp"

#include "eng/core/log.hpp"

namespace quillmere::weapons {
namespace {

// Turns a received combat record into sounds, flashes and inert entities. The record is checked
// first; then its type picks the cues and the spawn, and the spawns are flushed as commands at the
// end. Replayed projectiles and devices are marked not live and carry slot 255, which keeps the
// flight code from applying their effects.
constexpr std::uint8_t REPLAY_SLOT = 255;
constexpr std::uint8_t ROCKET_MODEL = 2;

Projectile inert(glm::vec3 origin, glm::vec3 velocity, std::uint8_t team, std::uint8_t model) {
  Projectile p;
  p.pos = origin;
  p.vel = velocity;
  p.model = model;
  p.team = team;
  p.slot = REPLAY_SLOT;
  p.source = 0;
  p.live = false;
  // At 10 s the timer outlasts the 4 s age limit, so it does not run out in flight.
  p.trail_timer = NO_TRAIL_SECONDS;
  p.secondary_kind = NO_SECONDARY_KIND;
  return p;
}

void queue_sound(audio::SfxQueue& sfx, audio::SoundCue cue, glm::vec3 at) {
  sfx.requests.push_back({cue, true, at});
}

}  // namespace

Projectile replayed_shot(const net::ShotRecord& r) {
  return inert(r.origin, r.velocity, r.team, r.model);
}

Projectile replayed_throw(const net::ThrowRecord& r) {
  Projectile p = inert(r.origin, r.velocity, r.team, THROWN_MODEL);
  // With no secondary kind set, box_hit_effect reads the fuse from here when the grenade lands; a
  // fuse of 0 makes it vanish on contact.
  p.damage = r.fuse;
  return p;
}

std::optional<RecordFault> replay_combat_record(CombatSpawns& spawns, audio::SfxQueue& sfx,
                                                vfx::VfxQueue& vfx,
                                                const net::CombatRecord& record) {
  // Must come before anything is queued, so a rejected record leaves no stray sound or flash.
  if (const std::optional<RecordFault> fault = combat_record_fault(record)) return fault;
  if (const auto* shot = std::get_if<net::ShotRecord>(&record)) {
    // Rockets share the cue of thrown secondaries; other models use the shot cue.
    queue_sound(sfx, shot->model == ROCKET_MODEL ? audio::SoundCue::Throw : audio::SoundCue::Shot,
                shot->origin);
    vfx.flashes.push_back({shot->origin, shot->team});
    spawns.projectiles.push_back(replayed_shot(*shot));
  } else if (const auto* thrown = std::get_if<net::ThrowRecord>(&record)) {
    queue_sound(sfx, audio::SoundCue::Throw, thrown->origin);
    spawns.projectiles.push_back(replayed_throw(*thrown));
  } else if (const auto* beam = std::get_if<net::BeamRecord>(&record)) {
    queue_sound(sfx, audio::SoundCue::Beam, beam->from);
    vfx.flashes.push_back({beam->from, beam->team});
    spawns.beams.push_back({beam->from, beam->to, beam->team});
  } else if (const auto* device = std::get_if<net::DeviceRecord>(&record)) {
    devices::Device d;
    d.position = device->position;
    d.velocity = device->velocity;
    d.life = device->life;
    d.radius = device->radius;
    d.team = device->team;
    d.slot = REPLAY_SLOT;
    d.kind = device->kind;
    d.source = 0;
    d.damage = 0.0f;
    // False marks the device as a replay, the counterpart of the true that place_device passes.
    spawns.devices.push_back({d, false});
  }
  return std::nullopt;
}

void apply_remote_combat(eng::Commands& commands, audio::SfxQueue& sfx, vfx::VfxQueue& vfx,
                         const net::CombatRecord& record) {
  // A fresh list per record, so the flush below spawns nothing but this record's entities.
  CombatSpawns spawns;
  if (const std::optional<RecordFault> fault = replay_combat_record(spawns, sfx, vfx, record)) {
    eng::log::logger("quillmere::weapons")
        ->warn("dropped combat record: {}", record_fault_name(*fault));
    return;
  }
  flush_spawns(commands, spawns);
}

}  // namespace quillmere::weapons
