// Shared by the GL tests that run the program's assembly: where the build keeps assets/, and
// reading back a screenshot the game wrote.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "eng/asset/image.hpp"

namespace gltest {

// build/<dir>/tests/gl_tests -> build/<dir>, which holds assets/ as the game looks for it.
inline std::filesystem::path build_dir() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// The screenshot at `path`, decoded; an empty image (and a failure) when it does not decode.
inline eng::Image read_shot(const std::filesystem::path& path) {
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the file is written off-thread
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  eng::ImageDecodeResult decoded = eng::decode_image(bytes);
  EXPECT_TRUE(decoded.image) << decoded.error;
  return decoded.image ? std::move(*decoded.image) : eng::Image{};
}

}  // namespace gltest
