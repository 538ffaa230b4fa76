// Curve sampling, graph weights, the player's clock, cross-fades, and clips driving a scene.
#include "eng/anim/animation.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "eng/app/time_plugin.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/world.hpp"
#include "eng/scene/name.hpp"
#include "engine/scene/scene_fixture.hpp"

namespace {

// Builds a curve with a placeholder target path. Sampling works without a scene, and a test that
// drives one sets the real path afterwards.
eng::AnimationCurve curve(eng::AnimatedProperty p, eng::Interpolation i, std::vector<float> times,
                          std::vector<glm::vec4> values) {
  return eng::AnimationCurve{{"A"}, p, i, std::move(times), std::move(values)};
}

TEST(CurveSampling, KeysBetweenAndOutside) {
  using eng::AnimatedProperty;
  using eng::Interpolation;
  // Uneven key times show that the fraction is taken within each interval: 1.5 is halfway from 1
  // to 2 and gives x = 1, and 3 is halfway from 2 to 4 and gives y = 2. Times before the first key
  // or after the last take that key's value.
  const auto linear = curve(AnimatedProperty::Translation, Interpolation::Linear, {1, 2, 4},
                            {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 4, 0, 0}});
  // A step curve holds a key's value until the time of the next key is reached: 1.99 still gives
  // the first key, 2.0 already the second.
  const auto step = curve(AnimatedProperty::Translation, Interpolation::Step, {1, 2, 4},
                          {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 4, 0, 0}});
  // Cubic: in-tangent, value, out-tangent per key; zero tangents give smoothstep.
  const auto cubic =
      curve(AnimatedProperty::Translation, Interpolation::CubicSpline, {0, 1},
            {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}});
  struct Case {
    const eng::AnimationCurve* c;
    float t;
    glm::vec3 want;
  };
  // The cubic rows follow 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
  const Case cases[] = {
      {&linear, 0.0f, {0, 0, 0}}, {&linear, 1.0f, {0, 0, 0}},   {&linear, 1.5f, {1, 0, 0}},
      {&linear, 2.0f, {2, 0, 0}}, {&linear, 3.0f, {2, 2, 0}},   {&linear, 9.0f, {2, 4, 0}},
      {&step, 1.99f, {0, 0, 0}},  {&step, 2.0f, {2, 0, 0}},     {&step, 3.9f, {2, 0, 0}},
      {&step, 4.0f, {2, 4, 0}},   {&cubic, 0.5f, {0.5f, 0, 0}}, {&cubic, 0.25f, {0.15625f, 0, 0}},
  };
  for (const Case& c : cases) {
    const glm::vec3 got(eng::sample_curve(*c.c, c.t));
    EXPECT_NEAR(glm::distance(got, c.want), 0.0f, 1e-5f) << c.t;
  }
}

TEST(CurveSampling, RotationsSlerp) {
  const glm::quat a(1, 0, 0, 0);
  const glm::quat b = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  // Rotation keys are stored as x, y, z, w, while the glm constructor used below takes w first, so
  // the parts are reordered on the way in and out.
  const auto rot = curve(eng::AnimatedProperty::Rotation, eng::Interpolation::Linear, {0, 1},
                         {{a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}});
  const glm::vec4 q = eng::sample_curve(rot, 0.5f);
  const glm::quat got(q.w, q.x, q.y, q.z);
  const glm::quat want = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
  // A quaternion and its negative are the same rotation, so only the size of the dot product
  // counts.
  EXPECT_NEAR(std::abs(glm::dot(got, want)), 1.0f, 1e-5f);
  // A plain mix of the two keys would have a length of about 0.92 here, so this checks that the
  // result is still a unit quaternion.
  EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
}

TEST(AnimationGraph, WeightsMultiplyDownTheTree) {
  eng::AnimationGraph g;
  const auto blend = g.add_blend(0.5f, g.root());
  const auto a = g.add_clip(eng::Handle<eng::AnimationClip>{eng::AssetId{1}}, 0.4f, blend);
  const auto b = g.add_clip(eng::Handle<eng::AnimationClip>{eng::AssetId{2}}, 1.0f, g.root());
  // The clip's own 0.4 times the 0.5 of the blend node above it gives 0.2. A clip directly under
  // the root keeps its own weight, and an index with no node weighs nothing.
  EXPECT_FLOAT_EQ(g.effective_weight(a), 0.2f);
  EXPECT_FLOAT_EQ(g.effective_weight(b), 1.0f);
  EXPECT_FLOAT_EQ(g.effective_weight(99), 0.0f);
  EXPECT_EQ(g.node_of(eng::Handle<eng::AnimationClip>{eng::AssetId{2}}), b);
}

