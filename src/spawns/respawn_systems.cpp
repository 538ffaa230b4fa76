// The respawn systems.
#include "catalogue/loadout_stats.hpp"
#include "profile/loadout_resolution.hpp"
#include "spawns/respawn.hpp"
#include "spawns/spawn_points.hpp"

namespace quillmere::spawns {

// Brings knocked-out champions back into play on the machine that simulates them. The countdown
// lowers respawn_timer, and the placing system picks up those at 0 or below, spawns them and hands
// the new look to their intent. Ageing the spawn memory first means scoring reads this frame's
// ages.
bool launch_pins_loadout(const LaunchOptions& options) {
  return options.weapon.has_value() || options.secondary.has_value() || options.special.has_value();
}

// The stats are resolved before the items are compared, so a profile change that keeps the same
// three items still takes effect, without an announcement.
void refresh_local_loadout(sim::Champion& c, const profile::Profile& profile, net::EventBus& bus) {
  const catalogue::LoadoutItems items = profile::active_loadout_items(profile, profile.active);
  c.stats = profile::resolve_active_loadout(profile);
  // The comparison uses loadout_primary, so a differing c.primary alone does not count as a change
  // and is left as it is.
  const catalogue::LoadoutItems carried{c.loadout_primary, c.secondary, c.special};
  if (carried == items) return;
  c.primary = items.primary;
  c.loadout_primary = items.primary;
  c.secondary = items.secondary;
  c.special = items.special;
  net::push_sim_event(bus,
                      net::LoadoutChange{c.slot, items.primary, items.secondary, items.special});
}

namespace {

// Once the match is over, timers stand still and the memory keeps its ages.
bool respawns_stand_still(const sim::MatchClock& clock) {
  return clock.phase == sim::MatchPhase::Over;
}

bool simulated_and_down(const sim::Champion& champion) {
  return !champion.controller.is_remote() && champion.knocked_out;
}

}  // namespace

void tick_spawn_memory(eng::Res<eng::Time> time, eng::Res<sim::MatchClock> clock,
                       eng::ResMut<SpawnMemory> memory) {
  if (respawns_stand_still(*clock)) return;
  age_spawn_memory(*memory, time->delta_secs());
}

void count_down_respawns(eng::Res<eng::Time> time, eng::Res<sim::MatchClock> clock,
                         eng::Query<sim::Champion&> champions) {
  if (respawns_stand_still(*clock)) return;
  const float dt = time->delta_secs();
  for (auto [entity, champion] : champions) {
    // The timer may pass below 0; the countdown ends when place_at_spawn clears knocked_out.
    if (simulated_and_down(champion)) champion.respawn_timer -= dt;
  }
}

void respawn_champion(eng::Res<LaunchOptions> options, eng::Res<profile::Profile> profile,
                      SpawnScoring scoring, eng::ResMut<GameRng> rng,
                      eng::ResMut<sim::MatchClock> clock, eng::ResMut<net::EventBus> bus,
                      eng::Query<sim::Champion&, sim::Intent&> champions,
                      eng::Local<std::vector<ChampionView>> kept_views) {
  if (respawns_stand_still(clock.read())) return;
  std::vector<ChampionView>& views = *kept_views;
  // Collected once before any placement; place_at_spawn then updates the entry it moves, so a
  // second champion respawning this frame is scored against the first at its new point.
  collect_champion_views(champions, views);
  for (auto [entity, champion, intent] : champions) {
    if (!simulated_and_down(champion) || champion.respawn_timer > 0.0f) continue;
    place_at_spawn(champion, *scoring.arena, *scoring.grid, *scoring.mode, *scoring.memory, views,
                   *rng, *clock, *bus);
    // Movement takes the look from the intent every frame.
    intent.yaw = champion.yaw;
    intent.pitch = champion.pitch;
    // Bots keep the loadout they have.
    if (champion.controller.is_local() && !launch_pins_loadout(*options)) {
      refresh_local_loadout(champion, *profile, *bus);
    }
  }
}

}  // namespace quillmere::spawns
