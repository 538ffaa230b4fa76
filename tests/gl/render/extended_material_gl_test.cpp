// Extended materials on a real GL context: team colours from a coverage
// texture with unpainted texels discarded, material edits, see-through draws, a broken shader
// that leaves the rest of the frame drawn, dirty-rectangle texture updates
// and the texture readiness query.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/asset/image.hpp"
#include "eng/core/log.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/extended_material.hpp"
#include "eng/render/light.hpp"
#include "eng/render/material.hpp"
#include "eng/render/primitives.hpp"
#include "eng/render/quality.hpp"
#include "eng/render/render_plugin.hpp"
#include "eng/render/renderer.hpp"
#include "eng/render/ssao.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/transform/transform.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/window/gl_context.hpp"
#include "eng/window/window.hpp"
#include "gl/gl_pixels.hpp"

namespace {

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;

using Rgb = glm::ivec3;

// Red marks team 0's paint, green team 1's; neither: no paint (discarded). Its opacity is the base
// colour's, as a see-through draw sets it.
constexpr std::string_view PAINT_SHADER = R"(
layout(std140) uniform Extension {
  vec4 team_a;
  vec4 team_b;
  vec4 params;
};

void main() {
  vec4 cover = texture(extension_texture, v_uv0);
  if (cover.r < 0.5 && cover.g < 0.5) discard;
  vec4 base = cover.r >= 0.5 ? team_a : team_b;
  frag_color = vec4(standard_color(base * u_base_color, vec3(0.0)), u_base_color.a);
}
)";

constexpr std::string_view BROKEN_SHADER = R"(
void main() {
  frag_color = vec4(undeclared_colour, 1.0);
}
)";

template <int Which>
struct TestPaint {
  glm::vec4 team_a{1.0f, 0.1f, 0.0f, 1.0f};
  glm::vec4 team_b{0.0f, 0.55f, 0.66f, 1.0f};
  glm::vec4 params{1.0f / 1024.0f, 0.9f, 0.2f, 0.0f};
  eng::Handle<eng::Image> coverage;

  static std::string_view fragment_shader() {
    return Which == 1 ? "shaders/test_broken.glsl" : "shaders/test_paint.glsl";
  }
  std::array<glm::vec4, 3> uniforms() const { return {team_a, team_b, params}; }
  std::optional<eng::Handle<eng::Image>> texture() const { return coverage; }
};
using Paint = TestPaint<0>;
using BrokenPaint = TestPaint<1>;
using ShadowlessPaint = TestPaint<2>;  // its plugin keeps it out of shadow maps

constexpr std::array<std::uint8_t, 4> TEAM_0_TEXEL{255, 0, 0, 255};
constexpr std::array<std::uint8_t, 4> TEAM_1_TEXEL{0, 255, 0, 255};
constexpr std::array<std::uint8_t, 4> NO_PAINT_TEXEL{0, 0, 0, 255};

// One texel per column of a 4 x 1 coverage image, drawn on a 2 m quad: each
// texel covers a 0.5 m wide band.
eng::Image coverage_image(const std::array<std::array<std::uint8_t, 4>, 4>& columns) {
  eng::Image image = eng::Image::filled(4, 1, 0, 0, 0, 255, eng::ImageFormat::Rgba8Linear);
  for (std::size_t c = 0; c < 4; ++c)
    std::copy(columns[c].begin(), columns[c].end(), image.data.begin() + 4 * c);
  image.sampler = {.mag_filter = eng::ImageFilter::Nearest,
                   .min_filter = eng::ImageFilter::Nearest,
                   .wrap_u = eng::ImageWrap::ClampToEdge,
                   .wrap_v = eng::ImageWrap::ClampToEdge,
                   .mipmaps = false};
  return image;
}

