// The knock-out handler, in its fixed step order: bots, spawn memory (which reads the victim's
// time alive before it is zeroed), crowd and cues, victim and attacker, recap, vendetta mark,
// kill feed and Knockout score, Harvest core; the owners above hear of it in that order.
#include "events/knockout.hpp"

#include <algorithm>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <string>

#include "arena/places.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "spawns/spawn_memory.hpp"

namespace quillmere::events {

namespace {

constexpr float KNOCKOUT_EXCITEMENT = 0.75f;
constexpr float METER_BONUS = 0.12f;
// Replaces METER_BONUS for holders of the perk; the two are not added together.
constexpr float METER_BONUS_CUT_WAIT = 0.22f;
constexpr float VENDETTA_SECONDS = 6.0f;
// sRGB with opacity.
constexpr glm::vec4 KNOCKOUT_BANNER{1.0f, 0.86f, 0.3f, 1.0f};
constexpr float KNOCKOUT_BANNER_SECONDS = 2.2f;

// What the walk over the champions found out about the two sides.
struct KnockoutSides {
  // While this is false the other victim fields are mere defaults, so test it before using them.
  bool victim_handled = false;
  bool victim_remote = false;
  catalogue::PerkFlags victim_flags = 0;
  std::uint8_t victim_team = 0;
  glm::vec3 victim_position{0.0f};
  std::uint64_t place = 0;
  std::uint32_t core_id = 0;
  bool attacker_handled = false;
  std::uint8_t attacker_slot = 0;
  std::uint8_t attacker_team = 0;
};

// Resets the victim's state and copies into sides what the later steps need. It runs for remote
// victims as well; only the parts that test the controller differ between peers.
void put_victim_down(EventWorld& world, sim::Champion& victim, const net::Knockout& ko,
                     KnockoutSides& sides) {
  victim.knocked_out = true;
  victim.alive_time = 0.0f;
  // The same wait that take_damage sets, computed here too for peers that did not apply the damage
  // themselves.
  victim.respawn_timer = knockout_wait(victim, world.mode.read().mode);
  victim.downs += 1;
  sides.place = arena::place_index_at(victim.position);
  victim.submerged = false;
  victim.swimming = false;
  victim.active_special = sim::NO_SPECIAL;
  victim.special_left = 0.0f;
  victim.shield_time = 0.0f;
  // Keeps a share of the meter: 0.8 with meter_kept at 0.5 becomes 0.4.
  victim.meter *= victim.stats.perks.meter_kept;
  const catalogue::PerkFlags flags = victim.stats.perks.flags;
  // Raised only where the victim is simulated, and written on each knock-out so that an earlier
  // value does not linger.
  victim.ko_blast = !victim.controller.is_remote() &&
                    catalogue::has_perk_flag(flags, catalogue::PerkFlag::GrenadeOnKnockout);

  const sim::MatchXp& xp = world.xp.read();
  const std::size_t index = ko.victim & 15;
  // An assist needs three things: the victim is not the local player, the local player damaged it,
  // and somebody else made the knock-out.
  if (!victim.controller.is_local() && xp.damaged_by_local[index] && ko.attacker != xp.local_slot) {
    world.xp->assists += 1;
  }
  // Cleared whoever made the knock-out, so damage from this life earns no assist in the next. The
  // test avoids write access to the resource when there is nothing to clear.
  if (xp.damaged_by_local[index]) world.xp->damaged_by_local[index] = false;

  // Slot in the high part, count of downs in the low 16 bits: slot 3 going down for the second
  // time gives 3 * 65536 + 2 = 196610. The count has to be raised before this line, and peers with
  // equal counts arrive at the same id.
  sides.core_id = std::uint32_t{ko.victim} * 65536u + victim.downs;
  sides.victim_handled = true;
  sides.victim_remote = victim.controller.is_remote();
  sides.victim_flags = flags;
  sides.victim_team = victim.team;
  sides.victim_position = victim.position;
}

// Works in three tiers: the count for every attacker, the meter and perk effects only where the
// attacker is simulated, and the banner and XP only for the local player. The early returns
// separate them, so a new effect belongs above or below them accordingly.
void credit_attacker(EventWorld& world, sim::Champion& attacker, const net::Knockout& ko,
                     KnockoutSides& sides) {
  attacker.knockouts += 1;
  sides.attacker_handled = true;
  sides.attacker_slot = attacker.slot;
  sides.attacker_team = attacker.team;
  if (attacker.controller.is_remote()) return;

  const catalogue::PerkFlags flags = attacker.stats.perks.flags;
  const float bonus = catalogue::has_perk_flag(flags, catalogue::PerkFlag::KoCutsSpecialWait)
                          ? METER_BONUS_CUT_WAIT
                          : METER_BONUS;
  // A dearer special fills more slowly: a bonus of 0.12 with meter_fill 1 and meter_cost 1.5 adds
  // 0.08. The cost must not be zero. The min stops the meter at full.
  attacker.meter = std::min(
      attacker.meter + attacker.stats.perks.meter_fill * bonus / attacker.stats.special.meter_cost,
      1.0f);
  if (catalogue::has_perk_flag(flags, catalogue::PerkFlag::KoRefillsInk)) attacker.ink = 100.0f;
  if (catalogue::has_perk_flag(flags, catalogue::PerkFlag::KoResetsSecondary))
    attacker.secondary_cooldown = 0.0f;
  if (!attacker.controller.is_local()) return;

  raise_banner(world, "KNOCKOUT  -  " + slot_display_name(world, ko.victim) + "   +100 XP",
               KNOCKOUT_BANNER, KNOCKOUT_BANNER_SECONDS);
  world.xp->knockouts[static_cast<std::size_t>(ko.source)] += 1;
}

// Runs after the walk over the champions, so both already show this knock-out in their counts and
// meters. Nothing is written unless the victim is the local player and the attacker is still
// present. For a self knock-out both are the same champion.
void build_local_recap(EventWorld& world, const net::Knockout& ko) {
  const sim::Champion* victim = nullptr;
  for (const sim::Champion* c : world.champions) {
    if (c->slot == ko.victim && c->controller.is_local()) {
      victim = c;
      break;
    }
  }
  const sim::Champion* attacker = champion_in_slot(world, ko.attacker);
  if (victim == nullptr || attacker == nullptr) return;
  world.published.recap.write(std::make_shared<const LocalKnockedOut>(
      LocalKnockedOut{*victim, *attacker, ko.source, world.clock.read().elapsed,
                      collect_loadouts(world.champions)}));
}

}  // namespace

std::vector<std::uint32_t> collect_loadouts(std::span<sim::Champion* const> champions) {
  std::vector<std::uint32_t> loadouts;
  loadouts.reserve(champions.size());
  for (const sim::Champion* c : champions) {
    loadouts.push_back(pack_recap_loadout(c->slot, c->loadout_primary, c->secondary, c->special));
  }
  return loadouts;
}

// Cues and crowd react even if neither champion is found here; the later steps depend on what the
// walk stored in sides.
void apply_knockout(EventWorld& world, const net::Knockout& ko) {
  if (const sim::Champion* victim = champion_in_slot(world, ko.victim)) {
    spawns::remember_knockout(*world.spawn_memory, victim->team & 1, victim->position,
                              victim->alive_time);
  }
  queue_cue(world, audio::SoundCue::Ko);
  queue_cue(world, audio::SoundCue::Cheer);
  world.published.crowd.write(CrowdExcitement{KNOCKOUT_EXCITEMENT});

  KnockoutSides sides;
  for (sim::Champion* c : world.champions) {
    if (c->slot == ko.victim) {
      // In a self knock-out the meter is cut first and topped up afterwards: 0.8 halved to 0.4,
      // then a bonus of 0.08, ends at 0.48. Swapping the two calls would cut the bonus as well.
      put_victim_down(world, *c, ko, sides);
      if (c->slot != ko.attacker) continue;
    }
    // A self knock-out reaches here after the victim part.
    if (c->slot == ko.attacker) credit_attacker(world, *c, ko, sides);
  }

  build_local_recap(world, ko);
  // Only the machine that simulates the victim pushes the mark, so the peers do not each send one.
  if (sides.victim_handled && !sides.victim_remote &&
      catalogue::has_perk_flag(sides.victim_flags, catalogue::PerkFlag::MarkKnocker)) {
    net::push_sim_event(*world.bus,
                        net::Status{ko.attacker, net::StatusKind::Marked, VENDETTA_SECONDS});
  }
  world.published.knockouts.write(KnockoutApplied{
      ko.victim, ko.attacker, sides.victim_handled && sides.attacker_handled, sides.place});
  if (sides.victim_handled && sides.attacker_handled) {
    const sim::MatchClock& clock = world.clock.read();
    // The team comparison keeps self knock-outs and those between team mates from scoring.
    if (sim::in_play(clock) && sides.victim_team != sides.attacker_team &&
        world.mode.read().mode == modes::GameMode::Knockout) {
      world.mode->scores[sides.attacker_team & 1] += 1.0f;
    }
  }
  // drop_core refuses other modes too; asking first leaves the mode state unmarked.
  if (sides.victim_handled && world.mode.read().mode == modes::GameMode::Harvest) {
    modes::drop_core(*world.mode, sides.core_id, sides.victim_position, sides.victim_team);
  }
}

}  // namespace quillmere::events
