// A champion's rig: the bones and weapon models the posing systems need, found once the model's
// scene is ready, with the animation state that carries across frames.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "eng/ecs/entity.hpp"
#include "eng/ecs/world.hpp"
#include "models/champion_assets.hpp"

namespace quillmere::models {

// On the champion entity (and the menu hero). Bones and weapons stay empty until the model's
// scene is ready.
struct ChampionRig {
  // The model descendant carrying the animation player.
  std::optional<eng::Entity> player;
  // "Spine01", "LeftArm", "LeftForeArm", "LeftHand".
  std::optional<eng::Entity> spine;
  std::optional<eng::Entity> upper_arm;
  std::optional<eng::Entity> forearm;
  std::optional<eng::Entity> hand;
  std::optional<eng::Entity> weapon;
  std::optional<eng::Entity> offhand_weapon;
  // The root spawn_champion_model made.
  eng::Entity model;
  // 0..1: how firmly the left hand holds the weapon's support grip.
  float reach = 0.0f;
  // The model's smoothed facing, radians.
  float body_yaw = 0.0f;
  // Seconds since the knock-out.
  float down_time = 0.0f;
  // 0..1 into the dive form.
  float dive_blend = 0.0f;
  // Seconds the swimming champion has moved slower than 4 m/s.
  float still_time = 0.0f;
  // The last footstep number.
  std::int32_t step_index = 0;
  // Seconds off the ground.
  float air_time = 0.0f;
  // Primary, secondary and special rows the weapon models were built for.
  std::array<std::uint8_t, 3> loadout{};
  // The clip last started.
  std::uint8_t clip = 0;
  bool was_diving = false;
};

inline constexpr std::string_view RIGHT_HAND_BONE = "RightHand";
inline constexpr std::string_view SPINE_BONE = "Spine01";
inline constexpr std::string_view LEFT_ARM_BONES[3] = {"LeftArm", "LeftForeArm", "LeftHand"};

// The first descendant of root, breadth first, named exactly `name`; unnamed ones are skipped.
std::optional<eng::Entity> find_named_descendant(const eng::World& world, eng::Entity root,
                                                 std::string_view name);

// The rig observer's body, once the scene of model root `root` is ready: its player restarted on
// the champion graph with the loadout's clip, its weapons spawned at the right hand and, when
// its parent carries a rig, the rig filled in. A root without ModelLoadout or parent is ignored.
void bind_champion_rig(eng::World& world, eng::Entity root);

}  // namespace quillmere::models
