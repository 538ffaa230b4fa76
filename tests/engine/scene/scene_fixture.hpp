// Shared by the scene and animation tests: an app with the scene plugin reading the generated
// assets folder beside the test binary, and a tiny GLB written in code.
#pragma once

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/propagate.hpp"

namespace scene_test {

// build/<dir>/tests/<binary> -> build/<dir>/assets
inline std::filesystem::path generated_assets() {
  // The link /proc/self/exe names the running binary, so the result does not depend on the working
  // directory; this needs Linux. The first parent_path drops the binary's name, the second drops
  // tests.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
}

// gtest builds a new SceneApp for each TEST_F, so entities, handles and systems added by one test
// never reach the next.
class SceneApp : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its model.
    ASSERT_TRUE(std::filesystem::exists(generated_assets() / "models/champion.glb"))
        << "the quillmere_assets target writes the models";
    eng::AssetSettings settings;
    settings.root = generated_assets();
    app.add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{settings});
    app.add_plugin(eng::TransformPlugin{});
    app.add_plugin(eng::ScenePlugin{});
  }
  const eng::AssetServer& server() { return *app.world().resource<eng::AssetServer>(); }
  // Runs frames until the server is idle, giving up after 2000 rounds with a 1 ms sleep each, so a
  // stuck load fails the test instead of hanging it.
  void settle() {
    for (int i = 0; i < 2000 && !server().is_idle(); ++i) {
      app.update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The loop ends as soon as the server is idle, perhaps without a single update, so one more
    // frame gives the app's systems a pass after that point.
    app.update();
    ASSERT_TRUE(server().is_idle());
  }
  // Loads and registers a scene; null when it failed.
  const eng::Scene* load(const char* path, eng::Handle<eng::Scene>& handle) {
    // The handle goes out by reference because callers need it later to spawn a SceneRoot, or to
    // ask for the load state when the returned pointer is null.
    handle = server().load<eng::Scene>(path);
    settle();
    return app.world().resource<eng::Assets<eng::Scene>>()->get(handle);
  }

  eng::App app;
};

// A node "Root" with a child "Arm" holding a one-triangle mesh skinned to both nodes, one
// animation on Arm's translation; `edit` may break it before it is written.
inline std::vector<std::uint8_t> tiny_glb(const std::function<void(tinygltf::Model&)>& edit = {}) {
  tinygltf::Model m;
  tinygltf::Buffer buffer;
  // Appends raw bytes and returns the offset where they start, taken before the buffer grows.
  auto put = [&](const void* p, std::size_t n) {
    const std::size_t at = buffer.data.size();
    const auto* b = static_cast<const unsigned char*>(p);
    buffer.data.insert(buffer.data.end(), b, b + n);
    return at;
  };
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::uint16_t indices[4] = {0, 1, 2, 0};  // padded to 4 bytes
  // One VEC4 per vertex: vertex 0 follows skin slot 0, vertices 1 and 2 follow slot 1, each with
  // its full weight in the first component.
  const std::uint16_t joints[12] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  const float weights[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  float ibm[32] = {};
  // Steps of 5 hit the diagonal of a 4x4 matrix (0, 5, 10, 15), which makes both matrices
  // identity.
  for (int i = 0; i < 4; ++i) ibm[i * 5] = ibm[16 + i * 5] = 1.0f;
  const float times[3] = {0.0f, 1.0f, 2.0f};
  const float moves[9] = {0, 0, 0, 2, 0, 0, 2, 4, 0};
  struct Item {
    const void* p;
    std::size_t n;
    int component;
    int type;
    std::size_t count;
  };
  // Row i becomes both buffer view i and accessor i, so the order is fixed: the literal numbers
  // used below and in the tests' edits depend on it.
  const Item items[] = {
      {positions, sizeof positions, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 3},
      {indices, sizeof indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, 3},
      {joints, sizeof joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4, 3},
      {weights, sizeof weights, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, 3},
      {ibm, sizeof ibm, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 2},
      {times, sizeof times, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, 3},
      {moves, sizeof moves, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 3},
  };
  for (const Item& item : items) {
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = put(item.p, item.n);
    view.byteLength = item.n;
    m.bufferViews.push_back(view);
    tinygltf::Accessor a;
    a.bufferView = static_cast<int>(m.bufferViews.size() - 1);
    a.componentType = item.component;
    a.type = item.type;
    a.count = item.count;
    m.accessors.push_back(a);
  }
  m.buffers.push_back(buffer);
  tinygltf::Primitive prim;
  prim.attributes = {{"POSITION", 0}, {"JOINTS_0", 2}, {"WEIGHTS_0", 3}};
  prim.indices = 1;
  prim.mode = TINYGLTF_MODE_TRIANGLES;
  m.meshes.push_back(tinygltf::Mesh{});
  m.meshes[0].primitives.push_back(prim);
  m.skins.push_back(tinygltf::Skin{});
  // These are node indices, Root and Arm. Vertex joint numbers index this list, not the nodes.
  m.skins[0].joints = {0, 1};
  m.skins[0].inverseBindMatrices = 4;
  m.nodes.resize(3);
  m.nodes[0].name = "Root";
  m.nodes[0].children = {1, 2};
  m.nodes[1].name = "Arm";
  m.nodes[1].translation = {0.0, 1.0, 0.0};
  m.nodes[2].name = "Skin";
  m.nodes[2].mesh = 0;
  m.nodes[2].skin = 0;
  tinygltf::Animation anim;
  anim.name = "wave";
  tinygltf::AnimationSampler s;
  s.input = 5;
  s.output = 6;
  s.interpolation = "LINEAR";
  anim.samplers.push_back(s);
  tinygltf::AnimationChannel ch;
  ch.sampler = 0;
  ch.target_node = 1;
  ch.target_path = "translation";
  anim.channels.push_back(ch);
  m.animations.push_back(anim);
  m.scenes.push_back(tinygltf::Scene{});
  m.scenes[0].nodes = {0};
  m.defaultScene = 0;
  m.asset.version = "2.0";
  // Runs once the model is complete and valid, so an edit can break a single thing and the writer
  // still stores it.
  if (edit) edit(m);
  tinygltf::TinyGLTF writer;
  std::ostringstream out;
  // The two flags turn pretty printing off and binary GLB output on.
  writer.WriteGltfSceneToStream(&m, out, false, true);
  const std::string s_out = out.str();
  return {s_out.begin(), s_out.end()};
}

}  // namespace scene_test
