// Pixel rules of the dressing's images.
#include "map/dressing_textures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "eng/core/check.hpp"
#include "render/arena_mesh_builder.hpp"

namespace quillmere::map {
namespace {

constexpr std::uint32_t HAZARD_SIZE = 128;
constexpr std::uint32_t PUFF_SIZE = 64;
constexpr glm::vec3 HAZARD_YELLOW{0.92f, 0.66f, 0.08f};
constexpr glm::vec3 HAZARD_BLACK{0.05f, 0.05f, 0.06f};
constexpr float GRAIN = 0.22f;

// The pixels must hold size x size x 4 bytes, row by row: 65536 for the stripes and 16384 for the
// puff. The check stops a mismatch before the optional is dereferenced.
eng::Image square_image(std::uint32_t size, std::vector<std::uint8_t> pixels) {
  std::optional<eng::Image> image =
      eng::Image::from_pixels(size, size, eng::ImageFormat::Rgba8Srgb, std::move(pixels));
  CHECK(image.has_value(), "a dressing image has one RGBA8 pixel per texel");
  return std::move(*image);
}

// Clamped to a byte and truncated.
std::uint8_t to_byte(float v) { return std::uint8_t(std::clamp(v * 255.0f, 0.0f, 255.0f)); }

}  // namespace

eng::Image hazard_stripe_image() {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(std::size_t(HAZARD_SIZE) * HAZARD_SIZE * 4);
  for (std::uint32_t y = 0; y < HAZARD_SIZE; ++y) {
    for (std::uint32_t x = 0; x < HAZARD_SIZE; ++x) {
      // Bit 5 of x + y flips every 32 steps: sums 0 to 31 are yellow, 32 to 63 black, 64 yellow
      // again. The period of 64 divides the image size, so the stripes meet across the edges when
      // the texture repeats.
      const glm::vec3 c = ((x + y) & 32u) == 0 ? HAZARD_YELLOW : HAZARD_BLACK;
      // The grain is a fixed function of the texel, so each run gives the same image. k ranges
      // from 0 to 28 / 29 of GRAIN, about 0.21, and blends the colour toward a grey of 0.1,
      // darkening the yellow and slightly lifting the black.
      const float k = float(((7 * x) ^ (13 * y)) % 29) / 29.0f * GRAIN;
      for (int i = 0; i < 3; ++i) pixels.push_back(to_byte(c[i] * (1.0f - k) + 0.1f * k));
      pixels.push_back(255);
    }
  }
  eng::Image image = render::build_mip_chain(square_image(HAZARD_SIZE, std::move(pixels)));
  // The embedded textures' tiling sampler.
  image.sampler = {.wrap_u = eng::ImageWrap::Repeat,
                   .wrap_v = eng::ImageWrap::Repeat,
                   .wrap_w = eng::ImageWrap::ClampToEdge,
                   .anisotropy_clamp = 8};
  return image;
}

eng::Image puff_image() {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(std::size_t(PUFF_SIZE) * PUFF_SIZE * 4);
  for (std::uint32_t y = 0; y < PUFF_SIZE; ++y) {
    for (std::uint32_t x = 0; x < PUFF_SIZE; ++x) {
      // The half-texel offset samples texel centres, so u runs from -0.984 to 0.984 and the puff
      // is symmetric.
      const float u = (float(x) + 0.5f) / float(PUFF_SIZE) * 2.0f - 1.0f;
      const float v = (float(y) + 0.5f) / float(PUFF_SIZE) * 2.0f - 1.0f;
      // Corner texels lie about 1.39 from the centre, beyond the unit circle, and the clamp makes
      // them fully clear.
      const float f = std::clamp(1.0f - std::sqrt(u * u + v * v), 0.0f, 1.0f);
      // Colour stays white even where alpha is 0, so filtering cannot bleed a dark fringe into the
      // rim. The smoothstep flattens the fade at both ends: f = 0.25 gives 0.156, an alpha byte of
      // 39.
      pixels.insert(pixels.end(), {255, 255, 255, to_byte(f * f * (3.0f - 2.0f * f))});
    }
  }
  return square_image(PUFF_SIZE, std::move(pixels));
}

}  // namespace quillmere::map
