// The champion model, its motion files and the layout of its skin atlas.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

namespace quillmere::assetgen {

enum class AtlasRegion : std::uint8_t {
  Jersey,
  Helmet,
  Socks,
  Shorts,
  Skin,
  Gloves,
  Shoes,
  Visor,
  Trim,
};

struct AtlasRect {
  AtlasRegion region;
  glm::vec2 origin;  // texture coordinates, v down
  glm::vec2 size;
  bool team;  // painted in the team colour
};

// Both team skins share this layout; only the team regions differ between them.
inline constexpr std::array<AtlasRect, 9> ATLAS{{
    {AtlasRegion::Jersey, {0.0F, 0.0F}, {0.5F, 0.5F}, true},
    {AtlasRegion::Helmet, {0.0F, 0.5F}, {0.5F, 0.25F}, true},
    {AtlasRegion::Socks, {0.5F, 0.5F}, {0.25F, 0.25F}, true},
    {AtlasRegion::Shorts, {0.5F, 0.0F}, {0.5F, 0.25F}, false},
    {AtlasRegion::Skin, {0.5F, 0.25F}, {0.25F, 0.25F}, false},
    {AtlasRegion::Gloves, {0.75F, 0.25F}, {0.25F, 0.25F}, false},
    {AtlasRegion::Shoes, {0.75F, 0.5F}, {0.25F, 0.25F}, false},
    {AtlasRegion::Visor, {0.0F, 0.75F}, {0.5F, 0.25F}, false},
    {AtlasRegion::Trim, {0.5F, 0.75F}, {0.5F, 0.25F}, false},
}};

// Inset of the texture coordinates inside their region, so JPEG blocks and
// filtering never blend neighbouring regions into a part.
inline constexpr float ATLAS_INSET = 0.12F;

// "models/champion.glb": skinned body, skeleton, the ten champion clips.
std::vector<std::uint8_t> build_champion();
// The motion file of models::MOTION_CLIPS[index]: the skeleton and one clip.
std::vector<std::uint8_t> build_motion(std::size_t index);

}  // namespace quillmere::assetgen
