// The real program's assembly in a window with the big map open: the map's picture is drawn in
// the middle of the screen in its grey shades, and teal paint splatted on the floor shows on it
// after the next refresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <glm/glm.hpp>

#include "eng/app/state.hpp"
#include "gl/app/practice_app.hpp"
#include "shared/app_state.hpp"
#include "shared/event_bus.hpp"

namespace quillmere {
namespace {

using Rgb = glm::ivec3;

class PracticeMinimap : public gltest::PracticeAppTest {
 protected:
  PracticeMinimap() : PracticeAppTest("minimap") {}

  struct Counts {
    std::size_t teal = 0, grey = 0, white = 0;
  };
  // Inside the big map's border: 792 x 528, centred across the 1280 x 720 window, 120 px down.
  static Counts count_in_map(const eng::Image& image) {
    Counts c;
    for (std::uint32_t y = 128; y < 640; ++y) {
      for (std::uint32_t x = 252; x < 1028; ++x) {
        const std::size_t i = 4 * (std::size_t{y} * image.width + x);
        const Rgb p{image.data[i], image.data[i + 1], image.data[i + 2]};
        if (p.g > p.r + 100 && p.b > p.r + 100) ++c.teal;
        if (p.r >= 16 && p.r <= 180 && std::abs(p.g - p.r) <= 4 && p.b - p.r >= 4 &&
            p.b - p.r <= 12) {
          ++c.grey;
        }
        if (p.r > 250 && p.g > 250 && p.b > 250) ++c.white;
      }
    }
    return c;
  }
};

TEST_F(PracticeMinimap, TheBigMapShowsTheArenaAndThePaintOnIt) {
  eng::App app = start({"--practice", "--map-open", "--duration", "60"});
  eng::World& world = app.world();
  ASSERT_EQ(world.resource<eng::State<AppState>>()->current, AppState::Match);
  const eng::Image before_image = shot(app, dir_ / "before.png");
  ASSERT_EQ(before_image.width, 1280u);
  const Counts before = count_in_map(before_image);
  // The picture (its blue-tinted greys), not the white it starts as or the world behind it.
  EXPECT_GT(before.grey, 300000u);
  EXPECT_LT(before.white, 20000u);

  auto& bus = *world.resource_mut<net::EventBus>();
  paint::PaintSplat s;
  s.x = 1800;
  s.z = 600;
  s.radius = 300;
  s.team = 1;
  s.stamp = 1u << 20;
  bus.local.push_back(s);
  for (int i = 0; i < 20; ++i) app.update();  // past one quarter-second refresh
  const Counts after = count_in_map(shot(app, dir_ / "after.png"));
  EXPECT_GT(after.teal, before.teal + 200) << before.teal << " -> " << after.teal;
}

}  // namespace
}  // namespace quillmere
