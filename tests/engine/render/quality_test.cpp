// The render quality knobs read from the environment text.
#include "eng/render/quality.hpp"

#include <gtest/gtest.h>

namespace {

struct QualityCase {
  const char* text;
  std::uint32_t shadow_map_size;
  bool ssao;
  bool smaa;
  std::size_t rejected;
};

TEST(RenderQuality, ItemsApplyInOrderAndUnknownOnesAreRejected) {
  const QualityCase cases[] = {
      {"", 2048, true, true, 0},
      {"low", 512, false, false, 0},
      {"low, ssao=on", 512, true, false, 0},
      {"shadow_map=1024,smaa=off", 1024, true, false, 0},
      {"shadow_map=1000", 512, true, true, 0},  // rounded down to a power of two
      {"shadow_map=16", 256, true, true, 0},    // clamped
      {"shadow_map=99999999", 8192, true, true, 0},
      {"shadow_map=-4,ssao=maybe,fast", 2048, true, true, 3},
      {"shadow_map=12x", 2048, true, true, 1},
      {" ssao = 0 ,, smaa=false ", 2048, false, false, 0},
  };
  for (const QualityCase& c : cases) {
    SCOPED_TRACE(c.text);
    const eng::ParsedRenderQuality parsed = eng::parse_render_quality(c.text);
    EXPECT_EQ(parsed.quality.shadow_map_size, c.shadow_map_size);
    EXPECT_EQ(parsed.quality.ssao, c.ssao);
    EXPECT_EQ(parsed.quality.smaa, c.smaa);
    EXPECT_EQ(parsed.rejected.size(), c.rejected);
  }
}

}  // namespace
