// The one list of the champion's model files: the champion model and its clip count, the motion
// files, the weapon models with their hand points, and the team skins. The game loads them by
// these names; tools/assetgen writes them.
#pragma once

#include <array>
#include <cstddef>
#include <glm/vec2.hpp>
#include <string>
#include <string_view>

namespace quillmere::models {

inline constexpr std::string_view CHAMPION_MODEL_FILE = "models/champion.glb";
// Animations 0..9 of the champion file, in the order the game numbers its clips.
inline constexpr std::size_t CHAMPION_FILE_CLIPS = 10;

// Each is "models/motions/{name}.glb" with one animation; they are clips 10..17.
inline constexpr std::array<std::string_view, 8> MOTION_CLIPS{
    "idle", "strafe_right", "strafe_left", "air", "roller", "hero", "victory", "defeat"};

// A hand-held weapon model: the working end along -X, up +Y, the origin on the barrel axis.
struct WeaponModel {
  // The file is "models/{name}.glb".
  std::string_view name;
  // Where the right hand holds it and where the left hand supports it, in model units.
  glm::vec2 grip{0.0f};
  glm::vec2 support{0.0f};
};

inline constexpr std::array<WeaponModel, 13> WEAPON_MODELS{{
    {"spitfire", {0.25f, -0.22f}, {-0.3f, -0.16f}},
    {"broadside", {0.72f, -0.18f}, {0.05f, 0.0f}},
    {"longshot", {0.48f, -0.1f}, {0.05f, -0.05f}},
    {"w_smg", {0.2f, -0.25f}, {-0.3f, -0.15f}},
    {"w_lmg", {0.3f, -0.25f}, {-0.25f, -0.2f}},
    {"w_shotgun", {0.35f, -0.2f}, {-0.25f, -0.12f}},
    {"w_launcher", {0.1f, -0.3f}, {-0.4f, -0.25f}},
    {"w_bucket", {0.6f, 0.0f}, {0.2f, 0.0f}},
    {"w_brush", {0.55f, 0.0f}, {0.05f, 0.0f}},
    {"w_bow", {0.0f, 0.0f}, {0.0f, 0.0f}},
    {"w_brella", {0.35f, -0.3f}, {-0.05f, -0.2f}},
    {"w_blade", {0.75f, 0.0f}, {0.45f, 0.0f}},
    {"w_pistol", {0.3f, -0.45f}, {0.0f, -0.3f}},
}};

// Team 0's skin, then team 1's: "textures/{name}.jpg".
inline constexpr std::array<std::string_view, 2> TEAM_SKINS{"champion_orange", "champion_teal"};

inline std::string motion_file(std::string_view name) {
  return "models/motions/" + std::string(name) + ".glb";
}
inline std::string weapon_file(const WeaponModel& model) {
  return "models/" + std::string(model.name) + ".glb";
}
inline std::string team_skin_file(std::string_view name) {
  return "textures/" + std::string(name) + ".jpg";
}

}  // namespace quillmere::models
