// Image synthesis from periodic noise and simple patterns, encoded through stb_image_write.
#include "textures.hpp"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "champion.hpp"
#include "eng/core/check.hpp"

namespace quillmere::assetgen {
namespace {

// Computes the arena's floor and wall images, their normal maps and the team skins pixel by pixel,
// then encodes images and can write them out as C++ source. Randomness comes from hashing lattice
// coordinates with fixed seeds, so each run gives the same pixels. The hash feeds value noise,
// which fbm sums into octaves for the colour and height functions. Colour and height of a surface
// use the same cell grid and, on walls, the same bolt function, so painted seams and bolts line up
// with the lit relief. build_embedded_textures encodes the four arena images, and
// embedded_textures_source turns such a list into text.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8da6b343U ^ y * 0xd8163841U ^ seed * 0xcb1ab31fU;
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}

// Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and stays below
// 1. With all 32 bits, the largest values would round up to 1.
float unit_hash(int x, int y, std::uint32_t seed) {
  return static_cast<float>(
             hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) >> 8) /
         16777216.0F;
}

// Periods are powers of two, so wrapping is a mask (two's complement keeps negatives right).
int wrap(int v, int period) { return v & (period - 1); }

// Value noise on a lattice that repeats every (px, py) cells, so images tile.
float periodic_noise(float x, float y, int px, int py, std::uint32_t seed) {
  // floor is needed because a plain cast rounds negatives toward zero, which would leave the
  // fraction outside 0..1.
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0);
  const float fy = y - static_cast<float>(y0);
  // Easing the fractions makes the slope zero at lattice points, so cell borders do not show as
  // creases.
  const float sx = fx * fx * (3.0F - 2.0F * fx);
  const float sy = fy * fy * (3.0F - 2.0F * fy);
  // Wraps each corner on its own. With px = 4 and x = 3.5 the right corner is 4 & 3 = 0, the same
  // value the left edge of the image uses.
  const auto at = [&](int dx, int dy) {
    return unit_hash(wrap(x0 + dx, px), wrap(y0 + dy, py), seed);
  };
  const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
  const float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
  return top + (bottom - top) * sy;
}

// Fractal noise in -1..1 over one repeat of the image (u, v in 0..1).
float fbm(float u, float v, int period_x, int period_y, int octaves, std::uint32_t seed) {
  // wrap is a mask and gives wrong cells for other periods. Doubling below keeps a power of two,
  // so one check covers all octaves.
  CHECK((period_x & (period_x - 1)) == 0 && (period_y & (period_y - 1)) == 0,
        "noise periods are powers of two");
  float sum = 0.0F;
  float amplitude = 1.0F;
  float norm = 0.0F;
  // Each octave doubles the frequency, halves the weight and moves to the next seed, so the layers
  // do not repeat the same lattice values.
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude *
           (periodic_noise(u * static_cast<float>(period_x), v * static_cast<float>(period_y),
                           period_x, period_y, seed + static_cast<std::uint32_t>(o)) *
                2.0F -
            1.0F);
    norm += amplitude;
    amplitude *= 0.5F;
    period_x *= 2;
    period_y *= 2;
  }
  // Dividing by the summed weights, 1.75 for three octaves, keeps the result in -1..1. At least
  // one octave is required, or this divides zero by zero.
  return sum / norm;
}

// The edges must differ, since their distance is the divisor. Values outside them clamp to 0 or 1.
float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0F, 1.0F);
  return t * t * (3.0F - 2.0F * t);
}

// Clamps before narrowing, as a rounded 256 would otherwise wrap to 0.
std::uint8_t to_byte(float v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

Image blank(int size) {
  return Image{size, size, 3, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size * 3))};
}

// Writes three bytes without a bounds check, so x and y must lie inside the image and the image
// must have three channels, as blank makes them.
void put(Image& image, int x, int y, float r, float g, float b) {
  const auto i = static_cast<std::size_t>((y * image.width + x) * 3);
  image.pixels[i] = to_byte(r);
  image.pixels[i + 1] = to_byte(g);
  image.pixels[i + 2] = to_byte(b);
}

// A grid of cells across one repeat: the pixel distance to the nearest cell edge
// and the cell's index.
struct GridPoint {
  // Measured from the pixel's centre, so it is 0.5 at the border pixels of a cell and not 0.
  float edge_distance;
  int cell_x;
  int cell_y;
};

// size must be a multiple of cells. Otherwise cell rounds down and the leftover pixels start an
// extra, cut-off cell at the far edge, which breaks the tiling.
GridPoint grid_point(int x, int y, int cells, int size) {
  const int cell = size / cells;
  const float lx = static_cast<float>(x % cell) + 0.5F;
  const float ly = static_cast<float>(y % cell) + 0.5F;
  const float c = static_cast<float>(cell);
  return {std::min(std::min(lx, c - lx), std::min(ly, c - ly)), x / cell, y / cell};
}

