// Materials of the prop finishes and the encoding of a prop kit.
#include "prop_kit.hpp"

namespace quillmere::assetgen {

// Encodes the kit as one static model, with a primitive per finish. The meshes are moved out, so
// encode a kit once, after its last shape.
std::vector<std::uint8_t> PropKit::encode(const std::string& name) {
  // Must keep the PropFinish order: f below pairs each mesh with its material.
  std::vector<Material> materials = {
      {.name = "Matte", .roughness = 0.85F},
      {.name = "Painted", .roughness = 0.45F},
      {.name = "Steel", .metallic = 0.8F, .roughness = 0.35F},
      {.name = "Lamp", .roughness = 0.3F, .emissive = glm::vec3(1.0F, 0.96F, 0.88F)},
      {.name = "Ember", .roughness = 0.6F, .emissive = glm::vec3(1.0F, 0.42F, 0.08F)},
  };
  std::vector<Primitive> primitives;
  for (int f = 0; f < PROP_FINISH_COUNT; ++f) {
    primitives.push_back({std::move(parts[static_cast<std::size_t>(f)]), f});
  }
  return encode_glb(static_model(name, std::move(materials), std::move(primitives)));
}

}  // namespace quillmere::assetgen
