// The real program's assembly in a window: a practice match whose floor takes splats of both
// teams (as a peer's events would bring them) shows orange and teal paint where they landed and
// the bare floor around them, in the game's own screenshot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.hpp"
#include "app/run_app.hpp"
#include "eng/app/state.hpp"
#include "eng/asset/asset_server.hpp"
#include "eng/asset/image.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/messages.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/screenshot.hpp"
#include "render/main_camera.hpp"
#include "shared/app_state.hpp"
#include "shared/event_bus.hpp"

namespace quillmere {
namespace {

using Rgb = glm::ivec3;

// build/<dir>/tests/gl_tests -> build/<dir>, which holds assets/ as the game looks for it.
std::filesystem::path build_dir() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

bool orange(Rgb c) { return c.r > c.g + 40 && c.r > c.b + 60; }
bool teal(Rgb c) { return c.g > c.r + 40 && c.b > c.r + 40; }

class PracticePaint : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(build_dir());
    dir_ =
        std::filesystem::temp_directory_path() / ("quillmere-paint-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(dir_);
  }

  // The game's own screenshot of the next frame, decoded.
  static eng::Image shot(eng::App& app, const std::filesystem::path& path) {
    app.world().resource_mut<eng::Messages<eng::ScreenshotRequest>>()->write({path.string()});
    for (int i = 0; i < 600 && !std::filesystem::exists(path); ++i) {
      app.update();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the file is written off-thread
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    eng::ImageDecodeResult decoded = eng::decode_image(bytes);
    EXPECT_TRUE(decoded.image) << decoded.error;
    return decoded.image ? std::move(*decoded.image) : eng::Image{};
  }

  struct Counts {
    std::size_t orange = 0, teal = 0, grey = 0;
  };
  static Counts count(const eng::Image& image) {
    Counts c;
    for (std::size_t i = 0; i + 3 < image.data.size(); i += 4) {
      const Rgb p{image.data[i], image.data[i + 1], image.data[i + 2]};
      if (orange(p)) ++c.orange;
      if (teal(p)) ++c.teal;
      if (std::abs(p.r - p.b) < 30 && std::abs(p.g - p.b) < 30 && p.r > 90) ++c.grey;
    }
    return c;
  }

  std::filesystem::path saved_, dir_;
};

TEST_F(PracticePaint, BothTeamsPaintShowsOverTheBareFloor) {
  std::ostringstream ignored;
  eng::App app =
      app::build_app(app::parse_launch_options({"--practice", "--duration", "60"}, ignored),
                     app::Platform::Windowed);
  app.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
  eng::World& world = app.world();
  const auto& server = *world.resource<eng::AssetServer>();
  for (int i = 0; i < 3000; ++i) {
    app.update();
    if (i > 10 && server.is_idle()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(world.resource<eng::State<AppState>>()->current, AppState::Match);
  const Counts before = count(shot(app, dir_ / "before.png"));

  // Splats as a peer's events bring them, on the local list for the consumer to apply: three
  // per team on the near half of each team's side.
  auto& bus = *world.resource_mut<net::EventBus>();
  std::uint32_t stamp = 1u << 20;
  for (std::uint8_t team = 0; team < 2; ++team) {
    for (const glm::vec2 p : {glm::vec2(18, 6), glm::vec2(24, 12), glm::vec2(8, 12)}) {
      paint::PaintSplat s;
      s.x = int((team == 0 ? -p.x : p.x) * 100.0f);
      s.z = int(p.y * 100.0f);
      s.radius = 180;
      s.team = team;
      s.stamp = stamp++;
      bus.local.push_back(s);
    }
  }
  for (int i = 0; i < 6; ++i) app.update();
  const Counts after = count(shot(app, dir_ / "after.png"));
  EXPECT_GT(after.orange, before.orange + 300) << before.orange << " -> " << after.orange;
  EXPECT_GT(after.teal, before.teal + 300) << before.teal << " -> " << after.teal;
  // The paint covers a little of the floor; the rest of it is still drawn.
  EXPECT_GT(after.grey, before.grey / 2);
  EXPECT_GT(after.grey, 100000u);
}

}  // namespace
}  // namespace quillmere
