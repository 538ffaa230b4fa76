// Reads the system DejaVu Sans for tests that need real glyphs.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace eng::test {

inline std::vector<std::uint8_t> dejavu_sans_bytes() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace eng::test
