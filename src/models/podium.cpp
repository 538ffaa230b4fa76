// Lining up the podium.
#include "models/podium.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include "eng/app/state.hpp"
#include "eng/transform/visibility.hpp"
#include "models/champion_visuals.hpp"
#include "shared/app_state.hpp"

namespace quillmere::models {

// Builds the results line-up from the match result: the winners' loadouts are filtered out in
// their stored order, then loadout i goes to the figure at spot i, with the champion model spawned
// as that figure's child.
eng::Transform podium_transform(std::size_t i, std::size_t n) {
  eng::Transform transform = eng::Transform::from_translation(podium_spot(i, n));
  transform.rotation = PODIUM_ROTATION;
  return transform;
}

void spawn_podium(eng::Commands commands, eng::Res<ChampionAssets> assets,
                  eng::Res<MatchResult> result) {
  const std::size_t n = podium_size(*result);
  // Returning here keeps the winner optional from being read when there is no podium to fill.
  if (n == 0) return;
  const std::uint8_t team = *result->winner;
  std::vector<PodiumLoadout> winners;
  std::copy_if(result->loadouts.begin(), result->loadouts.end(), std::back_inserter(winners),
               [team](const PodiumLoadout& entry) { return entry.team == team; });
  for (std::size_t i = 0; i < n; ++i) {
    const eng::Entity figure =
        commands.spawn(PodiumChampion{}, podium_transform(i, n), eng::Visibility::Inherited,
                       eng::StateScoped<AppState>{AppState::Results});
    // Unchecked indexing: podium_size must not exceed the number of loadouts whose team is the
    // winner's.
    const PodiumLoadout& entry = winners[i];
    spawn_champion_model(commands, figure, *assets, team,
                         pack_loadout(entry.primary, entry.secondary, entry.special),
                         clips::VICTORY);
  }
}

}  // namespace quillmere::models
