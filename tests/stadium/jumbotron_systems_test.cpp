// The jumbotrons' systems in the smallest world: two screens share one image and one glowing
// material, and the board is redrawn from the match twice a second at most, once for a 2 s frame.
#include "stadium/jumbotron_systems.hpp"

#include <gtest/gtest.h>

#include <set>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/ecs/query.hpp"
#include "stadium/jumbotron.hpp"

namespace quillmere::stadium {
namespace {

// Runs the real build and refresh systems in a small app and inspects the assets they leave. The
// constructor registers both systems and a match whose floor counts give known bar lengths. Tests
// then call step to advance time, and read or overwrite the board's bytes in place through pixels.
// A step must come first, because the fixture itself does not insert the JumbotronScreen that
// pixels looks up.
class JumbotronSystems : public ::testing::Test {
 protected:
  JumbotronSystems() {
    app_.add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{});
    eng::init_asset<eng::Image>(app_);
    eng::init_asset<eng::Mesh>(app_);
    eng::init_asset<eng::StandardMaterial>(app_);
    app_.init_state<AppState>(AppState::Match);
    app_.insert_resource(sim::match_start_clock(180.0f));
    app_.init_resource<modes::ModeState>();
    // 50 and 25 of 100 cells make shares of 0.5 and 0.25, so the orange bar's first column tells a
    // drawn board from a blank one.
    paint::PaintGrid grid;
    grid.floor_total = 100;
    grid.floor_counts = {50, 25};
    app_.insert_resource(std::move(grid));
    app_.add_systems(eng::Startup, {eng::system<build_jumbotrons>()});
    app_.add_systems(eng::Update, {eng::system<refresh_jumbotron>()});
  }
  void step(double seconds) {
    app_.world().insert_resource(eng::TimeUpdateStrategy::manual(seconds));
    // The cap must exceed the longest step used, 2 s, or that frame would reach the systems
    // shortened.
    app_.world().resource_mut<eng::Time>()->max_delta = 10.0;
    app_.update();
  }
  std::vector<std::uint8_t>& pixels() {
    const eng::Handle<eng::Image> image = app_.world().resource<JumbotronScreen>()->image;
    return app_.world()
        .resource_mut_quiet<eng::Assets<eng::Image>>()
        ->get_mut_untracked(image)
        ->data;
  }
  // The orange bar's first column, or the background colour before the first draw.
  glm::u8vec3 bar_start() {
    const std::vector<std::uint8_t>& p = pixels();
    const std::size_t at = (std::size_t{70} * SCOREBOARD_WIDTH + 8) * 4;
    return {p[at], p[at + 1], p[at + 2]};
  }
  eng::App app_;
};

TEST_F(JumbotronSystems, BothScreensShowOneImageThroughOneGlowingMaterial) {
  step(0.016);
  eng::World& world = app_.world();
  const JumbotronScreen& screen = *world.resource<JumbotronScreen>();
  // The set folds equal ids together, so two screens with one id prove that the material is
  // shared.
  std::set<std::uint64_t> materials;
  std::size_t count = 0;
  eng::Query<const eng::MeshMaterial3d&, const eng::Transform&> screens(world, {});
  for (auto [entity, material, transform] : screens) {
    materials.insert(material.material.id.value);
    ++count;
  }
  EXPECT_EQ(count, 2u);
  ASSERT_EQ(materials.size(), 1u);
  const eng::StandardMaterial& look = *world.resource<eng::Assets<eng::StandardMaterial>>()->get(
      eng::Handle<eng::StandardMaterial>{eng::AssetId{*materials.begin()}});
  EXPECT_EQ(look.base_color_texture, screen.image);
  EXPECT_EQ(look.emissive_texture, screen.image);
  EXPECT_EQ(look.emissive, glm::vec4(2.4f, 2.4f, 2.4f, 1.0f));
  const eng::Image& image = *world.resource<eng::Assets<eng::Image>>()->get(screen.image);
  EXPECT_EQ(image.width, 256u);
  EXPECT_EQ(image.height, 96u);
  EXPECT_TRUE(image.keep_cpu_copy);
  // The first frame draws: half the floor orange.
  EXPECT_EQ(bar_start(), glm::u8vec3(255, 92, 8));
  EXPECT_FLOAT_EQ(screen.timer, 0.5f);
}

TEST_F(JumbotronSystems, AFrameOfTwoSecondsRedrawsOnceAndShortFramesWaitHalfASecond) {
  step(2.0);
  EXPECT_EQ(bar_start(), glm::u8vec3(255, 92, 8));
  // Blanking the pixels by hand makes a redraw visible: the bar start stays black until the system
  // writes the board again.
  std::fill(pixels().begin(), pixels().end(), 0);
  step(0.25);
  EXPECT_EQ(bar_start(), glm::u8vec3(0, 0, 0)) << "0.25 s after a redraw";
  step(0.25);
  EXPECT_EQ(bar_start(), glm::u8vec3(255, 92, 8)) << "0.5 s after a redraw";
}

TEST_F(JumbotronSystems, AnImageWithoutPixelsIsLeftAlone) {
  step(0.016);
  pixels().clear();
  // The first step left 0.5 s on the timer, so this one makes a redraw due while the buffer is
  // empty.
  step(0.5);
  EXPECT_TRUE(pixels().empty());
}

}  // namespace
}  // namespace quillmere::stadium
