// Procedural images: the team skin atlases and the four seamless arena textures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::assetgen {

struct Image {
  int width = 0;
  int height = 0;
  int channels = 3;
  std::vector<std::uint8_t> pixels{};
};

struct Rgb {
  std::uint8_t r, g, b;
};

// Team 0 (orange) and team 1 (teal).
inline constexpr std::array<Rgb, 2> TEAM_COLORS{{{255, 92, 8}, {0, 196, 212}}};
inline constexpr int SKIN_SIZE = 512;
inline constexpr int ARENA_TEXTURE_SIZE = 1024;

std::vector<std::uint8_t> encode_jpg(const Image& image, int quality);
std::vector<std::uint8_t> encode_png(const Image& image);

// The champion atlas in a team's colours; everything outside the team regions
// is the same for both teams.
Image champion_skin(std::size_t team);

// Seamless 1024 x 1024 images: albedo light and neutral (vertex colours tint them),
// normal maps in tangent space with +Y (green) up.
Image floor_tiles();
Image floor_normal();
Image wall_panels();
Image wall_normal();

struct EmbeddedTexture {
  std::string_view symbol;  // accessor name in the generated source
  std::vector<std::uint8_t> bytes;
};

// The four encoded files compiled into the game, in their decoding order.
std::vector<EmbeddedTexture> build_embedded_textures();
// A C++ source defining the accessors of embedded_textures.hpp over those bytes.
std::string embedded_textures_source(const std::vector<EmbeddedTexture>& textures);

}  // namespace quillmere::assetgen
