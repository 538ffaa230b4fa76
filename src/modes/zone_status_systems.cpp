// The zone status system: fetches the champions and resources, runs the step, hands on its effects.
#include <vector>

#include "modes/zone_status.hpp"

namespace quillmere::modes {

void update_zone_status(eng::Res<eng::Time> time, eng::Res<arena::Arena> arena,
                        eng::Res<paint::PaintGrid> grid, eng::Query<const sim::Champion&> champions,
                        eng::ResMut<modes::ModeState> state, eng::ResMut<sim::MatchClock> clock,
                        eng::ResMut<sim::MatchXp> xp, eng::MessageWriter<ui::BannerRequest> banners,
                        eng::ResMut<audio::SfxQueue> sfx, eng::ResMut<net::EventBus> bus) {
  const sim::MatchClock& now = clock.read();
  if (!sim::in_play(now)) return;
  const modes::ModeState& mode = state.read();
  // Paint Control and Knockout have nothing to step; leave the state unmarked.
  const bool has_work =
      mode.mode == modes::GameMode::Hotspot || !mode.zones.empty() || !mode.cores.empty();
  if (has_work) {
    std::vector<ZoneChampion> spots;
    for (auto [entity, champion] : champions) spots.push_back(zone_champion(champion));
    ZoneStepEffects effects =
        step_zone_status(*state, spots, &*arena, &*grid, now.elapsed, time->delta_secs());
    if (effects.banner) banners.write(std::move(*effects.banner));
    for (std::uint32_t i = 0; i < effects.beeps; ++i)
      sfx->requests.push_back({audio::SoundCue::Beep, false, {}});
    if (effects.objectives != 0) xp->objectives += effects.objectives;
    for (const net::Core& pickup : effects.pickups) net::push_sim_event(*bus, pickup);
  }
  if (reaches_score_target(state.read(), clock.read())) clock->force_end = true;
}

}  // namespace quillmere::modes