constexpr int FLOOR_CELLS = 4;  // 1.5 m tiles in a 6 m repeat
constexpr int WALL_CELLS = 2;   // 2 m panels in a 4 m repeat

float floor_height(int x, int y) {
  const int n = ARENA_TEXTURE_SIZE;
  const GridPoint g = grid_point(x, y, FLOOR_CELLS, n);
  const float u = (static_cast<float>(x) + 0.5F) / static_cast<float>(n);
  const float v = (static_cast<float>(y) + 0.5F) / static_cast<float>(n);
  // The joint stays flat for 3 pixels on either side of a cell edge, then rises to full tile
  // height at 8. The noise adds at most 0.04 of roughness.
  return smoothstep(3.0F, 8.0F, g.edge_distance) + 0.04F * fbm(u, v, 32, 32, 3, 11);
}

// Bolt heads near each panel corner.
float bolt(int x, int y) {
  const int cell = ARENA_TEXTURE_SIZE / WALL_CELLS;
  const float lx = static_cast<float>(x % cell) + 0.5F;
  const float ly = static_cast<float>(y % cell) + 0.5F;
  const float c = static_cast<float>(cell);
  // Taking the nearer of two centres on each axis, 22 pixels in from either side, covers all four
  // corners with one distance test.
  const float dx = std::min(std::abs(lx - 22.0F), std::abs(lx - (c - 22.0F)));
  const float dy = std::min(std::abs(ly - 22.0F), std::abs(ly - (c - 22.0F)));
  const float r = std::sqrt(dx * dx + dy * dy);
  // A dome profile: 1 at the centre, about 0.87 at r = 3.5 and 0 at the rim, so it meets the panel
  // without a step.
  return r < 7.0F ? std::sqrt(1.0F - (r / 7.0F) * (r / 7.0F)) : 0.0F;
}

float wall_height(int x, int y) {
  const int n = ARENA_TEXTURE_SIZE;
  const GridPoint g = grid_point(x, y, WALL_CELLS, n);
  const float u = (static_cast<float>(x) + 0.5F) / static_cast<float>(n);
  const float v = (static_cast<float>(y) + 0.5F) / static_cast<float>(n);
  const int local_y = y % (n / WALL_CELLS);
  // Half a sine wave over 16 rows, peaking at 0.35 on row 128 and reaching zero at rows 120 and
  // 136, so the rib has no hard step. The rows are counted in pixels from the panel's top and do
  // not scale with the texture size.
  const float rib =
      local_y > 120 && local_y < 136
          ? 0.35F * std::sin((static_cast<float>(local_y) - 120.0F) / 16.0F * 3.14159F)
          : 0.0F;
  // The sum may exceed 1, which does no harm because normal_map uses only height differences. Few
  // noise cells across and many down give fine horizontal streaks.
  return smoothstep(2.0F, 7.0F, g.edge_distance) + rib + 0.5F * bolt(x, y) +
         0.02F * fbm(u, v, 4, 128, 2, 23);
}

// Tangent-space normals from a periodic height field (+X right, +Y toward the top row).
Image normal_map(float (*height)(int, int), float strength) {
  const int n = ARENA_TEXTURE_SIZE;
  // Heights are stored first, since each one is read by up to four neighbours and costs several
  // noise lookups.
  std::vector<float> h(static_cast<std::size_t>(n * n));
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      h[static_cast<std::size_t>(y * n + x)] = height(x, y);
    }
  }
  // Reads past an edge wrap to the opposite side, so normals match where the image repeats. The
  // mask needs ARENA_TEXTURE_SIZE to be a power of two.
  const auto at = [&](int x, int y) {
    return h[static_cast<std::size_t>(wrap(y, n) * n + wrap(x, n))];
  };
  Image image = blank(n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float dx = (at(x + 1, y) - at(x - 1, y)) * 0.5F * strength;
      const float dy = (at(x, y + 1) - at(x, y - 1)) * 0.5F * strength;
      // The normal leans away from rising ground, hence -dx. Image rows run downward while +Y
      // points up, which flips the sign of dy back to plus. A rise of 0.2 per pixel to the right
      // at strength 2 gives dx = 0.4 and bytes 80, 128, 246; flat ground gives 128, 128, 255.
      const glm::vec3 normal = glm::normalize(glm::vec3(-dx, dy, 1.0F));
      const glm::vec3 c = (normal * 0.5F + 0.5F) * 255.0F;
      put(image, x, y, c.x, c.y, c.z);
    }
  }
  return image;
}