std::string text(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

bool team_0(Rgb c) { return c.r > c.b + 100 && c.r > c.g + 60; }
bool team_1(Rgb c) { return c.b > c.r + 80 && c.g > c.r + 60; }
// The unlit grey surface behind the paint.
bool grey(Rgb c) { return std::abs(c.r - c.b) < 12 && std::abs(c.r - c.g) < 12 && c.r > 60; }

class ExtendedMaterialGl : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("extended_material_gl_" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(root_ / "shaders");
    std::ofstream(root_ / "shaders/test_paint.glsl") << PAINT_SHADER;
    std::ofstream(root_ / "shaders/test_broken.glsl") << BROKEN_SHADER;
    eng::AssetSettings assets;
    assets.root = root_;
    app_.emplace();
    eng::ExtendedMaterialPlugin<ShadowlessPaint> shadowless;
    shadowless.casts_shadows = false;
    app_->add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{assets}, eng::TransformPlugin{},
                      eng::RenderPlugin{}, eng::ExtendedMaterialPlugin<Paint>{},
                      eng::ExtendedMaterialPlugin<BrokenPaint>{}, shadowless);
    if (const auto error = eng::open_hidden_gl_window(world(), WIDTH, HEIGHT))
      GTEST_SKIP() << "no GL context: " << *error;
    world().insert_resource(eng::ClearColor{{0.0f, 0.0f, 0.0f, 1.0f}});
    eng::Transform eye = eng::Transform::from_translation({0, 0, 2.2f});
    eye.look_at({0, 0, 0});
    camera_ = world().spawn(eng::Camera3d{}, eng::Projection{glm::radians(60.0f)}, eye);
    eng::Transform sun = eng::Transform::from_translation({0.2f, 0.3f, 1.0f});
    sun.look_at({0, 0, 0});
    sun_ = world().spawn(eng::DirectionalLight{glm::vec3(1.0f), 2500.0f}, sun);
    // The surface behind the paint, unlit grey, and the paint quad 5 cm in front of it.
    backdrop_ =
        spawn_standard({.base_color = {0.3f, 0.3f, 0.3f, 1.0f}, .unlit = true}, {0, 0, -0.05f});
  }
  void TearDown() override {
    app_.reset();
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  eng::World& world() { return app_->world(); }

  // Frames until the shaders have loaded (loads finish on the I/O pool).
  void update_until_loaded() {
    for (int i = 0; i < 200; ++i) {
      app_->update();
      const auto* server = world().resource<eng::AssetServer>();
      if (server->is_idle() && world().resource<eng::Assets<eng::ShaderSource>>()->len() == 2)
        break;
    }
    app_->update();
  }

  eng::Handle<eng::Image> add_image(eng::Image image) {
    return world().resource_mut<eng::Assets<eng::Image>>()->add(std::move(image));
  }
  template <class E>
  eng::Handle<eng::ExtendedMaterial<E>> spawn_paint(eng::Handle<eng::Image> coverage,
                                                    eng::Transform at = eng::Transform{}) {
    eng::ExtendedMaterial<E> material;
    material.extension.coverage = coverage;
    const auto handle =
        world().resource_mut<eng::Assets<eng::ExtendedMaterial<E>>>()->add(material);
    world().spawn(eng::Mesh3d{quad_mesh()}, eng::ExtendedMaterial3d<E>{handle}, at);
    return handle;
  }
  eng::Entity spawn_standard(eng::StandardMaterial material, glm::vec3 at) {
    const auto handle =
        world().resource_mut<eng::Assets<eng::StandardMaterial>>()->add(std::move(material));
    return world().spawn(eng::Mesh3d{quad_mesh()}, eng::MeshMaterial3d{handle},
                         eng::Transform::from_translation(at));
  }

  eng::Handle<eng::Mesh> quad_mesh() {
    if (!quad_.is_valid())
      quad_ = world().resource_mut<eng::Assets<eng::Mesh>>()->add(eng::quad({2.0f, 2.0f}));
    return quad_;
  }

  // The window pixel over the middle of coverage column c (0 to 3), on the quad's centre line.
  Rgb column(int c) {
    const auto at = eng::world_to_viewport(
        *world().get<eng::Projection>(camera_), *world().get<eng::GlobalTransform>(camera_),
        {WIDTH, HEIGHT}, glm::vec3(-0.75f + 0.5f * float(c), 0.0f, 0.0f));
    EXPECT_TRUE(at.has_value());
    if (!at) return {};
    return gltest::window_pixel(int(at->x), int(at->y), HEIGHT);
  }

  std::filesystem::path root_;
  std::optional<eng::App> app_;
  eng::Entity camera_;
  eng::Entity backdrop_;
  eng::Entity sun_;
  eng::Handle<eng::Mesh> quad_;
};

}  // namespace

