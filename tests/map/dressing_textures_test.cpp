// The dressing's own images: the hazard stripes' pixels, chain and tiling sampler, and the
// puff's soft round alpha.
#include "map/dressing_textures.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace quillmere::map {
namespace {

std::array<std::uint8_t, 4> pixel(const eng::Image& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = 4 * (std::size_t(y) * image.width + x);
  return {image.data[at], image.data[at + 1], image.data[at + 2], image.data[at + 3]};
}

TEST(HazardStripes, YellowAndBlackDiagonalsWithGrainTilingWithTheirMipChain) {
  const eng::Image image = hazard_stripe_image();
  EXPECT_EQ(image.width, 128u);
  EXPECT_EQ(image.height, 128u);
  EXPECT_EQ(image.format, eng::ImageFormat::Rgba8Srgb);
  EXPECT_EQ(image.mip_levels, 8u);
  EXPECT_EQ(image.sampler.wrap_u, eng::ImageWrap::Repeat);
  EXPECT_EQ(image.sampler.wrap_v, eng::ImageWrap::Repeat);
  EXPECT_EQ(image.sampler.wrap_w, eng::ImageWrap::ClampToEdge);
  EXPECT_EQ(image.sampler.anisotropy_clamp, 8);
  struct Case {
    std::uint32_t x, y;
    std::array<std::uint8_t, 4> rgba;
  };
  const Case cases[] = {
      {0, 0, {234, 168, 20, 255}},  // stripe colour, no grain
      {1, 0, {223, 160, 20, 255}},  // grain 7/29 of 0.22 toward 0.1
      {32, 0, {14, 14, 16, 255}},   // (x + y) & 32: the dark colour, grain 21/29
      {16, 16, {14, 14, 16, 255}},  // the diagonal runs along x + y
      {127, 127, {14, 14, 16, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(pixel(image, c.x, c.y), c.rgba) << c.x << ", " << c.y;
}

TEST(PuffImage, ClearAtTheCornersAndNearlyOpaqueAtTheCentre) {
  const eng::Image image = puff_image();
  EXPECT_EQ(image.width, 64u);
  EXPECT_EQ(image.mip_levels, 1u);
  EXPECT_EQ(image.format, eng::ImageFormat::Rgba8Srgb);
  for (const auto& [x, y] : {std::pair{0u, 0u}, {63u, 0u}, {0u, 63u}, {63u, 63u}}) {
    EXPECT_EQ(pixel(image, x, y), (std::array<std::uint8_t, 4>{255, 255, 255, 0}));
  }
  EXPECT_EQ(pixel(image, 31, 31)[3], 254);
  EXPECT_EQ(pixel(image, 32, 32)[3], 254);
  EXPECT_EQ(pixel(image, 0, 31)[3], 0);  // the rim of the disc
}

}  // namespace
}  // namespace quillmere::map
