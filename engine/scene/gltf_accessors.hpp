// Bounds-checked reads of glTF accessors: every offset, stride and count is checked against the
// buffer before a byte is read.
#pragma once

#include <tiny_gltf.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

namespace eng::gltf {

// Components of an accessor as floats (normalized integers scaled to 0..1), `components` per
// element; nothing when the accessor is out of range, of another shape or out of bounds.
std::optional<std::vector<float>> read_floats(const tinygltf::Model& model, int accessor, int type,
                                              std::string& error);
// Unsigned integer components (indices, joints); floats are refused.
std::optional<std::vector<std::uint32_t>> read_uints(const tinygltf::Model& model, int accessor,
                                                     int type, std::string& error);
// The bytes of a buffer view, checked against its buffer.
std::optional<std::vector<std::uint8_t>> read_view(const tinygltf::Model& model, int view,
                                                   std::string& error);

}  // namespace eng::gltf
