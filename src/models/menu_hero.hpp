// The champion who stands in the arena behind the main menu, the online room and the Armory,
// holding the player's active loadout and playing the hero clip.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "eng/app/state.hpp"
#include "eng/app/system_param.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/query.hpp"
#include "eng/transform/transform.hpp"
#include "models/champion_assets.hpp"
#include "profile/profile.hpp"
#include "shared/app_state.hpp"
#include "shared/podium_line.hpp"

namespace quillmere::models {

// On the menu hero: the primary, secondary and special rows it holds.
struct MenuHero {
  std::array<std::uint8_t, 3> loadout{};
};

// The hero turned -1.75 rad about +Y, toward the menu camera.
inline constexpr glm::quat MENU_HERO_ROTATION{0.6409969f, 0.0f, -0.7675435f, 0.0f};

// The menu hero shows in Menu, Lobby and Armory only.
bool shows_menu_hero(AppState state);

eng::Transform menu_hero_transform();

// Every state: the hero spawned on entering a menu state with the active loadout, replaced when
// any of its three rows changes, and removed (with its model and weapons) in every other state.
// The hero is always in the orange skin; its rig holds the weapon's grip from the start.
void update_menu_hero(eng::Commands commands, eng::Res<profile::Profile> profile,
                      eng::Res<eng::State<AppState>> state, eng::Res<ChampionAssets> assets,
                      eng::Query<const MenuHero&> heroes);

}  // namespace quillmere::models