TEST_F(ExtendedMaterialGl, CoverageShowsTeamColoursAndUnpaintedTexelsShowTheSurfaceBehind) {
  const auto coverage =
      add_image(coverage_image({TEAM_0_TEXEL, NO_PAINT_TEXEL, TEAM_1_TEXEL, TEAM_0_TEXEL}));
  const auto paint = spawn_paint<Paint>(coverage);
  update_until_loaded();
  EXPECT_TRUE(team_0(column(0))) << text(column(0));
  EXPECT_TRUE(grey(column(1))) << "unpainted texel not discarded: " << text(column(1));
  EXPECT_TRUE(team_1(column(2))) << text(column(2));
  EXPECT_TRUE(team_0(column(3))) << text(column(3));

  // An edit of the material's extension data reaches the shader.
  world()
      .resource_mut<eng::Assets<eng::ExtendedMaterial<Paint>>>()
      ->get_mut(paint)
      ->extension.team_a = {0, 0.2f, 1, 1};
  app_->update();
  const Rgb edited = column(0);
  EXPECT_GT(edited.b, edited.r + 100) << text(edited);
}

TEST_F(ExtendedMaterialGl, BrokenShaderIsLoggedWithItsPathAndOnlyItsMaterialIsNotDrawn) {
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  sink->set_pattern("%v");
  auto logger = eng::log::logger("eng::render");
  logger->sinks().push_back(sink);
  const auto coverage =
      add_image(coverage_image({TEAM_0_TEXEL, TEAM_0_TEXEL, TEAM_0_TEXEL, TEAM_0_TEXEL}));
  spawn_paint<BrokenPaint>(coverage);
  // A standard red quad beside it, in the same frame, to the right.
  spawn_standard({.base_color = {1, 0, 0, 1}, .unlit = true}, {1.6f, 0, 0});
  update_until_loaded();
  logger->sinks().pop_back();
  int errors = 0;
  for (const std::string& line : sink->last_formatted()) {
    if (line.find("shaders/test_broken.glsl") != std::string::npos &&
        line.find("failed to build") != std::string::npos) {
      ++errors;
    }
  }
  EXPECT_EQ(errors, 1) << "one error per program, not one per frame";
  EXPECT_TRUE(grey(column(1))) << "the broken material drew something: " << text(column(1));
  const auto beside = eng::world_to_viewport(*world().get<eng::Projection>(camera_),
                                             *world().get<eng::GlobalTransform>(camera_),
                                             {WIDTH, HEIGHT}, glm::vec3(1.4f, 0.0f, 0.0f));
  ASSERT_TRUE(beside.has_value());
  EXPECT_GT(gltest::window_pixel(int(beside->x), int(beside->y), HEIGHT).r, 200)
      << "the standard mesh of the same frame is missing";
}

TEST_F(ExtendedMaterialGl, DirtyRectanglesUploadOnlyTheirRegion) {
  const auto coverage =
      add_image(coverage_image({TEAM_0_TEXEL, TEAM_0_TEXEL, TEAM_0_TEXEL, TEAM_0_TEXEL}));
  spawn_paint<Paint>(coverage);
  update_until_loaded();
  ASSERT_TRUE(team_0(column(1))) << text(column(1));

  // Every texel turns team 1 on the CPU, but only column 1 is marked: only it
  // may change on screen, which shows the rest was not uploaded again.
  eng::Image* image = world().resource_mut<eng::Assets<eng::Image>>()->get_mut(coverage);
  for (std::size_t c = 0; c < 4; ++c)
    std::copy(TEAM_1_TEXEL.begin(), TEAM_1_TEXEL.end(), image->data.begin() + 4 * c);
  image->mark_dirty({1, 0, 1, 1});
  app_->update();
  EXPECT_TRUE(team_0(column(0))) << text(column(0));
  EXPECT_TRUE(team_1(column(1))) << text(column(1));
  EXPECT_TRUE(team_0(column(2))) << text(column(2));
  EXPECT_TRUE(world().resource<eng::Assets<eng::Image>>()->get(coverage)->dirty_rects.empty())
      << "uploaded rectangles are not cleared";

  // Without a rectangle the whole image goes up.
  world().resource_mut<eng::Assets<eng::Image>>()->get_mut(coverage);
  app_->update();
  EXPECT_TRUE(team_1(column(0))) << text(column(0));
  EXPECT_TRUE(team_1(column(3))) << text(column(3));
}

