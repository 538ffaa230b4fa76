// The real program's assembly in a window: a practice Outposts match draws a ring around each of
// its three zones and the mode's score line at the top of the screen, in the game's own
// screenshot. Each is found as what changes when it alone is taken out of the next frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "eng/app/state.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/camera.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/ui/text.hpp"
#include "gl/app/practice_app.hpp"
#include "gl/gl_pixels.hpp"
#include "modes/mode_state.hpp"
#include "render/objective_visuals.hpp"
#include "shared/app_state.hpp"
#include "shared/launch_options.hpp"
#include "shared/main_camera.hpp"
#include "ui/mode_hud.hpp"

namespace quillmere {
namespace {

using Rgb = glm::ivec3;

Rgb pixel(const eng::Image& image, int x, int y) { return gltest::image_pixel(image, x, y); }
int brightness(Rgb c) { return c.r + c.g + c.b; }

// A pixel of `with` that is near white and clearly brighter than the same pixel of `without`.
bool brightened(const eng::Image& with, const eng::Image& without, int x, int y) {
  const Rgb a = pixel(with, x, y);
  const Rgb b = pixel(without, x, y);
  return brightness(a) > brightness(b) + 60 && std::min({a.r, a.g, a.b}) > 170;
}

struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels, end excluded
};

class PracticeOutposts : public gltest::PracticeAppTest {
 protected:
  PracticeOutposts() : PracticeAppTest("outposts") {}

  static std::size_t count_brightened(const eng::Image& with, const eng::Image& without, Box box) {
    std::size_t n = 0;
    for (int y = std::max(box.y0, 0); y < std::min<int>(box.y1, int(with.height)); ++y) {
      for (int x = std::max(box.x0, 0); x < std::min<int>(box.x1, int(with.width)); ++x) {
        if (brightened(with, without, x, y)) ++n;
      }
    }
    return n;
  }

  // Where the main camera sees the floor ring of `zone`, as a pixel box of the screenshot.
  static std::optional<Box> ring_box(eng::World& world, const modes::Zone& zone, glm::vec2 window) {
    eng::Query<const eng::Projection&, const eng::GlobalTransform&, eng::With<render::MainCamera>>
        cameras(world, {0, world.change_tick()});
    const auto camera = cameras.single();
    if (!camera) return std::nullopt;
    const auto& [entity, projection, transform] = *camera;
    Box box{int(window.x), int(window.y), 0, 0};
    for (int i = 0; i < 32; ++i) {
      const float a = float(i) * 6.2831853f / 32.0f;
      const glm::vec3 p = zone.position + glm::vec3(3.0f * std::cos(a), 0.05f, 3.0f * std::sin(a));
      const auto at = eng::world_to_viewport(projection, transform, window, p);
      if (!at) return std::nullopt;
      box = {std::min(box.x0, int(at->x) - 2), std::min(box.y0, int(at->y) - 2),
             std::max(box.x1, int(at->x) + 3), std::max(box.y1, int(at->y) + 3)};
    }
    return box;
  }
};

TEST_F(PracticeOutposts, ShowsARingAroundEveryZoneAndTheScoreLine) {
  eng::App app = start({"--practice", "--mode", "outposts", "--overview", "--duration", "60"});
  eng::World& world = app.world();
  ASSERT_EQ(world.resource<eng::State<AppState>>()->current, AppState::Match);
  const std::vector<modes::Zone> zones = world.resource<modes::ModeState>()->zones;
  ASSERT_EQ(zones.size(), 3u);

  // A frame with the zone visuals and the score line, and the next one without them (the text
  // see-through).
  const auto shots = [&](const std::string& name) {
    const auto show = [&](bool shown) {
      eng::Query<const render::ZoneVisual&, eng::Visibility&> visuals(world,
                                                                      {0, world.change_tick()});
      for (auto [entity, visual, visibility] : visuals)
        visibility = shown ? eng::Visibility::Inherited : eng::Visibility::Hidden;
      eng::Query<eng::TextColor&, eng::With<ui::HudScore>> lines(world, {0, world.change_tick()});
      for (auto [entity, colour] : lines)
        colour.color = eng::Color::srgb(1.0f, 1.0f, 1.0f, shown ? 1.0f : 0.0f);
    };
    show(true);
    eng::Image with = shot(app, dir_ / (name + "-with.png"));
    show(false);
    eng::Image without = shot(app, dir_ / (name + "-without.png"));
    return std::pair{std::move(with), std::move(without)};
  };

  // The score line from the overview.
  {
    const auto [with, without] = shots("overview");
    ASSERT_GT(with.width, 0u);
    ASSERT_EQ(without.width, with.width);
    const int w = int(with.width), h = int(with.height);
    EXPECT_GT(count_brightened(with, without, {w / 4, 0, 3 * w / 4, h / 5}), 300u);
  }
  // Each ring from a low view beside its zone: from high above, the crane over the middle hides
  // the centre zone.
  for (const modes::Zone& zone : zones) {
    const glm::vec3 eye = zone.position + glm::vec3(0.0f, 6.0f, 8.0f);
    world.resource_mut<LaunchOptions>()->camera = std::array<float, 6>{
        eye.x, eye.y, eye.z, zone.position.x, zone.position.y, zone.position.z};
    app.update();
    const auto [with, without] = shots(std::string(zone.name));
    ASSERT_EQ(without.width, with.width);
    const glm::vec2 window(float(with.width), float(with.height));
    const std::optional<Box> box = ring_box(world, zone, window);
    ASSERT_TRUE(box) << zone.name;
    // A wall in front of a zone may hide part of its ring, never all of it.
    EXPECT_GT(count_brightened(with, without, *box), 20u) << zone.name;
  }
}

}  // namespace
}  // namespace quillmere