class PlayerClock : public ::testing::Test {
 protected:
  // The same clip is added twice, which gives nodes 1 and 2 to play. The player keeps its state
  // per node, so the two can run side by side and fade into each other.
  void SetUp() override {
    eng::AnimationClip c;
    c.duration = 2.0f;
    clip = clips.add(c);
    graph = eng::AnimationGraph::from_clips({clip, clip});
  }
  eng::Assets<eng::AnimationClip> clips;
  eng::Handle<eng::AnimationClip> clip;
  eng::AnimationGraph graph;
  eng::AnimationPlayer player;
};

TEST_F(PlayerClock, OnceHoldsRepeatWrapsSpeedScales) {
  struct Case {
    eng::RepeatMode repeat;
    float speed;
    float start;
    float dt;
    float want;
  };
  // Time moves by dt times speed on a clip of 2 s. Once stops at either end: 1.8 + 0.5 is held at
  // 2.0, and 0.5 - 1.0 at 0. Forever wraps both ways: 2.3 becomes 0.3 and -0.5 becomes 1.5.
  const Case cases[] = {
      {eng::RepeatMode::Once, 1.0f, 0.0f, 0.5f, 0.5f},
      {eng::RepeatMode::Once, 1.0f, 1.8f, 0.5f, 2.0f},
      {eng::RepeatMode::Forever, 1.0f, 1.8f, 0.5f, 0.3f},
      {eng::RepeatMode::Forever, 2.0f, 0.0f, 1.5f, 1.0f},
      {eng::RepeatMode::Once, 0.5f, 0.0f, 1.0f, 0.5f},
      {eng::RepeatMode::Forever, -1.0f, 0.5f, 1.0f, 1.5f},
      {eng::RepeatMode::Once, -1.0f, 0.5f, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    // Clears the animation of the row before, so its speed, time and repeat mode cannot carry
    // over.
    player.stop_all();
    eng::ActiveAnimation& a = player.play(1).set_speed(c.speed).seek_to(c.start);
    a.repeat = c.repeat;
    eng::advance_player(player, graph, clips, c.dt);
    EXPECT_NEAR(player.animation(1)->elapsed, c.want, 1e-5f) << c.start << " " << c.dt;
  }
  player.play(1).paused = true;
  // The time is set by hand, so the check does not depend on where the last row left the clip.
  player.animation(1)->elapsed = 0.25f;
  eng::advance_player(player, graph, clips, 1.0f);
  EXPECT_FLOAT_EQ(player.animation(1)->elapsed, 0.25f);
}

TEST_F(PlayerClock, CrossFadeHalfwayAndDone) {
  eng::AnimationTransitions transitions;
  transitions.play(player, 1, 0.0f);
  transitions.play(player, 2, 0.14f);
  // Half of the 0.14 s fade has passed, so the old animation is at half weight. The new one has
  // full weight from the start; only the old one is faded.
  transitions.advance(player, 0.07f);
  EXPECT_NEAR(player.animation(1)->weight, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(player.animation(2)->weight, 1.0f);
  // The total is now 0.15 s, past the end of the fade, so the old animation is removed from the
  // player instead of staying on at weight zero.
  transitions.advance(player, 0.08f);
  EXPECT_FALSE(player.is_playing(1));
  EXPECT_TRUE(player.is_playing(2));
  EXPECT_EQ(transitions.main, 2u);
  // A zero fade stops the others at once.
  transitions.play(player, 1, 0.2f);
  // Node 2 was fading out over 0.2 s when it is asked for again. The zero fade stops node 1 and
  // also drops the pending fade of node 2, which would otherwise go on lowering the animation now
  // wanted.
  transitions.play(player, 2, 0.0f);
  EXPECT_FALSE(player.is_playing(1));
  EXPECT_TRUE(transitions.fades.empty());
}

// The tiny file's "wave" clip moves Arm (Root/Arm) from x 0 to 2 over a second.
class SceneAnimation : public scene_test::SceneApp {
 protected:
  // The base set-up comes first because the plugin and the manual clock are added to its app.
  void SetUp() override {
    SceneApp::SetUp();
    app.add_plugin(eng::AnimationPlugin{});
    app.insert_resource(eng::TimeUpdateStrategy::manual(0.25));
    // One file per test: CTest runs the tests of this fixture side by side.
    const std::string name = std::string("models/anim_test_") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             ".glb";
    const auto path = scene_test::generated_assets() / name;
    const std::vector<std::uint8_t> bytes = scene_test::tiny_glb();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // load reads the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    scene = load(name.c_str(), handle);
    // The file can go once load has returned; the tests work from the loaded scene and its handle.
    std::filesystem::remove(path);
  }
  // Relies on the order of the nodes in the tiny file, where Arm is the second. The instance is
  // read without a check, so an update must have spawned the scene first.
  eng::Entity arm(eng::Entity root) {
    const auto& nodes = app.world().get<eng::SceneInstance>(root)->nodes;
    return nodes[1];
  }
  eng::Handle<eng::Scene> handle;
  const eng::Scene* scene = nullptr;
};

TEST_F(SceneAnimation, ScenePlayerWritesNamedTargetsBeforePropagation) {
  ASSERT_NE(scene, nullptr);
  eng::World& world = app.world();
  const eng::Entity root = world.spawn(eng::SceneRoot{handle});
  bool had_player = false;
  // The player must already be on the root when the scene reports ready, so an observer of this
  // event can start a clip.
  world.observe<eng::SceneReady>(root, [&](eng::World& w, eng::Entity e, const eng::SceneReady&) {
    had_player = w.has<eng::AnimationPlayer>(e);
  });
  app.update();
  ASSERT_TRUE(had_player);
  const auto* graph = world.resource<eng::Assets<eng::AnimationGraph>>()->get(
      world.get<eng::AnimationGraphHandle>(root)->graph);
  // The graph came with the scene, not from this test, so the node is looked up by the clip's
  // handle instead of being assumed.
  const auto node = graph->node_of(*scene->animation("wave"));
  ASSERT_TRUE(node);
  world.get_mut<eng::AnimationPlayer>(root)->play(*node);
  app.update();  // 0.25 s in
  // A quarter of a second at 2 units per second gives x = 0.5.
  EXPECT_NEAR(world.get<eng::Transform>(arm(root))->translation.x, 0.5f, 1e-5f);
  // Globals already follow in the same frame.
  EXPECT_NEAR(world.get<eng::GlobalTransform>(arm(root))->translation().x, 0.5f, 1e-5f);
  // Eight more frames bring the time to 2.25 s, well past the end of the move.
  for (int i = 0; i < 8; ++i) app.update();
  const glm::vec3 held = world.get<eng::Transform>(arm(root))->translation;
  EXPECT_NEAR(glm::distance(held, glm::vec3(2, 4, 0)), 0.0f, 1e-5f);  // once: last frame held
}

TEST_F(SceneAnimation, BlendIsNormalisedByWeight) {
  ASSERT_NE(scene, nullptr);
  eng::World& world = app.world();
  // A second clip holding Arm at x = 4: half and half gives the average of the two.
  eng::AnimationClip hold;
  hold.duration = 1.0f;
  hold.curves.push_back(
      curve(eng::AnimatedProperty::Translation, eng::Interpolation::Step, {0}, {{4, 0, 0, 0}}));
  hold.curves[0].target = {"Root", "Arm"};
  const auto hold_clip = world.resource_mut<eng::Assets<eng::AnimationClip>>()->add(hold);
  eng::AnimationGraph g;
  // Both clips weigh 3, so the sum has to be divided by 6: (3 x 2 + 3 x 4) / 6 = 3. Without the
  // division x would be 18.
  const auto wave = g.add_clip(*scene->animation("Animation0"), 3.0f, g.root());
  const auto still = g.add_clip(hold_clip, 3.0f, g.root());
  const auto gh = world.resource_mut<eng::Assets<eng::AnimationGraph>>()->add(g);
  const eng::Entity root =
      world.spawn(eng::SceneRoot{handle}, eng::AnimationGraphHandle{gh}, eng::AnimationPlayer{});
  world.get_mut<eng::AnimationPlayer>(root)->play(wave).seek_to(0.75f);  // advances to 1.0: x = 2
  // Playing a second node leaves the first one running, which is what makes the two blend.
  world.get_mut<eng::AnimationPlayer>(root)->play(still);
  app.update();
  EXPECT_EQ(world.get<eng::AnimationGraphHandle>(root)->graph, gh);  // the game's own player stays
  EXPECT_NEAR(world.get<eng::Transform>(arm(root))->translation.x, 3.0f, 1e-5f);
}

}  // namespace
