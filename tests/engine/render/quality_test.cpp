// The render quality knobs read from the environment text.
#include "eng/render/quality.hpp"

#include <gtest/gtest.h>

namespace {

// Feeds option strings to parse_render_quality and compares the resulting settings and the number
// of rejected items. The text is a comma-separated list applied from left to right over the full
// defaults: a preset word sets a whole group, and key=value changes one setting, so a later item
// overrides an earlier one. A rejected item is counted and leaves the settings as they were. The
// last test starts from a GL renderer name instead and checks which preset it leads to.
struct QualityCase {
  const char* text;
  std::uint32_t shadow_map_size;
  bool ssao;
  bool smaa;
  bool bloom;
  std::size_t rejected;
};

TEST(RenderQuality, ItemsApplyInOrderAndUnknownOnesAreRejected) {
  // A number out of range is adjusted without being counted as rejected, but text that is not a
  // plain number, such as 12x or -4, rejects the item and keeps 2048. In the row with bloom=maybe
  // the earlier bloom=off stays in force. Spaces around names and values are ignored, and the
  // empty item between two commas is neither applied nor rejected.
  const QualityCase cases[] = {
      {"", 2048, true, true, true, 0},
      {"low", 1024, false, false, false, 0},
      {"low, ssao=on", 1024, true, false, false, 0},
      {"low,full", 2048, true, true, true, 0},
      {"full,shadow_map=512", 512, true, true, true, 0},
      {"shadow_map=1024,smaa=off", 1024, true, false, true, 0},
      {"shadow_map=1000", 512, true, true, true, 0},  // rounded down to a power of two
      {"shadow_map=16", 256, true, true, true, 0},    // clamped
      {"shadow_map=99999999", 8192, true, true, true, 0},
      {"shadow_map=-4,ssao=maybe,fast", 2048, true, true, true, 3},
      {"shadow_map=12x", 2048, true, true, true, 1},
      {"low,bloom=on", 1024, false, false, true, 0},
      {"bloom=off,bloom=maybe", 2048, true, true, false, 1},
      {" ssao = 0 ,, smaa=false ", 2048, false, false, true, 0},
  };
  for (const QualityCase& c : cases) {
    SCOPED_TRACE(c.text);
    const eng::ParsedRenderQuality parsed = eng::parse_render_quality(c.text);
    EXPECT_EQ(parsed.quality.shadow_map_size, c.shadow_map_size);
    EXPECT_EQ(parsed.quality.ssao, c.ssao);
    EXPECT_EQ(parsed.quality.smaa, c.smaa);
    EXPECT_EQ(parsed.quality.bloom, c.bloom);
    EXPECT_EQ(parsed.rejected.size(), c.rejected);
  }
}

TEST(RenderQuality, ShadowDistanceTakesMetresFromZeroUp) {
  struct Case {
    const char* text;
    float metres;
    std::size_t rejected;
  };
  // Unlike a small map size, a negative distance is rejected instead of clamped. NaN needs its own
  // attention because every ordered comparison with it is false, so a test for "below zero" alone
  // would let it through. The zero after low lifts the cap which that preset sets.
  const Case cases[] = {
      {"shadow_distance=40", 40.0f, 0},   {"shadow_distance=12.5", 12.5f, 0},
      {"low,shadow_distance=0", 0.0f, 0},  // no cap
      {"shadow_distance=-1", 0.0f, 1},    {"shadow_distance=far", 0.0f, 1},
      {"shadow_distance=nan", 0.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const eng::ParsedRenderQuality parsed = eng::parse_render_quality(c.text);
    EXPECT_EQ(parsed.quality.shadow_distance, c.metres);
    EXPECT_EQ(parsed.rejected.size(), c.rejected);
  }
}

TEST(RenderQuality, TheLowPresetTurnsDownEveryCostAndFullIsTheDefault) {
  const eng::RenderQuality low = eng::parse_render_quality("low").quality;
  EXPECT_FALSE(low.msaa);
  EXPECT_FALSE(low.detailed_shading);
  EXPECT_TRUE(low.front_to_back);
  // Several low values are checked as bounds, so the preset can be tuned without touching this
  // test. The full values are compared exactly.
  EXPECT_LE(low.shadow_cascades, 2u);
  EXPECT_FALSE(low.bloom);
  EXPECT_GT(low.bloom_mip_limit, 0u);
  EXPECT_FALSE(low.bloom_soft_composite);
  EXPECT_LT(low.render_scale, 1.0f);
  EXPECT_FALSE(low.gpu_mipmaps);
  EXPECT_GT(low.shadow_distance, 0.0f);
  EXPECT_TRUE(low.shadow_cache);
  EXPECT_FALSE(eng::parse_render_quality("low,shadow_cache=off").quality.shadow_cache);
  // Parsing full after low shows that the full preset writes every setting checked here back,
  // including those low switched on, such as front_to_back and shadow_cache.
  const eng::RenderQuality full = eng::parse_render_quality("low,full").quality;
  EXPECT_TRUE(full.msaa && full.detailed_shading && full.bloom_soft_composite && full.gpu_mipmaps);
  EXPECT_TRUE(full.bloom);
  EXPECT_EQ(full.shadow_distance, 0.0f);
  EXPECT_FALSE(full.front_to_back);
  EXPECT_EQ(full.shadow_cascades, 4u);
  EXPECT_EQ(full.bloom_mip_limit, 0u);
  EXPECT_EQ(full.render_scale, 1.0f);
  EXPECT_FALSE(full.shadow_cache);
}

TEST(RenderQuality, SoftwareRasterizersGetTheLowPreset) {
  struct Case {
    const char* renderer;
    bool software;
  };
  // The Radeon name contains LLVM as well, so matching on that word alone would put a hardware
  // driver on the low preset. Matching ignores case, and an empty name counts as hardware.
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer (swrast)", true},
      {"LLVMPIPE", true},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renderer);
    EXPECT_EQ(eng::names_software_rasterizer(c.renderer), c.software);
    // A render scale below 1 serves as the mark of the low preset, since full keeps it at exactly
    // 1.
    EXPECT_EQ(eng::render_quality_for(c.renderer).render_scale < 1.0f, c.software);
  }
}

}  // namespace
