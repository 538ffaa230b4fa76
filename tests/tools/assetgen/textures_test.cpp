// Decodes the team skins and the embedded arena textures: sizes, team colours, seams, normals.
#include "assetgen/textures.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>

#include "assetgen/champion.hpp"

namespace {

namespace ag = quillmere::assetgen;

// Decodes generated images back to RGB bytes and checks them by statistics, since exact pixel
// values would not survive JPEG. decode always delivers three channels but remembers how many the
// file had. The skin test compares atlas regions across the two teams, and the arena texture tests
// look at tiling, brightness and normals. Wherever a test depends on the image size, it asserts
// that size before reading pixels through Decoded::at, which has no range check.
struct Decoded {
  int width = 0;
  int height = 0;
  int channels_in_file = 0;
  std::vector<std::uint8_t> rgb;

  // Pixels are stored row by row with three bytes each, so x = 2, y = 1 in an image 4 wide starts
  // at byte 18.
  int at(int x, int y, int c) const {
    return rgb[static_cast<std::size_t>((y * width + x) * 3 + c)];
  }
};

Decoded decode(const std::vector<std::uint8_t>& bytes) {
  Decoded d;
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                &d.width, &d.height, &d.channels_in_file, 3);
  // On failure rgb stays empty, so no pixel may be read. On success the pixels are copied out
  // before stb's own buffer is freed.
  if (pixels != nullptr) {
    d.rgb.assign(pixels, pixels + static_cast<std::size_t>(d.width * d.height * 3));
    stbi_image_free(pixels);
  }
  return d;
}

// Mean absolute difference between two columns (or rows) of the image.
double line_difference(const Decoded& d, int a, int b, bool columns) {
  double sum = 0.0;
  const int n = columns ? d.height : d.width;
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) {
      sum += columns ? std::abs(d.at(a, i, c) - d.at(b, i, c))
                     : std::abs(d.at(i, a, c) - d.at(i, b, c));
    }
  }
  // Three channels for each of n pixels, so the result is in byte steps from 0 to 255.
  return sum / (3.0 * n);
}

// The wrap-around seam must look like any other pair of neighbouring lines.
void expect_seamless(const Decoded& d, const char* name) {
  // Columns test the left and right edges, rows the top and bottom.
  for (const bool columns : {true, false}) {
    const int n = columns ? d.width : d.height;
    double typical = 0.0;
    for (int i = 1; i < n; ++i) {
      typical += line_difference(d, i - 1, i, columns);
    }
    typical /= n - 1;
    // With a typical difference of 3 the seam may reach 7. The extra 1 keeps an almost flat image,
    // whose typical difference is near 0, from failing on rounding.
    EXPECT_LE(line_difference(d, n - 1, 0, columns), 2.0 * typical + 1.0)
        << name << (columns ? " left/right" : " top/bottom");
  }
}

TEST(TeamSkins, DecodeWithTheTeamColourInTeamRegionsAndSameElsewhere) {
  std::array<Decoded, 2> skins;
  for (std::size_t team = 0; team < 2; ++team) {
    // The skin goes through JPEG before it is checked, so the tolerances below have to allow for
    // lossy coding.
    skins[team] = decode(ag::encode_jpg(ag::champion_skin(team), 95));
    ASSERT_EQ(skins[team].width, ag::SKIN_SIZE);
    ASSERT_EQ(skins[team].height, ag::SKIN_SIZE);
  }
  const ag::Rgb expected[2] = {{255, 92, 8}, {0, 196, 212}};
  for (const ag::AtlasRect& rect : ag::ATLAS) {
    // The inset trims every side, so colour that JPEG smears over from a neighbouring region is
    // not sampled. With an inset of 0.1, a region starting at 0.5 and 0.25 wide would be read from
    // 0.525 to 0.725 of the skin.
    const int x0 =
        static_cast<int>((rect.origin.x + rect.size.x * ag::ATLAS_INSET) * ag::SKIN_SIZE);
    const int x1 =
        static_cast<int>((rect.origin.x + rect.size.x * (1.0F - ag::ATLAS_INSET)) * ag::SKIN_SIZE);
    const int y0 =
        static_cast<int>((rect.origin.y + rect.size.y * ag::ATLAS_INSET) * ag::SKIN_SIZE);
    const int y1 =
        static_cast<int>((rect.origin.y + rect.size.y * (1.0F - ag::ATLAS_INSET)) * ag::SKIN_SIZE);
    // The loop condition includes rect.team, so regions without team colour skip the body
    // altogether.
    for (std::size_t team = 0; team < 2 && rect.team; ++team) {
      for (int c = 0; c < 3; ++c) {
        std::vector<int> values;
        for (int y = y0; y < y1; ++y) {
          for (int x = x0; x < x1; ++x) {
            values.push_back(skins[team].at(x, y, c));
          }
        }
        // Takes the median of each channel, which ignores painted details as long as they cover
        // less than half of the region. A mean would be pulled towards them.
        std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2),
                         values.end());
        const int want = c == 0 ? expected[team].r : c == 1 ? expected[team].g : expected[team].b;
        EXPECT_NEAR(values[values.size() / 2], want, 3)
            << "team " << team << " region " << static_cast<int>(rect.region);
      }
    }
    // Regions without team colour must match pixel by pixel. The allowance of 2 leaves room for
    // JPEG loss that differs between the two files.
    if (!rect.team) {
      int worst = 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          for (int c = 0; c < 3; ++c) {
            worst = std::max(worst, std::abs(skins[0].at(x, y, c) - skins[1].at(x, y, c)));
          }
        }
      }
      EXPECT_LE(worst, 2) << "region " << static_cast<int>(rect.region);
    }
  }
}

