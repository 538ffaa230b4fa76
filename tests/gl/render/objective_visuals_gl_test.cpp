// The Outposts zones drawn in the arena world on a real GL context: each ring lies on the floor
// around its zone, white over the floor inside it while neutral, and takes the colour of the
// team its zone leans to.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "arena/arena.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/app/state.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/quality.hpp"
#include "eng/render/render_plugin.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/window/gl_context.hpp"
#include "gl/gl_pixels.hpp"
#include "modes/objective_visuals.hpp"
#include "paint/paint_grid.hpp"
#include "render/main_camera.hpp"
#include "render/paint_material.hpp"
#include "render/world_setup.hpp"
#include "shared/app_state.hpp"

namespace quillmere::modes {
namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 180;

using gltest::Rgb;

std::filesystem::path generated_assets() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
}

int brightness(Rgb c) { return c.r + c.g + c.b; }
bool neutral(Rgb c) { return std::abs(c.r - c.b) < 30 && std::abs(c.g - c.b) < 30; }
bool orange(Rgb c) { return c.r > c.g + 40 && c.r > c.b + 60; }

class ObjectiveVisualsGl : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.emplace();
    eng::AssetSettings assets;
    assets.root = generated_assets();
    app_->insert_resource(eng::RenderQuality{512, false, false});
    app_->add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{assets}, eng::TransformPlugin{},
                      eng::RenderPlugin{}, eng::ScenePlugin{}, render::paint_material_plugin());
    if (const auto error = eng::open_hidden_gl_window(world(), WIDTH, HEIGHT))
      GTEST_SKIP() << "no GL context: " << *error;
    world().insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
    arena::Arena arena = arena::build_arena_boxes();
    world().insert_resource(paint::paint_grid_new(arena));
    world().insert_resource(std::move(arena));
    MatchSetup setup;
    setup.mode = static_cast<std::uint8_t>(GameMode::Outposts);
    world().insert_resource(setup);
    world().init_resource<ModeState>();
    app_->init_state<AppState>(AppState::Match);
    app_->add_systems(eng::Startup, {eng::system<render::setup_arena_world>()});
    app_->add_systems(eng::OnEnter(AppState::Match), {eng::system<spawn_objective_visuals>()});
    app_->add_systems(eng::Update, {eng::system<animate_objectives>()});
    const auto& server = *world().resource<eng::AssetServer>();
    for (int i = 0; i < 3000; ++i) {
      app_->update();
      if (i > 2 && server.is_idle()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  eng::World& world() { return app_->world(); }
  ModeState& state() { return *world().resource_mut_quiet<ModeState>(); }

  eng::Entity camera() {
    eng::Query<const render::MainCamera&> q(world(), {0, world().change_tick()});
    for (auto [entity, marker] : q) return entity;
    return {};
  }
  // Close over the zone from the south, so the 16 cm ring is a few pixels wide.
  void look_at_zone(const Zone& zone) {
    eng::Transform& t = *world().get_mut<eng::Transform>(camera());
    t.translation = zone.position + glm::vec3(0.0f, 5.0f, 2.5f);
    t.look_at(zone.position);
    app_->update();
    app_->update();
  }
  // The ring's middle and the floor 0.5 m inside it, in four directions around the zone.
  struct Sample {
    Rgb ring;
    Rgb inside;
  };
  std::vector<Sample> samples(const Zone& zone) {
    std::vector<Sample> out;
    for (const glm::vec2 d :
         {glm::vec2(1, 0), glm::vec2(-1, 0), glm::vec2(0, 1), glm::vec2(0, -1)}) {
      const glm::vec3 ring = zone.position + glm::vec3(d.x * 2.92f, 0.05f, d.y * 2.92f);
      const glm::vec3 inside = zone.position + glm::vec3(d.x * 2.4f, 0.05f, d.y * 2.4f);
      const auto r = gltest::pixel_of(world(), camera(), {WIDTH, HEIGHT}, ring);
      const auto i = gltest::pixel_of(world(), camera(), {WIDTH, HEIGHT}, inside);
      if (r && i) out.push_back({*r, *i});
    }
    return out;
  }

  std::optional<eng::App> app_;
};

TEST_F(ObjectiveVisualsGl, NeutralRingsShowWhiteAroundEachOutpost) {
  ASSERT_EQ(state().zones.size(), 3u);
  for (const Zone& zone : state().zones) {
    const Zone copy = zone;
    look_at_zone(copy);
    const std::vector<Sample> seen = samples(copy);
    ASSERT_EQ(seen.size(), 4u) << copy.name;
    int brighter = 0;
    for (const Sample& s : seen) {
      EXPECT_TRUE(neutral(s.ring))
          << copy.name << " " << s.ring.r << "," << s.ring.g << "," << s.ring.b;
      if (brightness(s.ring) > brightness(s.inside) + 45) ++brighter;
    }
    // A wall beside the zone may hide one side of its ring.
    EXPECT_GE(brighter, 3) << copy.name;
  }
}

TEST_F(ObjectiveVisualsGl, ARingTakesTheColourOfTheTeamItsZoneLeansTo) {
  state().zones[2].progress = -1.0f;
  const Zone zone = state().zones[2];
  look_at_zone(zone);
  int coloured = 0;
  for (const Sample& s : samples(zone)) coloured += orange(s.ring) ? 1 : 0;
  EXPECT_GE(coloured, 3);
}

}  // namespace
}  // namespace quillmere::modes
