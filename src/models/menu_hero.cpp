// The menu hero's lifecycle.
#include "models/menu_hero.hpp"

#include "eng/transform/visibility.hpp"
#include "models/champion_rig.hpp"
#include "models/champion_visuals.hpp"
#include "profile/loadout_resolution.hpp"

namespace quillmere::models {
namespace {

// The hero wears the orange skin whatever team the player last played.
constexpr std::uint8_t HERO_TEAM = 0;

}  // namespace

bool shows_menu_hero(AppState state) {
  return state == AppState::Menu || state == AppState::Lobby || state == AppState::Armory;
}

eng::Transform menu_hero_transform() {
  eng::Transform transform = eng::Transform::from_translation(FIGURE_CENTRE);
  transform.rotation = MENU_HERO_ROTATION;
  return transform;
}

void update_menu_hero(eng::Commands commands, eng::Res<profile::Profile> profile,
                      eng::Res<eng::State<AppState>> state, eng::Res<ChampionAssets> assets,
                      eng::Query<const MenuHero&> heroes) {
  const bool showing = shows_menu_hero(state->current);
  const catalogue::LoadoutItems items = profile::active_loadout_items(*profile, profile->active);
  const std::array<std::uint8_t, 3> loadout{items.primary, items.secondary, items.special};
  for (auto [entity, hero] : heroes) {
    if (showing && hero.loadout == loadout) return;
    commands.entity(entity).despawn();
  }
  if (!showing) return;
  const eng::Entity hero =
      commands.spawn(MenuHero{loadout}, menu_hero_transform(), eng::Visibility::Inherited);
  ChampionRig rig;
  rig.model = spawn_champion_model(commands, hero, *assets, HERO_TEAM,
                                   pack_loadout(items.primary, items.secondary, items.special),
                                   clips::HERO);
  // No system changes the hero's clip, and its left hand holds the grip from the first pose.
  rig.reach = 1.0f;
  rig.clip = clips::HERO;
  commands.entity(hero).insert(std::move(rig));
}

}  // namespace quillmere::models
