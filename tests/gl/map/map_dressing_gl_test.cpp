// The map dressing drawn over the arena world on a real GL context: the lift columns glow cyan,
// the base rings and the tall walls' bands glow in their side's team colour.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "eng/app/app.hpp"
#include "gl/gl_pixels.hpp"
#include "gl/render/arena_world_gl.hpp"
#include "map/map_dressing.hpp"

namespace quillmere::map {
namespace {

using gltest::brightness;
using gltest::Rgb;

// Seven times their colour in emission: bright, washed toward white but tinted toward their team.
bool orange_glow(Rgb c) { return brightness(c) > 450 && c.r > c.b + 50; }
bool teal_glow(Rgb c) { return brightness(c) > 450 && c.b > c.r + 15; }
// The column is faint glass with a strong blue-green emission.
bool cyan_glow(Rgb c) { return c.b > c.r + 40 && c.g > c.r + 20 && c.b > 150; }

class MapDressingGl : public gltest::ArenaWorldTest {
 protected:
  MapDressingGl() : ArenaWorldTest(320, 180) {}
  // After the world setup, as in the game's start-up.
  void add_systems(eng::App& app) override {
    app.add_systems(eng::Startup, {eng::system<build_map_dressing>()});
  }
};

TEST_F(MapDressingGl, GlowingPiecesShowInTheirColours) {
  struct Case {
    std::string name;
    glm::vec3 eye, point;
    std::function<bool(Rgb)> looks_right;
  };
  const Case cases[] = {
      // The pad at (-9, -15) and its column up to 5.2 m, seen from 5 m away at half height.
      {"lift column", {-9.0f, 2.6f, -10.0f}, {-9.0f, 2.6f, -15.0f}, cyan_glow},
      // The rings lie on the base blocks, 4.05 m from the pads' centres.
      {"west base ring", {-31.0f, 9.0f, 0.5f}, {-31.0f, 1.58f, 4.05f}, orange_glow},
      {"east base ring", {31.0f, 9.0f, 0.5f}, {31.0f, 1.58f, -4.05f}, teal_glow},
      // The lower bands (2.6 m above the foot) of the tall walls either side of the middle, on
      // their faces toward the centre, 0.2 m proud of the wall.
      {"west wall band", {-19.0f, 2.76f, 0.0f}, {-22.8f, 2.76f, 0.0f}, orange_glow},
      {"east wall band", {19.0f, 2.76f, 0.0f}, {22.8f, 2.76f, 0.0f}, teal_glow},
  };
  for (const Case& c : cases) {
    look(c.eye, c.point);
    const auto seen = pixel_of(c.point);
    ASSERT_TRUE(seen) << c.name;
    EXPECT_TRUE(c.looks_right(*seen))
        << c.name << ": " << seen->r << "," << seen->g << "," << seen->b;
  }
}

}  // namespace
}  // namespace quillmere::map