TEST(EmbeddedTextures, FourSeamlessImagesOfTheRightKindAndSize) {
  const auto textures = ag::build_embedded_textures();
  ASSERT_EQ(textures.size(), 4U);
  // The order matters: textures are matched to names by position, and the odd positions are the
  // PNG files.
  const char* names[] = {"floor_tiles_jpg", "floor_normal_png", "wall_panels_jpg",
                         "wall_normal_png"};
  for (std::size_t i = 0; i < textures.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(textures[i].symbol, names[i]);
    const bool png = i % 2 == 1;
    const auto& bytes = textures[i].bytes;
    // Must be fatal, because the signature bytes are read straight after it.
    ASSERT_GT(bytes.size(), 8U);
    if (png) {
      EXPECT_EQ(bytes[1], 'P');  // PNG signature
    } else {
      EXPECT_EQ(bytes[0], 0xFF);  // JPEG start of image
      EXPECT_EQ(bytes[1], 0xD8);
    }
    const Decoded d = decode(bytes);
    ASSERT_EQ(d.width, 1024);
    ASSERT_EQ(d.height, 1024);
    // Refers to the file itself, so an alpha or greyscale image fails here although decode would
    // still return RGB.
    EXPECT_EQ(d.channels_in_file, 3);
    expect_seamless(d, names[i]);
  }
}

TEST(EmbeddedTextures, AlbedoIsLightAndNeutral) {
  for (const ag::Image& image : {ag::floor_tiles(), ag::wall_panels()}) {
    // PNG is lossless, so the averages below belong to the generated image and not to a codec.
    const Decoded d = decode(ag::encode_png(image));
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < d.height; ++y) {
      for (int x = 0; x < d.width; ++x) {
        for (int c = 0; c < 3; ++c) {
          sum[c] += d.at(x, y, c);
        }
      }
    }
    const double n = static_cast<double>(d.width) * d.height;
    for (int c = 0; c < 3; ++c) {
      EXPECT_GT(sum[c] / n, 170.0);
      // Red and blue are held to within 6 of green, which keeps the average close to grey. For
      // green itself the check is trivially true.
      EXPECT_NEAR(sum[c] / n, sum[1] / n, 6.0);
    }
  }
}

TEST(EmbeddedTextures, NormalMapsDecodeToUnitVectorsFacingOut) {
  for (const ag::Image& image : {ag::floor_normal(), ag::wall_normal()}) {
    const Decoded d = decode(ag::encode_png(image));
    double flat = 0.0;
    for (int y = 0; y < d.height; ++y) {
      for (int x = 0; x < d.width; ++x) {
        // Maps a byte from 0..255 to -1..1: 255 becomes 1 and 128 becomes about 0.004, so zero has
        // no exact byte.
        const glm::vec3 n(d.at(x, y, 0) / 255.0F * 2.0F - 1.0F,
                          d.at(x, y, 1) / 255.0F * 2.0F - 1.0F,
                          d.at(x, y, 2) / 255.0F * 2.0F - 1.0F);
        // The tolerance covers rounding each component to 8 bits.
        ASSERT_NEAR(glm::length(n), 1.0F, 0.02F) << x << ", " << y;
        ASSERT_GT(n.z, 0.0F);
        flat += n.z;
      }
    }
    // Mostly flat with grooves: not a blank map, not a bumpy mess.
    const double mean_z = flat / (static_cast<double>(d.width) * d.height);
    // A completely flat map would average 1. A mean of 0.9 matches a tilt of about 26 degrees
    // everywhere, far more than grooves in a flat surface cause.
    EXPECT_GT(mean_z, 0.9);
    EXPECT_LT(mean_z, 0.9999);
  }
}

TEST(EmbeddedTextures, SourceDefinesEveryAccessor) {
  const std::string source = ag::embedded_textures_source(ag::build_embedded_textures());
  for (const char* name :
       {"floor_tiles_jpg()", "floor_normal_png()", "wall_panels_jpg()", "wall_normal_png()"}) {
    // Searches the generated text for each full signature without compiling it, so a changed
    // return type or spacing fails as well as a missing name.
    EXPECT_NE(source.find(std::string("std::span<const std::uint8_t> ") + name), std::string::npos)
        << name;
  }
  EXPECT_NE(source.find("#include \"assetgen/embedded_textures.hpp\""), std::string::npos);
}

}  // namespace
