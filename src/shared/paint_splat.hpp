// One splat of paint as it travels in an event: integer centimetres, so every peer paints the
// same cells.
#pragma once

#include <cstdint>

namespace quillmere::paint {

struct PaintSplat {
  // Centre in centimetres.
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  std::uint16_t radius = 0;
  std::uint8_t team = 0;
  // Match milliseconds << 4 with the painter's slot in the low bits; the highest stamp wins.
  std::uint32_t stamp = 0;
  std::uint16_t seed = 0;
};

}  // namespace quillmere::paint
