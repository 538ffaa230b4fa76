// Image format conversions: half floats, sRGB transfer, float images, upload
// validation, row flipping and screenshot formats by extension.
#include "eng/render/image_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "eng/render/color.hpp"
#include "eng/render/screenshot.hpp"

namespace {

// Runs the CPU-side pixel helpers on small literal inputs and compares the results with values
// worked out beforehand. The scalar tests cover half floats and the sRGB curve. The image tests
// build an image with from_pixels, image_from_rgba_f32 or by hand, then read it back through
// pixel_linear, validate_image and level_offset. In the mips namespace a level 0 goes through
// with_mip_chain and the smallest level is cut out of the byte array at its level_offset. The
// tests share no state, so they can run in any order.
TEST(HalfFloat, KnownValuesConvertBothWays) {
  struct Case {
    float value;
    std::uint16_t half;
  };
  const std::vector<Case> cases{
      {0.0f, 0x0000},
      {-0.0f, 0x8000},
      {1.0f, 0x3c00},
      {-2.0f, 0xc000},
      {0.5f, 0x3800},
      {65504.0f, 0x7bff},
      {6.1035156e-05f, 0x0400},  // smallest normal
      {5.9604645e-08f, 0x0001},  // smallest subnormal
      {std::numeric_limits<float>::infinity(), 0x7c00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(eng::float_to_half(c.value), c.half);
    // Exact equality holds because each listed value is representable as a half. Since -0.0f
    // compares equal to 0.0f, it is the bit pattern 0x8000 checked above that pins the sign of
    // zero.
    EXPECT_EQ(eng::half_to_float(c.half), c.value);
  }
}

TEST(HalfFloat, RoundsToNearestAndSaturatesToInfinity) {
  // Halves between 1 and 2 step by 1/1024, so 1 + 1/2048 lies midway between 0x3c00 and 0x3c01,
  // and the tie goes to the even code.
  EXPECT_EQ(eng::float_to_half(1.0f + 1.0f / 2048.0f), 0x3c00);  // halfway: to even
  // This one lies midway between 0x3c01 and 0x3c02. Truncation would give 0x3c01, so the pair of
  // ties tells rounding to even apart from always rounding down or up.
  EXPECT_EQ(eng::float_to_half(1.0f + 3.0f / 2048.0f), 0x3c02);  // halfway: to even (up)
  // The largest half is 65504 and the next step would be 65536. 65520 is the midpoint, and the tie
  // carries into the exponent, which gives infinity.
  EXPECT_EQ(eng::float_to_half(65520.0f), 0x7c00);               // rounds past the largest half
  // Half of the smallest subnormal is about 3e-8, so 1e-9 is nearer to zero than to 0x0001.
  EXPECT_EQ(eng::float_to_half(1e-9f), 0x0000);
  // NaN differs even from itself, so the round trip is tested with isnan instead of equality.
  EXPECT_TRUE(std::isnan(eng::half_to_float(eng::float_to_half(std::nanf("")))));
  // Between 2 and 4 a half steps by 1/512, so nearest rounding is off by at most 1/1024, inside
  // the 2e-3 tolerance.
  EXPECT_NEAR(eng::half_to_float(eng::float_to_half(3.14159f)), 3.14159f, 2e-3f);
}

TEST(Srgb, TransferFunctionsMatchReferencePointsAndRoundTrip) {
  EXPECT_NEAR(eng::srgb_to_linear(0.5f), 0.214041f, 1e-5f);
  EXPECT_NEAR(eng::srgb_to_linear(0.04f), 0.04f / 12.92f, 1e-7f);  // linear segment
  EXPECT_NEAR(eng::linear_to_srgb(0.214041f), 0.5f, 1e-5f);
  // Codes 0 to 10 fall on the linear segment and 11 upward on the power curve (10/255 is about
  // 0.039, 11/255 about 0.043), so the loop crosses the join between the two formulas.
  for (int i = 0; i <= 255; ++i) {
    const float c = float(i) / 255.0f;
    EXPECT_NEAR(eng::linear_to_srgb(eng::srgb_to_linear(c)), c, 1e-5f);
  }
  // Colour bytes are decoded to linear light, so 92/255 = 0.361 becomes 0.107, while the float
  // alpha must come through unchanged.
  const glm::vec4 orange = eng::srgb_u8(255, 92, 8, 0.5f);
  EXPECT_NEAR(orange.r, 1.0f, 1e-6f);
  EXPECT_NEAR(orange.g, 0.107023f, 1e-5f);
  EXPECT_EQ(orange.a, 0.5f);
}

TEST(ImageConversion, FloatPixelsBecomeHalfFloatImages) {
  // Two RGBA texels, with 1000 and -1 outside the 0 to 1 range on purpose: a conversion that
  // clamped would fail the reads below.
  const std::vector<float> pixels{0.25f, 1.5f, 1000.0f, 1.0f, 0.0f, -1.0f, 2.0f, 0.5f};
  const auto image = eng::image_from_rgba_f32(2, 1, 1, pixels);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->format, eng::ImageFormat::Rgba16Float);
  // 2 texels x 4 channels x 2 bytes per half.
  EXPECT_EQ(image->data.size(), 16u);
  EXPECT_EQ(eng::pixel_linear(*image, 0, 0), glm::vec4(0.25f, 1.5f, 1000.0f, 1.0f));
  EXPECT_EQ(eng::pixel_linear(*image, 1, 0), glm::vec4(0.0f, -1.0f, 2.0f, 0.5f));
  // A 2x2 image needs 16 floats and gets 8. The zero-width case that follows must be refused even
  // though its empty pixel list matches a size of zero.
  EXPECT_FALSE(eng::image_from_rgba_f32(2, 2, 1, pixels).has_value());
  EXPECT_FALSE(eng::image_from_rgba_f32(0, 1, 1, {}).has_value());
}

TEST(ImageConversion, Rgba8ReadsAsLinearBySrgbFlag) {
  const auto srgb = eng::Image::from_pixels(1, 1, eng::ImageFormat::Rgba8Srgb, {128, 255, 0, 255});
  const auto linear =
      eng::Image::from_pixels(1, 1, eng::ImageFormat::Rgba8Linear, {128, 255, 0, 255});
  ASSERT_TRUE(srgb && linear);
  // 128/255 = 0.502 lies on the power curve and decodes to 0.216, while the linear image returns
  // 0.502 as it stands.
  EXPECT_NEAR(eng::pixel_linear(*srgb, 0, 0).r, 0.2158605f, 1e-5f);
  EXPECT_NEAR(eng::pixel_linear(*linear, 0, 0).r, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(eng::pixel_linear(*srgb, 0, 0).a, 1.0f);  // alpha is never sRGB-encoded
}

TEST(ImageConversion, UploadValidationAndCubeView) {
  // Fills the fields directly instead of calling from_pixels, so that images breaking the size
  // rules can be handed to validate_image. The format stays at its default, which the table takes
  // as 4 bytes per texel.
  auto make = [](std::uint32_t w, std::uint32_t h, std::uint32_t layers, std::size_t bytes) {
    eng::Image image;
    image.width = w;
    image.height = h;
    image.layers = layers;
    image.data.resize(bytes);
    return image;
  };
  struct Case {
    const char* name;
    eng::Image image;
    std::optional<eng::ImageError> error;
    eng::ImageView view;
  };
  // The layer rows carry the right byte count, 4x2x6x4 = 192 and 4x4x2x4 = 128, so only the layer
  // rule can refuse them. Zero width has to report EmptySize although its 0 bytes would match.
  const std::vector<Case> cases{
      {"flat", make(4, 2, 1, 32), std::nullopt, eng::ImageView::Flat},
      {"cube", make(4, 4, 6, 384), std::nullopt, eng::ImageView::Cube},
      {"short data", make(4, 2, 1, 31), eng::ImageError::DataSizeMismatch, eng::ImageView::Flat},
      {"zero width", make(0, 2, 1, 0), eng::ImageError::EmptySize, eng::ImageView::Flat},
      {"six layers not square", make(4, 2, 6, 192), eng::ImageError::BadLayerCount,
       eng::ImageView::Flat},
      {"two layers", make(4, 4, 2, 128), eng::ImageError::BadLayerCount, eng::ImageView::Flat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(eng::validate_image(c.image), c.error);
    // The view is asked for refused images too: six layers count as a cube only when the faces are
    // square.
    EXPECT_EQ(eng::image_view(c.image), c.view);
  }
}

TEST(ImageMips, SuppliedChainsMustHaveTheirExactSizeAndLength) {
  struct Case {
    const char* name;
    std::uint32_t w, h, layers, levels;
    std::size_t bytes;
    bool accepted;
  };
  // Each level halves both sides, rounding down but not below 1. 8x4 therefore ends after four
  // levels with 32 + 8 + 2 + 1 = 43 texels, and a fifth is refused even when bytes for it are
  // supplied. For a cube, each level is counted six times.
  const Case cases[] = {
      {"8x4 full chain", 8, 4, 1, 4, (32 + 8 + 2 + 1) * 4, true},  // 8x4, 4x2, 2x1, 1x1
      {"8x4 two levels", 8, 4, 1, 2, (32 + 8) * 4, true},
      {"8x4 one too many", 8, 4, 1, 5, (32 + 8 + 2 + 1 + 1) * 4, false},
      {"cube 4x4 full", 4, 4, 6, 3, (16 + 4 + 1) * 6 * 4, true},
      {"chain one byte short", 8, 4, 1, 4, (32 + 8 + 2 + 1) * 4 - 1, false},
      {"no level", 8, 4, 1, 0, 0, false},
      {"1x1 single", 1, 1, 1, 1, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image =
        eng::Image::from_pixels(c.w, c.h, eng::ImageFormat::Rgba8Linear,
                                std::vector<std::uint8_t>(c.bytes), c.layers, c.levels);
    EXPECT_EQ(image.has_value(), c.accepted);
    if (image) {
      EXPECT_EQ(eng::validate_image(*image), std::nullopt);
    }
  }
  // The short side reaches 1 first and stays there while the long one keeps halving: 2x8, 1x4,
  // 1x2, 1x1.
  eng::Image tall = *eng::Image::from_pixels(2, 8, eng::ImageFormat::Rgba8Linear,
                                             std::vector<std::uint8_t>((16 + 4 + 2 + 1) * 4), 1, 4);
  EXPECT_EQ(tall.level_offset(0), 0u);
  // Level 2 starts after the 16 + 4 texels of levels 0 and 1, at 4 bytes each.
  EXPECT_EQ(tall.level_offset(2), std::size_t(20 * 4));
  tall.mip_levels = 5;  // edited past the chain's end
  EXPECT_EQ(eng::validate_image(tall), eng::ImageError::BadMipLevels);
}

TEST(ImageConversion, FlipRowsReversesRowOrder) {
  std::vector<std::uint8_t> rows{1, 1, 2, 2, 3, 3};  // three rows of one 2-byte pixel
  // The arguments after the buffer are width, row count and bytes per pixel. With an odd row count
  // the middle row stays where it is.
  eng::flip_rows(rows, 1, 3, 2);
  EXPECT_EQ(rows, (std::vector<std::uint8_t>{3, 3, 2, 2, 1, 1}));
  std::vector<std::uint8_t> empty;
  eng::flip_rows(empty, 4, 0, 4);  // no rows: nothing to do, no underflow
  EXPECT_TRUE(empty.empty());
}

TEST(Screenshot, FormatFollowsTheExtension) {
  struct Case {
    const char* path;
    std::optional<eng::ScreenshotFormat> format;
  };
  // The match ignores case and needs a real extension: a bare "png" has no dot and gives no
  // format.
  for (const Case& c : std::vector<Case>{{"shot.png", eng::ScreenshotFormat::Png},
                                         {"dir/Shot.PNG", eng::ScreenshotFormat::Png},
                                         {"a.jpg", eng::ScreenshotFormat::Jpeg},
                                         {"a.jpeg", eng::ScreenshotFormat::Jpeg},
                                         {"a.bmp", std::nullopt},
                                         {"png", std::nullopt},
                                         {"", std::nullopt}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(eng::screenshot_format(c.path), c.format);
  }
  const std::vector<std::uint8_t> pixel{1, 2, 3, 4};
  EXPECT_EQ(eng::save_screenshot("x.bmp", 1, 1, pixel), eng::ScreenshotError::UnsupportedExtension);
  // The path is fine here, but 2x1 needs 8 bytes and the buffer holds 4, which is reported as
  // EmptyImage.
  EXPECT_EQ(eng::save_screenshot("x.png", 2, 1, pixel), eng::ScreenshotError::EmptyImage);
  // Extension and pixel count both pass, so the failure can only come from writing into a
  // directory that does not exist.
  EXPECT_EQ(eng::save_screenshot("/nonexistent-dir/x.png", 1, 1, pixel),
            eng::ScreenshotError::WriteFailed);
}

}  // namespace

namespace mips {

// One row of the mip table. The bytes in level0 cover every layer, and levels counts level 0 as
// well, so the smallest level has index levels - 1.
struct MipCase {
  const char* name;
  eng::ImageFormat format;
  std::uint32_t width, height, layers;
  std::vector<std::uint8_t> level0;
  std::uint32_t levels;
  std::vector<std::uint8_t> last_level;  // every layer of the smallest level
};

TEST(WithMipChain, EachLevelIsTheMeanOfTheTexelsAbove) {
  // In the first row the red mean is 1/4 and rounds to 0, green is 41/4 and rounds to 10, and blue
  // is 510/4 = 127.5 and rounds up to 128. In the sRGB row alpha is averaged as plain numbers, so
  // 0 and 255 give 128 beside the colour code 188.
  const std::vector<MipCase> cases{
      {"linear rounds to nearest",
       eng::ImageFormat::Rgba8Linear,
       2,
       2,
       1,
       {0, 10, 255, 255, 1, 10, 255, 255, 0, 10, 0, 255, 0, 11, 0, 255},
       2,
       {0, 10, 128, 255}},
      // Black and white make 50 % of the light, code 188, not the code halfway (128).
      {"srgb averages light",
       eng::ImageFormat::Rgba8Srgb,
       2,
       1,
       1,
       {0, 0, 0, 0, 255, 255, 255, 255},
       2,
       {188, 188, 188, 128}},
      {"a side of one repeats its texel",
       eng::ImageFormat::Rgba8Linear,
       1,
       2,
       1,
       {0, 0, 0, 0, 100, 100, 100, 100},
       2,
       {50, 50, 50, 50}},
      {"layers of a cube",
       eng::ImageFormat::Rgba8Linear,
       2,
       2,
       6,
       [] {
         // Every layer gets its own value, 0 to 50, in all four texels, so an average that mixed
         // layers would show up in the result.
         std::vector<std::uint8_t> v;
         for (std::uint8_t layer = 0; layer < 6; ++layer)
           v.insert(v.end(), 16, std::uint8_t(layer * 10));
         return v;
       }(),
       2,
       {0,  0,  0,  0,  10, 10, 10, 10, 20, 20, 20, 20,
        30, 30, 30, 30, 40, 40, 40, 40, 50, 50, 50, 50}},
  };
  for (const MipCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = eng::Image::from_pixels(c.width, c.height, c.format, c.level0, c.layers);
    ASSERT_TRUE(image.has_value());
    const eng::Image chained = eng::with_mip_chain(*image);
    EXPECT_EQ(chained.mip_levels, c.levels);
    EXPECT_FALSE(eng::validate_image(chained).has_value());
    // The smallest level is stored last with all its layers together, so everything from its
    // offset to the end belongs to it: 24 bytes for the cube.
    const std::size_t last = chained.level_offset(c.levels - 1);
    EXPECT_EQ(
        std::vector<std::uint8_t>(chained.data.begin() + std::ptrdiff_t(last), chained.data.end()),
        c.last_level);
  }
}

TEST(WithMipChain, HalfFloatLevelsAverageInFloat) {
  // Both rows hold (0, 1, 2, 1) and (4, 1, 8, 1), so the single texel below them is their mean,
  // (2, 1, 5, 1).
  const std::vector<float> pixels{0.0f, 1.0f, 2.0f, 1.0f, 4.0f, 1.0f, 8.0f, 1.0f,
                                  0.0f, 1.0f, 2.0f, 1.0f, 4.0f, 1.0f, 8.0f, 1.0f};
  auto image = eng::image_from_rgba_f32(2, 2, 1, pixels);
  ASSERT_TRUE(image.has_value());
  const eng::Image chained = eng::with_mip_chain(*image);
  ASSERT_EQ(chained.mip_levels, 2u);
  std::vector<float> last;
  // Level 1 is one texel of four halves, so the loop takes four steps of 2 bytes.
  for (std::size_t i = chained.level_offset(1); i < chained.data.size(); i += 2) {
    std::uint16_t half = 0;
    // The image holds raw bytes. Copying them out avoids reading a 16-bit value through a byte
    // pointer, which would break aliasing rules.
    std::memcpy(&half, &chained.data[i], 2);
    last.push_back(eng::half_to_float(half));
  }
  EXPECT_EQ(last, (std::vector<float>{2.0f, 1.0f, 5.0f, 1.0f}));
}

}  // namespace mips
