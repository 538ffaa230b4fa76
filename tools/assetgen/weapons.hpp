// The thirteen hand-held weapon models: muzzle or working end along -X, up +Y,
// origin on the barrel axis, neutral colours so both teams carry the same look.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

namespace quillmere::assetgen {

struct WeaponSpec {
  std::string_view name;
  glm::vec2 grip;     // right hand, model units
  glm::vec2 support;  // left hand, model units
};

inline constexpr std::array<WeaponSpec, 13> WEAPONS{{
    {"spitfire", {0.25F, -0.22F}, {-0.3F, -0.16F}},
    {"broadside", {0.72F, -0.18F}, {0.05F, 0.0F}},
    {"longshot", {0.48F, -0.1F}, {0.05F, -0.05F}},
    {"w_smg", {0.2F, -0.25F}, {-0.3F, -0.15F}},
    {"w_lmg", {0.3F, -0.25F}, {-0.25F, -0.2F}},
    {"w_shotgun", {0.35F, -0.2F}, {-0.25F, -0.12F}},
    {"w_launcher", {0.1F, -0.3F}, {-0.4F, -0.25F}},
    {"w_bucket", {0.6F, 0.0F}, {0.2F, 0.0F}},
    {"w_brush", {0.55F, 0.0F}, {0.05F, 0.0F}},
    {"w_bow", {0.0F, 0.0F}, {0.0F, 0.0F}},
    {"w_brella", {0.35F, -0.3F}, {-0.05F, -0.2F}},
    {"w_blade", {0.75F, 0.0F}, {0.45F, 0.0F}},
    {"w_pistol", {0.3F, -0.45F}, {0.0F, -0.3F}},
}};

// "models/{WEAPONS[index].name}.glb".
std::vector<std::uint8_t> build_weapon(std::size_t index);

}  // namespace quillmere::assetgen