// Callback for stb_image_write, which may deliver the file in several chunks, so it appends.
// context must be the byte vector that the encoders pass in.
void write_to_vector(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<std::uint8_t> encode_jpg(const Image& image, int quality) {
  std::vector<std::uint8_t> out;
  const int ok = stbi_write_jpg_to_func(write_to_vector, &out, image.width, image.height,
                                        image.channels, image.pixels.data(), quality);
  CHECK(ok != 0, "JPEG encoding succeeds");
  return out;
}

std::vector<std::uint8_t> encode_png(const Image& image) {
  std::vector<std::uint8_t> out;
  // The last argument is the row stride in bytes; rows are packed without padding.
  const int ok =
      stbi_write_png_to_func(write_to_vector, &out, image.width, image.height, image.channels,
                             image.pixels.data(), image.width * image.channels);
  CHECK(ok != 0, "PNG encoding succeeds");
  return out;
}

Image floor_tiles() {
  const int n = ARENA_TEXTURE_SIZE;
  Image image = blank(n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const GridPoint g = grid_point(x, y, FLOOR_CELLS, n);
      const float u = (static_cast<float>(x) + 0.5F) / static_cast<float>(n);
      const float v = (static_cast<float>(y) + 0.5F) / static_cast<float>(n);
      // Hashing the cell index gives one brightness offset of up to 3 levels for a whole tile.
      const float tile = 6.0F * (unit_hash(g.cell_x, g.cell_y, 5) - 0.5F);
      const float mottle = 5.0F * fbm(u, v, 4, 4, 3, 7) + 4.0F * fbm(u, v, 128, 128, 2, 9);
      const float grout = smoothstep(2.5F, 6.0F, g.edge_distance);
      // Blends from grout at 150 to tile at about 224. The variation sits inside the blend, so it
      // fades out in the joints. With no variation and grout = 0.5 the result is 187.
      const float base = 150.0F + (224.0F + tile + mottle - 150.0F) * grout;
      put(image, x, y, base, base * 0.995F, base * 0.985F);
    }
  }
  return image;
}

Image floor_normal() { return normal_map(floor_height, 2.0F); }

Image wall_panels() {
  const int n = ARENA_TEXTURE_SIZE;
  Image image = blank(n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const GridPoint g = grid_point(x, y, WALL_CELLS, n);
      const float u = (static_cast<float>(x) + 0.5F) / static_cast<float>(n);
      const float v = (static_cast<float>(y) + 0.5F) / static_cast<float>(n);
      const float panel = 8.0F * (unit_hash(g.cell_x, g.cell_y, 13) - 0.5F);
      // The first term has 4 cells across and 256 down, which stretches the noise into brushed
      // horizontal lines; the second adds broad blotches.
      const float brushed = 6.0F * fbm(u, v, 4, 256, 3, 17) + 3.0F * fbm(u, v, 8, 8, 2, 19);
      const float seam = smoothstep(2.0F, 5.0F, g.edge_distance);
      const float b = bolt(x, y);
      float base = 120.0F + (208.0F + panel + brushed - 120.0F) * seam;
      // The darkening reaches its full 25 percent already at b = 1/3, while the highlight grows
      // with b. On a plain 208 panel that gives about 166 near the rim and 186 at the centre, so
      // the bolt looks round with a dark outline.
      base = base * (1.0F - 0.25F * std::min(b * 3.0F, 1.0F)) + 30.0F * b;
      put(image, x, y, base * 0.99F, base, base * 1.01F);
    }
  }
  return image;
}

Image wall_normal() { return normal_map(wall_height, 2.5F); }

