// The standard metallic-roughness material and what selects its shader.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>

#include "eng/asset/handle.hpp"
#include "eng/asset/image.hpp"
#include "eng/render/mesh.hpp"

namespace eng {

// Blend and Add are drawn after opaque geometry, back to front, without depth writes.
enum class AlphaMode { Opaque, Blend, Add };
enum class FaceCulling { Back, None };

struct StandardMaterial {
  glm::vec4 base_color{1.0f};  // linear RGBA; times the texture and the vertex colour
  std::optional<Handle<Image>> base_color_texture{};
  float perceptual_roughness = 0.5f;
  float metallic = 0.0f;
  float reflectance = 0.5f;  // 0.5 is 4% specular at normal incidence
  std::optional<Handle<Image>> normal_map_texture{};
  bool flip_normal_map_y = false;
  // Linear HDR colour added after exposure, so 1.0 reads as white on screen
  // whatever the camera's EV; alpha unused.
  glm::vec4 emissive{0.0f, 0.0f, 0.0f, 1.0f};
  std::optional<Handle<Image>> emissive_texture{};
  AlphaMode alpha_mode = AlphaMode::Opaque;
  FaceCulling cull_mode = FaceCulling::Back;
  bool double_sided = false;  // back faces lit with the flipped normal
  bool unlit = false;
  bool fog_enabled = true;
};

// Shader features; each combination is one program.
enum ShaderFeature : std::uint32_t {
  FEATURE_UNLIT = 1u << 0,
  FEATURE_BASE_COLOR_TEXTURE = 1u << 1,
  FEATURE_NORMAL_MAP = 1u << 2,
  FEATURE_EMISSIVE_TEXTURE = 1u << 3,
  FEATURE_SKINNED = 1u << 4,      // set per draw, not by the material
  FEATURE_LOW_SHADING = 1u << 5,  // set by the render quality, not by the material
};
inline constexpr std::uint32_t SHADER_VARIANT_COUNT = 64;

// Feature bits of a material: an unlit material ignores its normal map. With
// `low_shading` a lit material drops its normal map and takes FEATURE_LOW_SHADING.
std::uint32_t shader_features(const StandardMaterial& material, bool low_shading = false);

// Renderable entity parts: the mesh and the material it is drawn with.
struct Mesh3d {
  Handle<Mesh> mesh;
};
struct MeshMaterial3d {
  Handle<StandardMaterial> material;
};
// Below 1, the entity is drawn among the blended draws with its material's opacity scaled by
// this, so what stands behind it shows through; at 0 it is not drawn at all. Either way it
// still casts its shadow.
struct SeeThrough {
  float opacity = 1.0f;
  bool operator==(const SeeThrough&) const = default;
};

}  // namespace eng
