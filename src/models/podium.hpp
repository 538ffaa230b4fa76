// The winning team lined up in the arena behind the results screen, playing the victory clip.
#pragma once

#include <cstddef>

#include "eng/app/system_param.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/transform/transform.hpp"
#include "models/champion_assets.hpp"
#include "shared/match_result.hpp"

namespace quillmere::models {

// Marks each podium figure.
struct PodiumChampion {};

inline constexpr std::size_t PODIUM_PLACES = 4;
// Shoulder to shoulder along the figures' own right direction, 1.55 m apart.
inline constexpr float PODIUM_SPACING = 1.55f;
inline constexpr glm::vec3 PODIUM_LINE{-0.70271295f, 0.0f, 0.7114734f};
// Turned -2.35 rad about +Y, toward the results camera.
inline constexpr glm::quat PODIUM_ROTATION{0.3855431f, 0.0f, -0.9226898f, 0.0f};

// Figure i of n, centred on the hero's spot.
eng::Transform podium_transform(std::size_t i, std::size_t n);

// On entering Results: up to four of the winning team's champions in result order, each with
// its loadout, despawned when Results is left; nothing after a draw. The figures get no rig:
// they loop the clip and hold the primary at rest.
void spawn_podium(eng::Commands commands, eng::Res<ChampionAssets> assets,
                  eng::Res<MatchResult> result);

}  // namespace quillmere::models
