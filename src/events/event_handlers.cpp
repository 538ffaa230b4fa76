// Handlers of the events other than hits and knock-outs: spawns, paint, statuses, team effects,
// the cataclysm warning, barrier walls, Harvest cores, pings and loadout changes.
#include "events/event_handlers.hpp"

#include <algorithm>
#include <cstdint>
#include <glm/vec4.hpp>

#include "catalogue/catalogue.hpp"
#include "catalogue/loadout_stats.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "devices/barrier.hpp"
#include "eng/core/log.hpp"

namespace quillmere::events {

namespace {

// sRGB with opacity.
constexpr glm::vec4 GOLD_BANNER{1.0f, 0.86f, 0.3f, 1.0f};
constexpr glm::vec4 CATACLYSM_BANNER{1.0f, 0.25f, 0.2f, 1.0f};
constexpr float CORE_BANNER_SECONDS = 1.6f;
constexpr float CATACLYSM_BANNER_SECONDS = 4.5f;

// Splat radii are in centimetres, so 300 is 3 m.
constexpr std::uint16_t BOMB_RADIUS_CM = 300;
constexpr std::uint16_t SPLAT_SOUND_RADIUS_CM = 90;
constexpr std::uint16_t DROPLET_RADIUS_CM = 80;
constexpr std::uint32_t MAX_DROPLETS = 14;
constexpr float BOMB_EXCITEMENT = 0.2f;

// Sound and droplets are chosen separately by radius: from 80 cm there are droplets, from 90 a
// splat sound as well, and from 300 the bomb sound replaces it and the crowd reacts.
void splat_sound_and_droplets(EventWorld& world, const paint::PaintSplat& splat) {
  const std::uint16_t r = splat.radius;
  const glm::vec3 at{static_cast<float>(splat.x) / 100.0f, static_cast<float>(splat.y) / 100.0f,
                     static_cast<float>(splat.z) / 100.0f};
  if (r >= BOMB_RADIUS_CM) {
    queue_cue_at(world, audio::SoundCue::Bomb, at);
    world.published.crowd.write(CrowdExcitement{BOMB_EXCITEMENT});
  } else if (r >= SPLAT_SOUND_RADIUS_CM) {
    queue_cue_at(world, audio::SoundCue::Splat, at);
  }
  if (r >= DROPLET_RADIUS_CM) {
    const float rf = static_cast<float>(r);
    // The droplet count uses whole division: radius 100 gives 3, and the cap of 14 is reached at
    // 420. The two values after it are about 3.67 and 0.0475 for that radius.
    world.vfx->bursts.push_back(vfx::DropletBurst{
        at + glm::vec3{0.0f, 0.05f, 0.0f}, std::min<std::uint32_t>(r / 30u, MAX_DROPLETS),
        rf / 60.0f + 2.0f, rf / 8000.0f + 0.035f, splat.team});
  }
}

}  // namespace

void apply_spawned(EventWorld& world, const net::Spawned& event) {
  spawns::remember_spawn(*world.spawn_memory, event.team, event.spawn_index);
}

void paint_meter_gain(sim::Champion& painter, std::uint32_t cells) {
  if (painter.active_special != sim::NO_SPECIAL || painter.emp > 0.0f) return;
  // The special's cost divides the gain and the fill perk multiplies it: 288 cells give 0.1 at
  // cost 1 and fill 1, but 0.05 at cost 2.
  const float gain = static_cast<float>(cells) / METER_CELLS / painter.stats.special.meter_cost *
                     painter.stats.perks.meter_fill;
  painter.meter = std::min(painter.meter + gain, 1.0f);
}

void apply_paint_splat(EventWorld& world, const paint::PaintSplat& splat) {
  // The grid is painted whoever the painter is; the conditions below limit just the credit, which
  // needs this cell count.
  const std::uint32_t cells = paint::paint_splat(*world.grid, world.arena, splat);
  // Feet splats earn nothing; a Remote painter's own peer credits it.
  if (splat.radius != FEET_SPLAT_RADIUS_CM) {
    // The low four bits of the stamp hold the painter's slot: stamp 83 gives slot 3.
    const auto painter = static_cast<std::uint8_t>(splat.stamp & 15u);
    for (sim::Champion* champion : world.champions) {
      // A champion simulated here but not steered by this machine's player still gains meter,
      // while the XP cells go to the local one alone.
      if (champion->slot != painter || champion->controller.is_remote()) continue;
      if (champion->controller.is_local()) world.xp->cells += cells;
      paint_meter_gain(*champion, cells);
    }
  }
  // This runs for feet splats too, but their 73 cm lies below both thresholds, so they stay silent
  // and throw no droplets.
  splat_sound_and_droplets(world, splat);
}

void apply_status(EventWorld& world, const net::Status& status) {
  for (sim::Champion* c : world.champions) {
    if (c->slot != status.target) continue;
    const float factor = c->stats.perks.status_duration;
    switch (status.status) {
      case net::StatusKind::SlowDrain:
        // Durations do not add up; the longer one wins. With 2 s left, a new 3 s at factor 0.5
        // counts as 1.5 s and changes nothing.
        c->slowed = std::max(c->slowed, status.duration * factor);
        // The timer is set on all peers, but the ink is taken just where the champion is
        // simulated, and stops at 0.
        if (!c->controller.is_remote()) c->ink = std::max(c->ink - 15.0f, 0.0f);
        break;
      case net::StatusKind::Blind:
        c->blinded = std::max(c->blinded, status.duration * factor);
        break;
      case net::StatusKind::Marked:
        // A mark is blocked outright by the perk flag and, unlike the other two statuses, is not
        // scaled by the status perk.
        if (!catalogue::has_perk_flag(c->stats.perks.flags, catalogue::PerkFlag::Unrevealable)) {
          c->marked = std::max(c->marked, status.duration);
        }
        break;
    }
  }
}

void apply_team_effect(EventWorld& world, const net::TeamEffect& effect) {
  // Recon belongs to the team, not to a champion, so it is set once before the loop and holds even
  // if no champion of that team is found.
  if (effect.effect == net::TeamEffectKind::Recon)
    world.intel->reveal[effect.team & 1] = effect.duration;
  for (sim::Champion* c : world.champions) {
    if (c->team != effect.team) continue;
    switch (effect.effect) {
      case net::TeamEffectKind::Recon:
        break;
      case net::TeamEffectKind::Armor:
        // Armour is replaced, not added to, and a knocked-out champion gets none.
        if (!c->knocked_out) c->armour = effect.power;
        break;
      case net::TeamEffectKind::Overclock:
        c->overclock = effect.duration;
        break;
      case net::TeamEffectKind::Emp:
        // The team in the event is the one that suffers the EMP. The new time overwrites the old
        // one, even a longer one.
        c->emp = effect.duration * c->stats.perks.status_duration;
        if (!c->controller.is_remote()) {
          c->meter = std::max(c->meter - 0.25f, 0.0f);
          c->ink = std::max(c->ink - 40.0f, 0.0f);
        }
        break;
    }
  }
  queue_cue(world, audio::SoundCue::Beep);
}

void apply_cataclysm(EventWorld& world, const net::Cataclysm& event) {
  const sim::Champion* local = local_champion(world);
  // Without a local champion this is false, so the warning text is shown.
  const bool own_team = local != nullptr && local->team == event.team;
  raise_banner(world, own_team ? "CATACLYSM DEPLOYED" : "WARNING  -  CATACLYSM INCOMING",
               CATACLYSM_BANNER, CATACLYSM_BANNER_SECONDS);
  queue_cue(world, audio::SoundCue::LowInk);
}

void apply_ability(EventWorld& world, const net::Ability& wall) {
  devices::spawn_barrier(world.commands, wall.position, wall.axis_z, wall.team, wall.life,
                         wall.length);
}

// The core id carries its owner's slot above the low 16 bits: 196613 is 3 * 65536 + 5, so slot 3.
// A core that passes the lookups is removed, and it scores if the picker is an enemy of the owner.
void apply_core(EventWorld& world, const net::Core& core) {
  // The owner is the champion whose knock-out dropped the core; an id above slot 255 names none.
  const std::uint32_t owner_slot = core.core_id >> 16;
  if (owner_slot > 0xFFu) return;
  const sim::Champion* picker = champion_in_slot(world, core.picker);
  const sim::Champion* owner = champion_in_slot(world, static_cast<std::uint8_t>(owner_slot));
  if (picker == nullptr || owner == nullptr) return;
  // An id counts once, so a repeated event ends here, and reading through read() leaves the mode
  // unmarked. The champion lookups come earlier, so a failed one does not use up the id.
  if (world.mode.read().collected_ids.contains(core.core_id)) return;
  modes::ModeState& mode = *world.mode;
  mode.collected_ids.insert(core.core_id);
  std::erase_if(mode.cores, [&](const modes::Core& c) { return c.id == core.core_id; });
  const bool enemy_core = picker->team != owner->team;
  // Taking a teammate's core removes it without a point, and after play has stopped an enemy core
  // scores nothing either.
  if (enemy_core && sim::in_play(world.clock.read())) mode.scores[picker->team & 1] += 1.0f;
  // The rest is the local player's reward, given for denied cores as well as harvested ones.
  if (!picker->controller.is_local()) return;
  world.xp->objectives += 1;
  raise_banner(world, enemy_core ? "CORE HARVESTED" : "CORE DENIED", GOLD_BANNER,
               CORE_BANNER_SECONDS);
  queue_cue(world, audio::SoundCue::Beep);
}

void apply_ping(EventWorld& world, const net::Ping& ping) {
  const bool shown = std::any_of(
      world.champions.begin(), world.champions.end(),
      [&](const sim::Champion* c) { return c->controller.is_local() && c->team == ping.team; });
  // The ping is published even when it is not shown here; readers tell the two apart by the flag.
  world.published.pings.write(PingApplied{ping.kind, ping.sender, ping.team, ping.position, shown});
  if (shown) queue_cue(world, audio::SoundCue::Ping);
}

void apply_loadout_change(EventWorld& world, const net::LoadoutChange& change) {
  // A row past the end of its table wraps round: in a table of six, 8 becomes 2.
  const catalogue::LoadoutItems items{
      static_cast<std::uint8_t>(change.primary % catalogue::PRIMARIES.size()),
      static_cast<std::uint8_t>(change.secondary % catalogue::SECONDARIES.size()),
      static_cast<std::uint8_t>(change.special % catalogue::SPECIALS.size())};
  eng::log::logger("quillmere::sim")
      ->info("LOADOUT slot={} weapon={}", change.slot, catalogue::PRIMARIES[items.primary].name);
  for (sim::Champion* c : world.champions) {
    // A champion of this machine made the change itself.
    if (c->slot != change.slot || !c->controller.is_remote()) continue;
    // Stored reduced, so every later catalogue lookup by these rows stays in its table.
    c->primary = items.primary;
    c->loadout_primary = items.primary;
    c->secondary = items.secondary;
    c->special = items.special;
    // The next assignment replaces the whole stats block, so the perk flags are saved first and
    // put back after it; the other perk values come from the plain loadout.
    const catalogue::PerkFlags flags = c->stats.perks.flags;
    c->stats = catalogue::plain_loadout_stats(items);
    c->stats.perks.flags = flags;
  }
}

}  // namespace quillmere::events