TEST_F(ExtendedMaterialGl, MaterialWaitsUntilItsTextureIsOnTheGpu) {
  // The coverage handle names no image yet.
  const eng::Handle<eng::Image> coverage{eng::AssetId{eng::RUNTIME_ASSET_ID_BIT | 77}};
  spawn_paint<Paint>(coverage);
  update_until_loaded();
  const eng::Renderer& renderer = *world().resource<eng::Renderer>();
  EXPECT_FALSE(renderer.image_on_gpu(coverage));
  EXPECT_TRUE(grey(column(0))) << text(column(0));

  world().resource_mut<eng::Assets<eng::Image>>()->insert(
      coverage, coverage_image({TEAM_1_TEXEL, TEAM_1_TEXEL, TEAM_1_TEXEL, TEAM_1_TEXEL}));
  app_->update();
  EXPECT_TRUE(world().resource<eng::Renderer>()->image_on_gpu(coverage));
  EXPECT_TRUE(team_1(column(0))) << text(column(0));
}

// Before, such an edit released the texture and the material stopped drawing.
TEST_F(ExtendedMaterialGl, GpuOnlyImageModifiedWithoutPixelsKeepsItsTexture) {
  eng::Image image = coverage_image({TEAM_1_TEXEL, TEAM_1_TEXEL, TEAM_1_TEXEL, TEAM_1_TEXEL});
  image.keep_cpu_copy = false;
  const auto coverage = add_image(std::move(image));
  spawn_paint<Paint>(coverage);
  update_until_loaded();
  ASSERT_TRUE(world().resource<eng::Assets<eng::Image>>()->get(coverage)->data.empty());
  world().resource_mut<eng::Assets<eng::Image>>()->get_mut(coverage);
  app_->update();
  EXPECT_TRUE(world().resource<eng::Renderer>()->image_on_gpu(coverage));
  EXPECT_TRUE(team_1(column(2))) << text(column(2));
}

TEST_F(ExtendedMaterialGl, HiddenEntitiesAreNotDrawn) {
  const auto coverage =
      add_image(coverage_image({TEAM_0_TEXEL, TEAM_0_TEXEL, TEAM_0_TEXEL, TEAM_0_TEXEL}));
  spawn_paint<Paint>(coverage);
  update_until_loaded();
  ASSERT_TRUE(team_0(column(0)));
  std::vector<eng::Entity> painted;
  for (auto [entity] :
       eng::Query<eng::With<eng::ExtendedMaterial3d<Paint>>>(world(), {0, world().change_tick()})) {
    painted.push_back(entity);
  }
  ASSERT_EQ(painted.size(), 1u);
  world().insert(painted[0], eng::Visibility::Hidden);
  app_->update();
  EXPECT_TRUE(grey(column(0))) << text(column(0));
}

TEST_F(ExtendedMaterialGl, SeeThroughBlendsOverWhatIsBehindAndNothingIsDrawnAtZero) {
  const auto coverage =
      add_image(coverage_image({TEAM_0_TEXEL, TEAM_0_TEXEL, TEAM_0_TEXEL, TEAM_0_TEXEL}));
  spawn_paint<Paint>(coverage);
  update_until_loaded();
  const Rgb opaque = column(0);
  ASSERT_TRUE(team_0(opaque)) << text(opaque);
  eng::Entity painted;
  for (auto [entity] :
       eng::Query<eng::With<eng::ExtendedMaterial3d<Paint>>>(world(), {0, world().change_tick()})) {
    painted = entity;
  }
  world().insert(painted, eng::SeeThrough{0.5f});
  app_->update();
  // Half the paint over the grey behind: redder than the grey, darker than the paint.
  const Rgb half = column(0);
  EXPECT_FALSE(grey(half)) << text(half);
  EXPECT_GT(half.r, half.g + 30) << text(half);
  EXPECT_LT(half.r, opaque.r - 20) << text(half);
  world().insert(painted, eng::SeeThrough{0.0f});
  app_->update();
  EXPECT_TRUE(grey(column(0))) << text(column(0));
}

