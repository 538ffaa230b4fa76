// The four arena textures compiled into the program (encoded files, 1024 x 1024 each).
#pragma once

#include <cstdint>
#include <span>

namespace quillmere::embedded_textures {

std::span<const std::uint8_t> floor_tiles_jpg();   // sRGB, one repeat per 6 m
std::span<const std::uint8_t> floor_normal_png();  // linear, tangent space, +Y green
std::span<const std::uint8_t> wall_panels_jpg();   // sRGB, one repeat per 4 m
std::span<const std::uint8_t> wall_normal_png();   // linear, tangent space, +Y green

}  // namespace quillmere::embedded_textures