Image champion_skin(std::size_t team) {
  CHECK(team < TEAM_COLORS.size(), "a team skin exists for the team");
  const Rgb tc = TEAM_COLORS[team];
  const int n = SKIN_SIZE;
  Image image = blank(n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const glm::vec2 uv((static_cast<float>(x) + 0.5F) / static_cast<float>(n),
                         (static_cast<float>(y) + 0.5F) / static_cast<float>(n));
      // Mid grey remains wherever no atlas rectangle covers the pixel.
      glm::vec3 c(128.0F);
      for (const AtlasRect& rect : ATLAS) {
        const glm::vec2 local = (uv - rect.origin) / rect.size;
        // Upper bounds are exclusive, so a pixel on a shared border falls in just one of two
        // adjoining rectangles. The loop does not stop at a hit, so with overlapping rectangles
        // the later one wins.
        if (local.x < 0.0F || local.y < 0.0F || local.x >= 1.0F || local.y >= 1.0F) {
          continue;
        }
        // The shape parameter the mesh maps into this spot (0..1 across the inset area).
        const glm::vec2 p = (local - ATLAS_INSET) / (1.0F - 2.0F * ATLAS_INSET);
        const glm::vec3 team_c(tc.r, tc.g, tc.b);
        // Sampled by image position and not by p, so the grain has the same size in regions of
        // different size.
        const float grain = 4.0F * fbm(uv.x, uv.y, 64, 64, 2, 31);
        switch (rect.region) {
          case AtlasRegion::Jersey: {
            // p runs below 0 and above 1 in the inset margin, so the outer stripes continue into
            // it and filtering at the edge picks up the same white.
            const bool side_stripe = std::abs(p.x - 0.5F) < 0.02F || p.x < 0.02F || p.x > 0.98F;
            // Two marks centred at 0.25 and 0.75, each 0.12 wide and spanning p.y 0.43 to 0.67.
            // The last two conditions cut out the middle above 0.5, leaving a bar with two legs.
            const bool number = (std::abs(p.x - 0.25F) < 0.06F || std::abs(p.x - 0.75F) < 0.06F) &&
                                std::abs(p.y - 0.55F) < 0.12F &&
                                !(std::abs(p.x - 0.25F) < 0.03F && p.y > 0.5F) &&
                                !(std::abs(p.x - 0.75F) < 0.03F && p.y > 0.5F);
            c = side_stripe || number ? glm::vec3(242.0F) : team_c;
            break;
          }
          case AtlasRegion::Helmet:
            c = std::abs(p.x - 0.25F) < 0.03F && p.y < 0.7F ? glm::vec3(242.0F) : team_c;
            break;
          case AtlasRegion::Socks:
            c = std::abs(p.y - 0.25F) < 0.05F ? glm::vec3(242.0F) : team_c;
            break;
          case AtlasRegion::Shorts:
            c = glm::vec3(38.0F, 42.0F, 58.0F) + grain;
            break;
          case AtlasRegion::Skin:
            c = glm::vec3(206.0F, 150.0F, 112.0F) + grain;
            break;
          case AtlasRegion::Gloves:
            c = glm::vec3(48.0F, 50.0F, 56.0F) + grain;
            break;
          case AtlasRegion::Shoes:
            // The grain belongs only to the light branch of the choice; the part beyond 0.8 stays
            // a flat dark grey.
            c = p.y > 0.8F ? glm::vec3(40.0F) : glm::vec3(232.0F) + grain * 0.5F;
            break;
          case AtlasRegion::Visor:
            // In the inset margin p.y leaves 0..1 and mix extrapolates slightly; to_byte limits
            // the result.
            c = glm::mix(glm::vec3(70.0F, 84.0F, 104.0F), glm::vec3(16.0F, 20.0F, 28.0F), p.y);
            break;
          case AtlasRegion::Trim:
            c = glm::vec3(238.0F);
            break;
        }
      }
      put(image, x, y, c.r, c.g, c.b);
    }
  }
  return image;
}

// Colour images go out as JPEG for size. Normal maps use lossless PNG, because JPEG errors would
// bend the stored directions and show up in the lighting.
std::vector<EmbeddedTexture> build_embedded_textures() {
  std::vector<EmbeddedTexture> out;
  out.push_back({"floor_tiles_jpg", encode_jpg(floor_tiles(), 90)});
  out.push_back({"floor_normal_png", encode_png(floor_normal())});
  out.push_back({"wall_panels_jpg", encode_jpg(wall_panels(), 90)});
  out.push_back({"wall_normal_png", encode_png(wall_normal())});
  return out;
}

// Each symbol is pasted into an array name and a function name, so it must be unique and valid in
// a C++ identifier. Byte lists must not be empty, since C++ has no arrays without elements.
std::string embedded_textures_source(const std::vector<EmbeddedTexture>& textures) {
  std::string out =
      "// Generated by assetgen: the arena textures stored in the program.\n"
      "#include \"assetgen/embedded_textures.hpp\"\n\n"
      "namespace quillmere::embedded_textures {\nnamespace {\n\n";
  for (const EmbeddedTexture& t : textures) {
    out += "constexpr std::uint8_t DATA_" + std::string(t.symbol) + "[] = {";
    for (std::size_t i = 0; i < t.bytes.size(); ++i) {
      // Breaks the line before every 32nd value, including the first. The trailing comma this loop
      // leaves is legal in an initialiser.
      out += (i % 32 == 0 ? "\n" : "");
      out += std::to_string(t.bytes[i]);
      out += ',';
    }
    out += "\n};\n\n";
  }
  out += "}  // namespace\n\n";
  // A second pass puts the accessors outside the unnamed namespace, so other sources can link to
  // them while the arrays stay private. The arrays have static storage, so the returned spans stay
  // valid for the whole run.
  for (const EmbeddedTexture& t : textures) {
    out += "std::span<const std::uint8_t> " + std::string(t.symbol) + "() { return DATA_" +
           std::string(t.symbol) + "; }\n";
  }
  out += "\n}  // namespace quillmere::embedded_textures\n";
  return out;
}

}  // namespace quillmere::assetgen
