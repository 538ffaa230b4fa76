// The skinned champion on a real GL context: posed by a clip, its pixels move between two
// animation times, and the skinned program variants build.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "eng/anim/animation.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/ecs/world.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/light.hpp"
#include "eng/render/material.hpp"
#include "eng/render/primitives.hpp"
#include "eng/render/render_plugin.hpp"
#include "eng/render/renderer.hpp"
#include "eng/render/skin.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/window/gl_context.hpp"
#include "eng/window/window.hpp"
#include "engine/scene/scene_fixture.hpp"

namespace {

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;

class SkinnedGl : public ::testing::Test {
 protected:
  // The asset root has to be set before the asset plugin is added with it. When no window opens,
  // the skip also keeps the test body from running.
  void SetUp() override {
    app_.emplace();
    eng::AssetSettings assets;
    assets.root = scene_test::generated_assets();
    app_->add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{assets}, eng::TransformPlugin{},
                      eng::RenderPlugin{});
    app_->add_plugins(eng::ScenePlugin{}, eng::AnimationPlugin{});
    if (const auto error = eng::open_hidden_gl_window(world(), WIDTH, HEIGHT))
      GTEST_SKIP() << "no GL context: " << *error;
    // Black matters to lit_pixels, which tells drawn pixels from background by brightness alone.
    world().insert_resource(eng::ClearColor{{0.0f, 0.0f, 0.0f, 1.0f}});
  }
  eng::World& world() { return app_->world(); }

  // Reads the back buffer of the default framebuffer as tightly packed RGBA, 160 * 120 * 4 = 76800
  // bytes with the bottom row first. Call it after an update, since it draws nothing itself.
  std::vector<unsigned char> frame() {
    std::vector<unsigned char> p(std::size_t(WIDTH) * HEIGHT * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
  }
  // Counts pixels whose colour sum exceeds 30, ignoring alpha: (10, 10, 10) does not count, (11,
  // 10, 10) does.
  static std::size_t lit_pixels(const std::vector<unsigned char>& f) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < f.size(); i += 4) n += (f[i] + f[i + 1] + f[i + 2]) > 30 ? 1 : 0;
    return n;
  }

  std::optional<eng::App> app_;
};

