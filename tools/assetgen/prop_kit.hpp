// Shared finishes and helpers of the prop builders.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "glb.hpp"
#include "mesh.hpp"

namespace quillmere::assetgen {

enum PropFinish : int { Matte, Painted, Steel, Lamp, Ember, PROP_FINISH_COUNT };

// One mesh per finish; the model is their sum with one material each.
struct PropKit {
  std::array<Mesh, PROP_FINISH_COUNT> parts;

  Mesh& operator[](PropFinish f) { return parts[static_cast<std::size_t>(f)]; }
  void box(PropFinish f, glm::vec3 centre, glm::vec3 size, Srgb color) {
    add_box((*this)[f], centre, size, Paint{.color = linear(color)});
  }
  // Box given by its two opposite corners.
  void span(PropFinish f, glm::vec3 lo, glm::vec3 hi, Srgb color) {
    box(f, (lo + hi) * 0.5F, hi - lo, color);
  }
  void rod(PropFinish f, glm::vec3 a, glm::vec3 b, float radius, Srgb color, int segments = 8) {
    add_rod((*this)[f], a, b, radius, segments, Paint{.color = linear(color)});
  }
  std::vector<std::uint8_t> encode(const std::string& name);
};

}  // namespace quillmere::assetgen
