// Binding a champion model's rig once its scene has been instantiated.
#include "models/champion_rig.hpp"

#include "eng/anim/animation.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/scene/name.hpp"
#include "models/champion_visuals.hpp"

namespace quillmere::models {
namespace {

// The scene's own player stands on the root (the engine puts it there); a descendant's would do
// as well.
std::optional<eng::Entity> player_entity(const eng::World& world, eng::Entity root) {
  if (world.has<eng::AnimationPlayer>(root)) return root;
  for (eng::Entity e : world.descendants_breadth_first(root)) {
    if (world.has<eng::AnimationPlayer>(e)) return e;
  }
  return std::nullopt;
}

// A fresh player on the champion graph, `clip` started at once and looping.
void restart_player(eng::World& world, eng::Entity player, const ChampionAssets& assets,
                    std::uint8_t clip) {
  eng::AnimationPlayer fresh;
  eng::AnimationTransitions transitions;
  // The clip is started on the local pair before either is moved into the world, so the
  // transitions already know what the player is playing. The fade is 0 because a fresh player has
  // no earlier clip to blend from.
  transitions.play(fresh, clip_node(assets, clip), 0.0f).repeat_forever();
  world.insert(player, eng::AnimationGraphHandle{assets.animation_graph});
  world.insert(player, std::move(fresh));
  world.insert(player, std::move(transitions));
}

}  // namespace

std::optional<eng::Entity> find_named_descendant(const eng::World& world, eng::Entity root,
                                                 std::string_view name) {
  for (eng::Entity e : world.descendants_breadth_first(root)) {
    const eng::Name* n = world.get<eng::Name>(e);
    if (n != nullptr && n->value == name) return e;
  }
  return std::nullopt;
}

void bind_champion_rig(eng::World& world, eng::Entity root) {
  const ModelLoadout* found = world.get<ModelLoadout>(root);
  const eng::Entity parent = world.parent_of(root);
  const ChampionAssets* assets = world.resource<ChampionAssets>();
  if (found == nullptr || parent.is_null() || assets == nullptr) return;
  // Copied by value, because the inserts and spawns below change the world and may move the
  // component that found points to.
  const ModelLoadout items = *found;

  const std::optional<eng::Entity> player = player_entity(world, root);
  if (player) restart_player(world, *player, *assets, items.clip);

  WeaponModels weapons{};
  const std::optional<eng::Entity> right_hand = find_named_descendant(world, root, RIGHT_HAND_BONE);
  if (right_hand) {
    // A local queue lets the weapon spawning code, written for commands, run here with direct
    // world access. It is applied at once, so the weapon entities exist before the rig refers to
    // them.
    eng::CommandQueue queue;
    eng::Commands commands(world, queue);
    weapons = spawn_weapon_model(commands, assets->weapon_scenes, *right_hand, parent, items.team,
                                 pack_loadout(items.primary, items.secondary, items.special));
    queue.apply(world);
  }

  // Fetched only now, since applying the queue can move components and leave an earlier pointer
  // stale.
  ChampionRig* rig = world.get_mut<ChampionRig>(parent);
  if (rig == nullptr) return;
  rig->player = player;
  rig->spine = find_named_descendant(world, root, SPINE_BONE);
  // Without a right hand nothing was spawned and weapons.primary is only a default value, so the
  // rig's weapon is left empty.
  rig->weapon = right_hand ? std::optional(weapons.primary) : std::nullopt;
  rig->offhand_weapon = weapons.offhand;
  rig->loadout = {items.primary, items.secondary, items.special};
  const auto upper = find_named_descendant(world, root, LEFT_ARM_BONES[0]);
  const auto fore = find_named_descendant(world, root, LEFT_ARM_BONES[1]);
  const auto hand = find_named_descendant(world, root, LEFT_ARM_BONES[2]);
  // The arm is taken whole or not at all: with one bone missing, none of the three fields is set,
  // so a reader never finds half a chain.
  if (upper && fore && hand) {
    rig->upper_arm = upper;
    rig->forearm = fore;
    rig->hand = hand;
  }
}

}  // namespace quillmere::models
