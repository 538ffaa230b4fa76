// A small scene description (materials, meshes, node tree, skin, clips) and its
// encoding as a single-file glTF binary through tinygltf's writer.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "mesh.hpp"

namespace quillmere::assetgen {

struct Material {
  std::string name{};
  glm::vec4 base_color{1.0F};
  float metallic = 0.0F;
  float roughness = 0.7F;
  glm::vec3 emissive{0.0F};
  bool double_sided = false;
};

struct Primitive {
  Mesh mesh;
  int material = 0;
};

// Which vertex attributes a mesh writes besides positions and normals.
struct MeshLayout {
  bool colors = true;
  bool uvs = false;
  bool skinned = false;
};

struct MeshEntry {
  std::string name{};
  std::vector<Primitive> primitives{};
  MeshLayout layout;
};

struct Node {
  std::string name{};
  int parent = -1;
  glm::vec3 translation{0.0F};
  glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
  int mesh = -1;
  int skin = -1;
};

struct Skin {
  std::string name{};
  std::vector<int> joints{};
  std::vector<glm::mat4> inverse_binds{};
  int skeleton = -1;
};

enum class TrackPath { Translation, Rotation };

struct Track {
  int node = 0;
  TrackPath path = TrackPath::Rotation;
  std::vector<float> times{};
  std::vector<glm::vec4> values{};  // xyz for translations, xyzw for rotations
};

struct Clip {
  std::string name{};
  std::vector<Track> tracks{};
};

struct Document {
  std::vector<Material> materials{};
  std::vector<MeshEntry> meshes{};
  std::vector<Node> nodes{};  // parents come before their children
  std::vector<Skin> skins{};
  std::vector<Clip> clips{};
};

// The whole file; identical documents give identical bytes.
std::vector<std::uint8_t> encode_glb(const Document& document);

// One node named `name` holding one vertex-coloured mesh: the form of every prop.
Document static_model(const std::string& name, std::vector<Material> materials,
                      std::vector<Primitive> primitives);

}  // namespace quillmere::assetgen
