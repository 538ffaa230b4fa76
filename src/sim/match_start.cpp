// The match start system and the spawn-line rules it places champions by.
#include "sim/match_start.hpp"

#include <numbers>

#include "eng/app/state.hpp"
#include "eng/core/log.hpp"
#include "eng/transform/transform.hpp"
#include "profile/loadout_resolution.hpp"
#include "shared/app_state.hpp"

namespace quillmere::sim {
namespace {

constexpr float SPAWN_LINE_X = 31.0f;
constexpr float SPAWN_HEIGHT = 1.5f;
constexpr float SPAWN_SPACING = 2.6f;
constexpr float START_AIM_DISTANCE = 10.0f;

void reset_match_resources(const MatchSetup& setup, paint::PaintGrid& grid, MatchClock& clock,
                           ChampionNames& names, MatchXp& xp) {
  // Cleared cells are listed as changed, so the paint texture is cleared too.
  paint::paint_grid_clear(grid);
  // Assigned afresh before the reforges go in, so nothing of an earlier roster remains. Slots
  // equal modulo NAMED_SLOTS share an entry, and the later record wins.
  names = ChampionNames{};
  for (const SlotRecord& record : setup.slots)
    names.reforges[record.slot % NAMED_SLOTS] = record.reforges;
  xp = MatchXp{};
  clock = match_start_clock(setup.length);
}

}  // namespace

glm::vec3 spawn_line_point(std::uint8_t team, std::uint8_t team_index) {
  // Indices 0 to 3 lie evenly about z = 0: index 0 gives -1.5 * 2.6 = -3.9 and index 3 gives 3.9.
  const float z = (static_cast<float>(team_index) - 1.5f) * SPAWN_SPACING;
  // Team 1 negates z as well as x, so its line is team 0's turned half way round the arena's
  // centre.
  return team == 0 ? glm::vec3{-SPAWN_LINE_X, SPAWN_HEIGHT, z}
                   : glm::vec3{SPAWN_LINE_X, SPAWN_HEIGHT, -z};
}

// Through forward_of_yaw, -pi/2 looks along +x and pi/2 along -x, so each team faces the other's
// line.
float team_start_yaw(std::uint8_t team) {
  const float half_pi = std::numbers::pi_v<float> / 2.0f;
  return team == 0 ? -half_pi : half_pi;
}

Champion start_champion(const SlotRecord& record, bool full_meter) {
  Champion champion;
  champion.controller = record.controller;
  champion.position = spawn_line_point(record.team, record.team_index);
  champion.yaw = team_start_yaw(record.team);
  champion.meter = full_meter ? 1.0f : 0.0f;
  // These remembered points start at the spawn point; left at their default they would measure
  // distances from the world origin, as feet_splat_point does with feet_last.
  champion.feet_last = champion.position;
  champion.anchor = champion.position;
  champion.remote_target = champion.position;
  champion.slot = record.slot;
  champion.team = record.team;
  champion.primary = record.primary;
  champion.loadout_primary = record.primary;
  champion.secondary = record.secondary;
  champion.special = record.special;
  champion.team_index = record.team_index;
  return champion;
}

// For the local player the record's item rows are not consulted here, though start_champion still
// copies them into the champion.
catalogue::LoadoutStats start_stats(const SlotRecord& record, const profile::Profile& profile) {
  // Only this machine's player carries upgrades and perks; everyone else the plain rows.
  if (record.controller.is_local()) return profile::resolve_active_loadout(profile);
  return catalogue::plain_loadout_stats(
      catalogue::LoadoutItems{record.primary, record.secondary, record.special});
}

// Needs position and yaw already set: a champion at (-31, 1.5, -3.9) facing +x aims at (-21, 1.5,
// -3.9).
Intent start_intent(const Champion& champion) {
  Intent intent;
  intent.yaw = champion.yaw;
  intent.aim = champion.position + START_AIM_DISTANCE * forward_of_yaw(champion.yaw);
  return intent;
}

void start_match(eng::Commands commands, eng::Res<MatchSetup> setup,
                 eng::Res<LaunchOptions> options, eng::Res<profile::Profile> profile,
                 eng::ResMut<paint::PaintGrid> grid, eng::ResMut<MatchClock> clock,
                 eng::ResMut<ChampionNames> names, eng::ResMut<MatchXp> xp,
                 eng::ResMut<net::EventBus> bus) {
  reset_match_resources(*setup, *grid, *clock, *names, *xp);
  // Events left from an earlier match would replay here with its stamps; an online start has
  // already emptied the lists itself and may have received events since.
  if (!setup->online) net::clear_event_bus(*bus);
  for (const SlotRecord& record : setup->slots) {
    // Has to follow the reset, which puts local_slot back to 0; without a local record it stays 0.
    if (record.controller.is_local()) xp->local_slot = record.slot;
    Champion champion = start_champion(record, options->full_meter);
    champion.stats = start_stats(record, *profile);
    const Intent intent = start_intent(champion);
    // Taken out beforehand, so that the spawn call does not read the champion in the same argument
    // list that moves it.
    const glm::vec3 at = champion.position;
    commands.spawn(std::move(champion), intent, eng::Transform::from_translation(at),
                   eng::StateScoped<AppState>{AppState::Match});
  }
  eng::log::logger("quillmere")->info("match started with {} champions", setup->slots.size());
}

}  // namespace quillmere::sim
