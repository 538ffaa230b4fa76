// Keeping the damage log and building the death recap's headline and lines.
#include "deathcam/recap.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <optional>
#include <string>
#include <vector>

#include "arena/places.hpp"
#include "eng/core/log.hpp"
#include "profile/loadouts.hpp"

namespace quillmere::deathcam {

namespace {

// Hits taken gather in the damage log through recent_damage, which drops old ones as new ones
// arrive. At a knock-out recap_lines groups what is left by source, turns the groups, the damage
// dealt and the killer's state into text, and stores it in the same DeathRecap. It then empties
// the log and the dealt totals, so the text has to be built first.
struct LoadoutEntry {
  std::uint8_t primary = 0;
  std::uint8_t secondary = 0;
  std::uint8_t special = 0;
};

// The first word whose low byte is the slot wins; the next bytes up are primary, secondary and
// special. 0x03020105 is slot 5 with primary 1, secondary 2 and special 3.
std::optional<LoadoutEntry> loadout_of(std::span<const std::uint32_t> loadouts, std::uint8_t slot) {
  for (const std::uint32_t word : loadouts) {
    if ((word & 0xFFu) == slot) {
      return LoadoutEntry{static_cast<std::uint8_t>(word >> 8),
                          static_cast<std::uint8_t>(word >> 16),
                          static_cast<std::uint8_t>(word >> 24)};
    }
  }
  return std::nullopt;
}

// Rows are reduced modulo each table, as a peer's loadout change is.
std::string_view item_name(std::uint8_t kind, std::uint8_t primary, std::uint8_t secondary,
                           std::uint8_t special) {
  // Any kind other than 1 or 2 is named from the primaries.
  switch (kind) {
    case 1:
      return catalogue::SECONDARIES[secondary % catalogue::SECONDARIES.size()].name;
    case 2:
      return catalogue::SPECIALS[special % catalogue::SPECIALS.size()].name;
    default:
      return catalogue::PRIMARIES[primary % catalogue::PRIMARIES.size()].name;
  }
}

std::string display_name(std::uint8_t slot, const ChampionNames& names) {
  // The mask keeps the index within 0 to 15, while the name lookup gets the whole slot.
  return profile::champion_display_name(slot, names.reforges[slot & 15]);
}

struct SourceGroup {
  std::uint8_t attacker = 0;
  std::uint8_t kind = 0;
  std::uint32_t hits = 0;
  float total = 0.0f;
};

// Hits of the window grouped by attacker and damage kind, largest total first; equal totals keep
// the order of their first hit.
std::vector<SourceGroup> damage_sources(const DeathRecap& recap, float now) {
  std::vector<SourceGroup> groups;
  for (const DamageRecord& record : recap.damage_log) {
    // Checked again here because the log is trimmed only when a hit arrives, so records may have
    // aged since. One exactly 10 seconds old still counts.
    if (!(now - record.time <= RECAP_WINDOW_SECONDS)) continue;
    auto group = std::find_if(groups.begin(), groups.end(), [&](const SourceGroup& g) {
      return g.attacker == record.attacker && g.kind == record.kind;
    });
    // Inserting may move the vector's storage, so the iterator is taken from insert's result
    // before the totals are added.
    if (group == groups.end())
      group = groups.insert(groups.end(), SourceGroup{record.attacker, record.kind});
    group->hits += 1;
    group->total += record.amount;
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const SourceGroup& a, const SourceGroup& b) { return a.total > b.total; });
  return groups;
}

std::vector<std::string> recap_detail_lines(const DeathRecap& recap, const sim::Champion& killer,
                                            float now, std::span<const std::uint32_t> loadouts,
                                            const ChampionNames& names) {
  std::vector<std::string> lines;
  for (const SourceGroup& group : damage_sources(recap, now)) {
    const std::optional<LoadoutEntry> entry = loadout_of(loadouts, group.attacker);
    // An attacker with no loadout word gets no line, since its item could not be named.
    if (!entry) continue;
    // The count shows from two hits up: three hits totalling 72 read " x3" and then "72 damage", a
    // single hit has no count.
    const std::string count = group.hits >= 2 ? fmt::format(" x{}", group.hits) : std::string{};
    lines.push_back(
        fmt::format("{}   {}{}   {:.0f} damage", display_name(group.attacker, names),
                    item_name(group.kind, entry->primary, entry->secondary, entry->special), count,
                    group.total));
  }
  // Totals are kept per victim slot under the same mask that the damage reader uses when adding to
  // them.
  const float dealt = recap.damage_dealt[killer.slot & 15];
  if (dealt > 0.0f) lines.push_back(fmt::format("You dealt {:.0f} to them", dealt));
  if (killer.held_time >= RECAP_HELD_SECONDS)
    lines.push_back(fmt::format("Held that spot for {:.0f}s", killer.held_time));
  return lines;
}

}  // namespace

void recent_damage(DeathRecap& recap, std::uint8_t attacker, catalogue::SlotKind kind, float amount,
                   float now) {
  // Trimming at each hit keeps the log from growing through a long life.
  std::erase_if(recap.damage_log, [now](const DamageRecord& record) {
    return now - record.time > RECAP_WINDOW_SECONDS;
  });
  recap.damage_log.push_back(DamageRecord{amount, now, attacker, static_cast<std::uint8_t>(kind)});
}

void recap_lines(DeathRecap& recap, const sim::Champion& victim, const sim::Champion& killer,
                 catalogue::SlotKind kind, float now, std::span<const std::uint32_t> loadouts,
                 const ChampionNames& names) {
  const float distance = glm::distance(victim.position, killer.position);
  const std::string_view place = arena::PLACES[arena::place_index_at(killer.position)].display_name;
  // The headline's weapon comes from the killer's own fields, while the detail lines look items up
  // in the loadout words.
  const std::string_view weapon =
      item_name(static_cast<std::uint8_t>(kind), killer.primary, killer.secondary, killer.special);
  const std::vector<std::string> lines = recap_detail_lines(recap, killer, now, loadouts, names);

  eng::log::logger("quillmere::deathcam")
      ->info("RECAP killer={} weapon={} distance={:.0f} place={} lines={}", killer.slot, weapon,
             distance, place, lines.size());

  recap.recap = Recap{fmt::format("{}   {}   {:.0f} m   {}", display_name(killer.slot, names),
                                  weapon, distance, place),
                      fmt::format("{}", fmt::join(lines, "\n"))};
  // Copied as they are at the knock-out, so they stay readable whatever becomes of the killer
  // later.
  recap.killer_health = killer.health;
  recap.killer_team = killer.team;
  recap.has_killer = true;
  recap.killer_slot = killer.slot;
  recap.fall_position = victim.position;
  recap.time_down = 0.0f;
  recap.damage_dealt.fill(0.0f);
  recap.damage_log.clear();
}

}  // namespace quillmere::deathcam
