// The death recap's reader and reset.
#include "deathcam/recap_systems.hpp"

#include <memory>
#include <variant>

#include "deathcam/recap.hpp"

namespace quillmere::deathcam {
namespace {

// Entries are applied to the one shared recap in the order they are read: hits taken go to the
// log, damage dealt adds up per victim, and a knock-out builds the recap from both. Damage read
// after the knock-out therefore counts toward the next recap.
struct ApplyEntry {
  DeathRecap& recap;
  const ChampionNames& names;
  void operator()(const events::DamageTaken& e) const {
    recent_damage(recap, e.attacker, e.source, e.amount, e.time);
  }
  void operator()(const events::DamageDealt& e) const {
    recap.damage_dealt[e.victim & 15] += e.amount;
  }
  void operator()(const std::shared_ptr<const events::LocalKnockedOut>& e) const {
    recap_lines(recap, e->victim, e->killer, e->source, e->time, e->loadouts, names);
  }
};

}  // namespace

void read_applied_damage(eng::MessageReader<events::RecapEntry> entries,
                         eng::Res<ChampionNames> names, eng::ResMut<DeathRecap> recap) {
  if (entries.is_empty()) return;
  entries.read([&](const events::RecapEntry& entry) {
    std::visit(ApplyEntry{*recap, *names}, entry);
  });
}

// A fresh value drops the recap, the log and the dealt totals together.
void reset_death_recap(eng::ResMut<DeathRecap> recap) { *recap = DeathRecap{}; }

}  // namespace quillmere::deathcam