// The unpainted band is a 30 cm deep groove between painted bands. Only when
// the prepass drops the discarded texels does the occlusion see that groove
// and darken the lit surface in it; colours stay as without occlusion.
TEST_F(ExtendedMaterialGl, AmbientOcclusionSeesThroughDiscardedTexels) {
  world().despawn(backdrop_);
  world().resource_mut<eng::AmbientLight>()->brightness = 1000.0f;
  world().insert(camera_, eng::ScreenSpaceAmbientOcclusion{});
  spawn_standard({.base_color = {0.5f, 0.5f, 0.5f, 1.0f}}, {0, 0, -0.3f});
  const auto coverage =
      add_image(coverage_image({TEAM_0_TEXEL, NO_PAINT_TEXEL, TEAM_1_TEXEL, TEAM_0_TEXEL}));
  spawn_paint<Paint>(coverage);
  update_until_loaded();
  const Rgb occluded = column(1);
  EXPECT_TRUE(team_0(column(0))) << text(column(0));
  EXPECT_TRUE(grey(occluded)) << text(occluded);
  EXPECT_TRUE(team_1(column(2))) << text(column(2));

  world().resource_mut<eng::RenderQuality>()->ssao = false;
  app_->update();
  const Rgb open = column(1);
  EXPECT_LT(occluded.r + occluded.g + occluded.b, open.r + open.g + open.b - 30)
      << text(occluded) << " against " << text(open);
}

int brightness(Rgb c) { return c.r + c.g + c.b; }

// A small painted quad between the sun and a lit wall casts a shadow on it,
// unless its entity or its whole extension is kept out of shadow maps.
TEST_F(ExtendedMaterialGl, ExtendedMaterialsCastShadowsUnlessExcluded) {
  world().despawn(backdrop_);
  eng::Transform toward = eng::Transform::from_translation({1.0f, 0.0f, 1.0f});
  toward.look_at({0, 0, 0});
  *world().get_mut<eng::Transform>(sun_) = toward;
  world().get_mut<eng::DirectionalLight>(sun_)->shadows_enabled = true;
  spawn_standard(
      {.base_color = {0.6f, 0.6f, 0.6f, 1.0f}, .perceptual_roughness = 1.0f, .reflectance = 0.0f},
      {0, 0, -0.6f});
  const auto coverage =
      add_image(coverage_image({TEAM_0_TEXEL, TEAM_0_TEXEL, TEAM_0_TEXEL, TEAM_0_TEXEL}));
  eng::Transform small = eng::Transform::from_xyz(0.5f, 0.0f, 0.0f);
  small.scale = glm::vec3(0.3f);
  spawn_paint<Paint>(coverage, small);
  update_until_loaded();
  const auto wall = [&](glm::vec3 p) {
    const std::optional<gltest::Rgb> at = gltest::pixel_of(world(), camera_, {WIDTH, HEIGHT}, p);
    EXPECT_TRUE(at.has_value());
    return brightness(at.value_or(gltest::Rgb{}));
  };
  // The sun comes in at 45 degrees: the shadow lies 0.6 m toward -x on the wall.
  const glm::vec3 shade{-0.1f, 0.0f, -0.6f}, open{-0.1f, 0.7f, -0.6f};
  EXPECT_LT(wall(shade) + 60, wall(open)) << "no shadow of the painted quad";

  std::vector<eng::Entity> painted;
  for (auto [entity] :
       eng::Query<eng::With<eng::ExtendedMaterial3d<Paint>>>(world(), {0, world().change_tick()})) {
    painted.push_back(entity);
  }
  ASSERT_EQ(painted.size(), 1u);
  world().insert(painted[0], eng::NotShadowCaster{});
  app_->update();
  EXPECT_NEAR(wall(shade), wall(open), 15) << "a NotShadowCaster entity still casts";

  world().despawn(painted[0]);
  spawn_paint<ShadowlessPaint>(coverage, small);
  app_->update();
  EXPECT_NEAR(wall(shade), wall(open), 15) << "an extension kept out of shadow maps still casts";
}
