// Codec encoding of glm's three-float vector: x, y, z as raw floats, no length.
#pragma once

#include <glm/vec3.hpp>
#include <tuple>

#include "eng/codec/codec.hpp"

namespace eng::codec {

template <>
struct RecordFields<glm::vec3> {
  template <class Self>
  static constexpr auto get(Self& v) {
    return std::tie(v.x, v.y, v.z);
  }
};

}  // namespace eng::codec