TEST_F(SkinnedGl, SkinnedVariantsBuild) {
  // Each returned string is reported as its own failure, so one run lists them all, and an empty
  // list passes.
  const std::vector<std::string> failures =
      world().resource_mut<eng::Renderer>()->compile_all_programs();
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

TEST_F(SkinnedGl, ChampionPixelsMoveBetweenTwoAnimationTimes) {
  const auto& server = *world().resource<eng::AssetServer>();
  const eng::Handle<eng::Scene> handle = server.load<eng::Scene>("models/champion.glb");
  // The wait is bounded at 2000 rounds of at least 1 ms each, so a load that never finishes fails
  // the assertion below instead of hanging the test.
  for (int i = 0; i < 2000 && !server.is_idle(); ++i) {
    app_->update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  app_->update();
  ASSERT_EQ(server.load_state(handle), eng::LoadState::Loaded);
  const eng::Entity root = world().spawn(eng::SceneRoot{handle}, eng::Transform{});
  eng::Transform cam = eng::Transform::from_translation({0.0f, 1.0f, 3.2f});
  cam.look_at({0.0f, 1.0f, 0.0f});
  world().spawn(eng::Camera3d{}, eng::Projection{glm::radians(60.0f)}, cam);
  eng::Transform sun = eng::Transform::from_translation({1.0f, 2.0f, 3.0f});
  sun.look_at({0, 0, 0});
  world().spawn(eng::DirectionalLight{glm::vec3(1.0f), 10000.0f}, sun);
  app_->update();
  // The lookups below dereference their results unchecked, so the test stops here if the update
  // has not given the root its player.
  ASSERT_TRUE(world().has<eng::AnimationPlayer>(root));
  const eng::Scene& scene = *world().resource<eng::Assets<eng::Scene>>()->get(handle);
  const auto& graph = *world().resource<eng::Assets<eng::AnimationGraph>>()->get(
      world().get<eng::AnimationGraphHandle>(root)->graph);
  const auto clip_handle = *scene.animation("Wave");
  const float duration =
      world().resource<eng::Assets<eng::AnimationClip>>()->get(clip_handle)->duration;
  // The player is driven by graph nodes, not clips, so the clip has to be mapped to its node
  // first.
  const auto node = *graph.node_of(clip_handle);

  // Pausing keeps the frame's own time step from moving the clip, so the update poses the model at
  // exactly t before the pixels are read.
  auto pose_at = [&](float t) {
    auto& anim = world().get_mut<eng::AnimationPlayer>(root)->play(node);
    anim.paused = true;
    anim.elapsed = t;
    app_->update();
    return frame();
  };
  const std::vector<unsigned char> a = pose_at(0.0f);
  const std::vector<unsigned char> a_again = pose_at(0.0f);
  // A quarter in: the wave swings back through its start pose at the half.
  const std::vector<unsigned char> b = pose_at(duration * 0.25f);
  // The champion is on screen, without exploding over it.
  EXPECT_GT(lit_pixels(a), std::size_t(WIDTH * HEIGHT / 50));
  // With 19200 pixels in the frame, the lit count must lie above 384 and below 9600.
  EXPECT_LT(lit_pixels(a), std::size_t(WIDTH * HEIGHT / 2));
  // Two renders of the same time must match byte for byte, which shows that the differences
  // counted below come from the pose and not from noise between frames.
  EXPECT_EQ(a, a_again);
  std::size_t moved = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) {
    // The bytes promote to int before the subtraction, so a negative difference survives until
    // abs.
    const int d =
        std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
    moved += d > 30 ? 1 : 0;
  }
  EXPECT_GT(moved, std::size_t(40));
}

// Culling follows the pose: a mesh bound far outside the view in its bind pose is drawn when
// its joint brings it in front of the camera, and culled when the joint takes it away.
TEST_F(SkinnedGl, SkinnedMeshesAreCulledByTheirPosedBounds) {
  eng::Mesh mesh = eng::cube(1.0f);
  // Moves the vertices themselves to x 39.5 to 40.5 while the entity keeps an identity transform,
  // so only the joint matrix can bring the mesh into view.
  for (glm::vec3& p : mesh.positions) p.x += 40.0f;
  // Every vertex follows joint 0 with full weight, so its skinned position is simply that one
  // matrix applied to it.
  mesh.joints.assign(mesh.positions.size(), glm::u16vec4(0));
  mesh.weights.assign(mesh.positions.size(), glm::vec4(1, 0, 0, 0));
  const auto handle = world().resource_mut<eng::Assets<eng::Mesh>>()->add(std::move(mesh));
  const auto white =
      world().resource_mut<eng::Assets<eng::StandardMaterial>>()->add({.emissive = {4, 4, 4, 1}});
  // Cancels the offset of 40 and centres the cube at the origin, 4 units in front of the camera.
  // Unposed, it would be far outside: the view there reaches only about 3.1 units to each side.
  const glm::mat4 into_view = glm::translate(glm::mat4(1.0f), {-40.0f, 0.0f, 0.0f});
  const eng::Entity e = world().spawn(eng::Mesh3d{handle}, eng::MeshMaterial3d{white},
                                      eng::Transform{}, eng::SkinnedMeshJoints{{into_view}});
  world().spawn(eng::Camera3d{}, eng::Projection{glm::radians(60.0f)},
                eng::Transform::from_xyz(0, 0, 4));
  app_->update();
  EXPECT_EQ(world().resource<eng::Renderer>()->stats().drawn, 1u);
  EXPECT_GT(lit_pixels(frame()), std::size_t(200));

  // The cube now sits at x = 40, z = 50, behind the camera at z = 4, which looks along -z.
  world().get_mut<eng::SkinnedMeshJoints>(e)->matrices = {
      glm::translate(glm::mat4(1.0f), {0.0f, 0.0f, 50.0f})};
  app_->update();
  EXPECT_EQ(world().resource<eng::Renderer>()->stats().drawn, 0u);
  // Checking the culled count as well shows that the mesh still reached the culling step and was
  // rejected there, rather than dropping out of the frame for another reason.
  EXPECT_EQ(world().resource<eng::Renderer>()->stats().culled, 1u);
}

}  // namespace
