// The winning team lined up in the arena behind the results screen, playing the victory clip.
#pragma once

#include <cstddef>

#include "eng/app/system_param.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/transform/transform.hpp"
#include "models/champion_assets.hpp"
#include "shared/match_result.hpp"
#include "shared/podium_line.hpp"

namespace quillmere::models {

// Marks each podium figure.
struct PodiumChampion {};

// Turned -2.35 rad about +Y, toward the results camera.
inline constexpr glm::quat PODIUM_ROTATION{0.3855431f, 0.0f, -0.9226898f, 0.0f};

// Figure i of n, at its spot on the podium line.
eng::Transform podium_transform(std::size_t i, std::size_t n);

// On entering Results: up to four of the winning team's champions in result order, each with
// its loadout, despawned when Results is left; nothing after a draw. The figures get no rig:
// they loop the clip and hold the primary at rest.
void spawn_podium(eng::Commands commands, eng::Res<ChampionAssets> assets,
                  eng::Res<MatchResult> result);

}  // namespace quillmere::models
