// The sky: the sun's direction, the radiance rules at the horizon, above it and below it, the
// half floats stored by truncation, and the cube image's layout.
#include "render/sky.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "eng/render/color.hpp"
#include "eng/render/image_data.hpp"

namespace quillmere::render {
namespace {

// Compares channel by channel with an absolute tolerance. The EXPECT macros don't stop the test,
// so one failure report can show all three channels, each labelled with `what`.
void expect_near(glm::vec3 a, glm::vec3 b, float tolerance, const std::string& what) {
  EXPECT_NEAR(a.r, b.r, tolerance) << what;
  EXPECT_NEAR(a.g, b.g, tolerance) << what;
  EXPECT_NEAR(a.b, b.b, tolerance) << what;
}

TEST(Sun, StandsHighInTheSouthEastOfTheArena) {
  const glm::vec3 s = sun_direction();
  EXPECT_NEAR(glm::length(s), 1.0f, 1e-5f);
  // Pitch 0.62 rad above the horizon, turned 0.85 rad from +z toward +x.
  EXPECT_NEAR(s.y, std::sin(0.62f), 1e-5f);
  // The pitch leaves a horizontal length of cos(0.62), about 0.814, which the turn splits into x
  // (about 0.611) and z (about 0.537). The squares of x, y and z therefore sum to 1.
  EXPECT_NEAR(s.x, std::sin(0.85f) * std::cos(0.62f), 1e-5f);
  EXPECT_NEAR(s.z, std::cos(0.85f) * std::cos(0.62f), 1e-5f);
}

TEST(SkyColor, TheHorizonIsThePureGradientPlusTheSunTerms) {
  const glm::vec3 sun = sun_direction();
  // Away from the sun: no sun terms, no clouds.
  const glm::vec3 away = glm::normalize(glm::vec3(-sun.x, 0.0f, -sun.z));
  // The cosine to the sun is about -0.814 here. The glow's power is even, so a negative cosine
  // that wasn't clamped would add about 0.55 * 0.193 = 0.106 to red, far outside the tolerance.
  expect_near(sky_color(away, sun), {1.05f, 0.56f, 0.32f}, 1e-6f, "away from the sun");
  // Under the sun: the wide glow of 0.55 k^8 and the disc of 40 k^1500.
  const glm::vec3 under = glm::normalize(glm::vec3(sun.x, 0.0f, sun.z));
  const float k = glm::dot(under, sun);
  // With k about 0.814 the glow adds roughly 0.106 to red, while k^1500 underflows to zero. This
  // case therefore pins the glow, and the disc is exercised by looking straight at the sun.
  const glm::vec3 glow = 0.55f * std::pow(k, 8.0f) * glm::vec3(1.0f, 0.55f, 0.25f) +
                         40.0f * std::pow(k, 1500.0f) * glm::vec3(1.0f, 0.8f, 0.55f);
  expect_near(sky_color(under, sun), glm::vec3(1.05f, 0.56f, 0.32f) + glow, 1e-5f, "under the sun");
}

TEST(SkyColor, BrighterTowardTheSunAndDarkBelowTheHorizon) {
  const glm::vec3 sun = sun_direction();
  const auto luminance = [](glm::vec3 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
  // At k = 1 the disc alone has a luminance of about 33, so the threshold of 10 still holds when
  // cloud hides up to two thirds of it.
  EXPECT_GT(luminance(sky_color(sun, sun)), 10.0f);  // the disc, even through cloud
  const glm::vec3 near_sun = glm::normalize(sun + glm::vec3(0.0f, 0.0f, 0.1f));
  // Mirroring x and z but keeping y leaves the elevation unchanged, so the vertical gradient can't
  // account for the difference.
  const glm::vec3 opposite = glm::normalize(glm::vec3(-sun.x, sun.y, -sun.z));
  EXPECT_GT(luminance(sky_color(near_sun, sun)), luminance(sky_color(opposite, sun)));
  expect_near(sky_color({0.0f, -1.0f, 0.0f}, sun), {0.10f, 0.09f, 0.10f}, 1e-6f, "straight down");
}

TEST(SkyColor, CloudsStayWithinTheirColoursAndLatticeValuesWithinZeroToOne) {
  const glm::vec3 sun = sun_direction();
  // The directions spiral almost twelve times round the sky, rising from about 3 to 40 degrees.
  // The bound of 2 on red relies on no sample meeting the bare disc, whose red peaks at 40, so
  // take care when changing the step or the range.
  for (int i = 0; i < 200; ++i) {
    const float a = float(i) * 0.37f;
    const glm::vec3 d =
        glm::normalize(glm::vec3(std::cos(a), 0.05f + 0.004f * float(i), std::sin(a)));
    const glm::vec3 c = sky_color(d, sun);
    EXPECT_TRUE(std::isfinite(c.r) && c.r >= 0.0f && c.r < 2.0f) << i;
  }
  // Cloud lattice cells lie on both sides of zero, so the hash has to accept negative and extreme
  // coordinates and still land in the closed range.
  for (const auto& [i, j] : {std::pair{0, 0}, std::pair{-1, 7}, std::pair{INT32_MAX, INT32_MIN}}) {
    const float h = lattice_hash(i, j);
    EXPECT_GE(h, 0.0f);
    EXPECT_LE(h, 1.0f);
  }
  EXPECT_EQ(lattice_hash(0, 0), 0.0f);  // m = 0 hashes to 0
}

TEST(HalfByTruncation, DropsMantissaBitsAndFlushesTheEnds) {
  struct Case {
    std::string name;
    float value;
    std::uint16_t bits;
  };
  // Worked example: 1.05 is 1 + 51.2/1024, so the mantissa keeps 51, or 0x33. The neighbours of 1
  // + 2^-10 and 65536 tell truncation from rounding, which would carry them up to the next value.
  // Results too small for a normal half become signed zero, not subnormals.
  const Case cases[] = {
      {"one", 1.0f, 0x3C00},
      {"minus two", -2.0f, 0xC000},
      {"just below 1 + 2^-10 truncates to one", std::nextafter(1.0f + 0x1p-10f, 0.0f), 0x3C00},
      {"1.05 rounds down", 1.05f, 0x3C33},
      {"smallest normal", 0x1p-14f, 0x0400},
      {"just below the smallest normal", std::nextafter(0x1p-14f, 0.0f), 0x0000},
      {"negative tiny keeps its sign", -1e-6f, 0x8000},
      {"largest finite", 65504.0f, 0x7BFF},
      {"just below 65536 truncates to the largest finite", 65535.99f, 0x7BFF},
      {"65536", 65536.0f, 0x7C00},
      {"minus infinity", -std::numeric_limits<float>::infinity(), 0xFC00},
  };
  for (const Case& c : cases) EXPECT_EQ(half_by_truncation(c.value), c.bits) << c.name;
  const std::uint16_t nan = half_by_truncation(std::numeric_limits<float>::quiet_NaN());
  // Only the class is checked, not the payload: all exponent bits set and a mantissa that isn't
  // zero, since a zero mantissa would read as infinity.
  EXPECT_EQ(nan & 0x7C00, 0x7C00);
  EXPECT_NE(nan & 0x03FF, 0);
}

TEST(SkyCube, FacesInCubeOrderWithTheirTexelDirections) {
  const glm::vec3 first_up = sky_texel_direction(2, 0, 0);
  // Directions go through texel centres and aren't normalized: column 0 of 256 maps to 0.5/128 -
  // 1, about -0.996, while the face's own axis stays at exactly 1 or -1.
  const float edge = 0.5f / 128.0f - 1.0f;
  EXPECT_FLOAT_EQ(first_up.x, edge);
  EXPECT_FLOAT_EQ(first_up.y, 1.0f);
  EXPECT_FLOAT_EQ(first_up.z, edge);
  // Texel 128 is the first past the middle, so both offsets are half a step; on this face they run
  // toward -y and -z.
  EXPECT_EQ(sky_texel_direction(0, 128, 128), glm::vec3(1.0f, -0.5f / 128.0f, -0.5f / 128.0f));
  EXPECT_EQ(sky_texel_direction(5, 0, 255).z, -1.0f);

  const eng::Image sky = sky_cubemap();
  EXPECT_EQ(sky.width, SKY_FACE_SIZE);
  EXPECT_EQ(sky.layers, 6u);
  EXPECT_EQ(sky.format, eng::ImageFormat::Rgba16Float);
  EXPECT_EQ(eng::image_view(sky), eng::ImageView::Cube);
  EXPECT_FALSE(sky.keep_cpu_copy);
  EXPECT_EQ(sky.sampler.wrap_u, eng::ImageWrap::ClampToEdge);
  // The texel stores its direction's colour, truncated, with alpha 1.
  const glm::vec3 d = glm::normalize(sky_texel_direction(4, 17, 200));
  const glm::vec3 c = sky_color(d, sun_direction());
  std::uint16_t texel[4];
  // Faces follow one another, then rows, then columns, at 8 bytes for four half floats. With 256
  // texels to a side, face 4, row 200, column 17 starts at (1224 * 256 + 17) * 8 = 2506888.
  const std::size_t at = ((4 * std::size_t(SKY_FACE_SIZE) + 200) * SKY_FACE_SIZE + 17) * 8;
  std::memcpy(texel, sky.data.data() + at, sizeof texel);
  EXPECT_EQ(texel[0], half_by_truncation(c.r));
  EXPECT_EQ(texel[1], half_by_truncation(c.g));
  EXPECT_EQ(texel[2], half_by_truncation(c.b));
  EXPECT_EQ(texel[3], 0x3C00);
}

}  // namespace
}  // namespace quillmere::render
