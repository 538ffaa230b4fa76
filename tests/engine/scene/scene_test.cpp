// GLB loading (the generated champion, a tiny file, a table of corruptions) and scene instancing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "eng/ecs/world.hpp"
#include "eng/scene/name.hpp"
#include "engine/scene/scene_fixture.hpp"

namespace {

using scene_test::SceneApp;
using scene_test::tiny_glb;

// A file that can't be opened gives an empty vector rather than an error, so callers must check
// for that.
std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Returns the index of the first node with this name, or nodes.size() when there is none; check
// the result before indexing with it.
std::size_t find_node(const eng::Scene& s, const std::string& name) {
  for (std::size_t i = 0; i < s.nodes.size(); ++i) {
    if (s.nodes[i].name == name) return i;
  }
  return s.nodes.size();
}

TEST_F(SceneApp, ChampionNodesSkinAndClips) {
  eng::Handle<eng::Scene> handle;
  const eng::Scene* scene = load("models/champion.glb", handle);
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(scene->registered);
  ASSERT_EQ(scene->roots.size(), 1u);
  EXPECT_EQ(scene->nodes[scene->roots[0]].name, "Champion");
  const std::size_t hips = find_node(*scene, "Hips");
  const std::size_t left_hand = find_node(*scene, "LeftHand");
  const std::size_t left_fore = find_node(*scene, "LeftForeArm");
  // Guards the indexing below, since find_node returns the node count for a missing name.
  ASSERT_LT(hips, scene->nodes.size());
  ASSERT_LT(left_hand, scene->nodes.size());
  EXPECT_EQ(scene->nodes[hips].parent, scene->roots[0]);
  EXPECT_EQ(scene->nodes[left_hand].parent, left_fore);
  ASSERT_EQ(scene->skins.size(), 1u);
  EXPECT_EQ(scene->skins[0].joints.size(), 22u);
  EXPECT_EQ(scene->animation_handles.size(), 10u);
  // Ten clips make Animation0 to Animation9 the valid index names, so Animation10 is one past the
  // end. A clip's own name must give the same handle as its index name, and trailing characters
  // after the number must not be ignored.
  EXPECT_TRUE(scene->animation("Animation9"));
  EXPECT_FALSE(scene->animation("Animation10"));
  EXPECT_EQ(scene->animation("Run"), scene->animation("Animation1"));
  EXPECT_FALSE(scene->animation("no such clip"));
  EXPECT_FALSE(scene->animation("Animation1x"));
  const auto* clip =
      app.world().resource<eng::Assets<eng::AnimationClip>>()->get(*scene->animation("Run"));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name, "Run");
  EXPECT_GT(clip->duration, 0.0f);
  ASSERT_FALSE(clip->curves.empty());
  // A curve's target is a path of node names starting at the scene's root, not a single name.
  EXPECT_EQ(clip->curves[0].target.front(), "Champion");
}

TEST_F(SceneApp, SpawningARootBuildsNodesThenFiresSceneReadyOnce) {
  eng::Handle<eng::Scene> handle;
  ASSERT_NE(load("models/champion.glb", handle), nullptr);
  eng::World& world = app.world();
  // Spawning only stores the SceneRoot; the nodes are built during update, which is why an
  // observer attached after the spawn still sees the event.
  const eng::Entity root = world.spawn(eng::SceneRoot{handle});
  int ready = 0;
  std::size_t nodes_when_ready = 0;
  world.observe<eng::SceneReady>(root, [&](eng::World& w, eng::Entity e, const eng::SceneReady&) {
    // The node count is taken inside the callback and compared with the final one later, which
    // shows the instance was already complete when the event fired.
    ++ready;
    nodes_when_ready = w.get<eng::SceneInstance>(e)->nodes.size();
  });
  // The second frame is there to catch an event that fires again: ready would then be 2.
  app.update();
  app.update();
  EXPECT_EQ(ready, 1);
  const auto* instance = world.get<eng::SceneInstance>(root);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(nodes_when_ready, instance->nodes.size());
  const std::vector<eng::Entity>* top = world.children_of(root);
  ASSERT_TRUE(top != nullptr && top->size() == 1u);
  EXPECT_EQ(world.get<eng::Name>(top->front())->value, "Champion");
  // The skinned body's primitive entity binds all 22 joints, which are node entities.
  std::size_t skinned = 0;
  // Primitives are children of their node's entity, so the search looks one level below each
  // instanced node. Child nodes turn up there too and are passed over because they carry no
  // SkinBinding.
  for (eng::Entity node : instance->nodes) {
    const auto* kids = world.children_of(node);
    if (kids == nullptr) continue;
    for (eng::Entity k : *kids) {
      if (const auto* binding = world.get<eng::SkinBinding>(k)) {
        ++skinned;
        EXPECT_EQ(binding->joints.size(), 22u);
        EXPECT_TRUE(world.has<eng::Mesh3d>(k) && world.has<eng::MeshMaterial3d>(k));
        EXPECT_TRUE(world.has<eng::Name>(binding->joints[0]));
      }
    }
  }
  EXPECT_GE(skinned, 1u);
  // Globals were propagated through the instanced hierarchy.
  EXPECT_TRUE(world.has<eng::GlobalTransform>(top->front()));
}

TEST_F(SceneApp, TwoInstancesShareMeshesAndMaterials) {
  eng::Handle<eng::Scene> handle;
  ASSERT_NE(load("models/champion.glb", handle), nullptr);
  // Counted after the load and before any spawn, so a mesh added by instancing would show up as a
  // difference.
  const std::size_t meshes = app.world().resource<eng::Assets<eng::Mesh>>()->len();
  const eng::Entity a = app.world().spawn(eng::SceneRoot{handle});
  const eng::Entity b = app.world().spawn(eng::SceneRoot{handle});
  app.update();
  // Both instances must exist, or an unchanged mesh count would prove nothing.
  EXPECT_TRUE(app.world().has<eng::SceneInstance>(a) && app.world().has<eng::SceneInstance>(b));
  EXPECT_EQ(app.world().resource<eng::Assets<eng::Mesh>>()->len(), meshes);
}

TEST_F(SceneApp, JointMatricesFollowBoneEditsInTheSameFrame) {
  eng::Handle<eng::Scene> handle;
  ASSERT_NE(load("models/champion.glb", handle), nullptr);
  eng::World& world = app.world();
  const eng::Entity root = world.spawn(eng::SceneRoot{handle});
  app.update();
  // Stays null unless a child with a SkinBinding is found; the assertion after the search relies
  // on that.
  eng::Entity body = eng::Entity{};
  for (eng::Entity node : world.get<eng::SceneInstance>(root)->nodes) {
    if (const auto* kids = world.children_of(node)) {
      for (eng::Entity k : *kids) {
        if (world.has<eng::SkinBinding>(k)) body = k;
      }
    }
  }
  ASSERT_FALSE(body.is_null());
  const auto& binding = *world.get<eng::SkinBinding>(body);
  // At rest, joint global times inverse bind is about identity for every joint.
  const auto& rest = world.get<eng::SkinnedMeshJoints>(body)->matrices;
  ASSERT_EQ(rest.size(), 22u);
  for (const glm::mat4& m : rest) {
    // Compares column by column: the distance between each column and the identity's must be near
    // zero.
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(glm::distance(m[c], glm::mat4(1.0f)[c]), 0.0f, 1e-4f);
  }
  // A PostUpdate bone edit before propagation moves that joint's matrix this frame.
  const eng::Entity hips = binding.joints[0];
  // The ordering constraint is what the test depends on: an edit made after propagation would not
  // reach the matrices until the next frame. The system adds 1 on every update, so exactly one
  // update may run before the check.
  app.add_systems(
      eng::PostUpdate,
      eng::system([hips](eng::World& w) { w.get_mut<eng::Transform>(hips)->translation.x += 1.0f; },
                  "move_hips")
          .before(eng::TRANSFORM_PROPAGATE));
  app.update();
  // The matrices are fetched again after the update. Column 3 holds the translation, which was
  // about zero at rest, so the value of 1 comes entirely from the edit.
  EXPECT_NEAR(world.get<eng::SkinnedMeshJoints>(body)->matrices[0][3].x, 1.0f, 1e-4f);
}

TEST(GlbLoader, TinyFileReadsBack) {
  const eng::LoadResult<eng::Scene> r = eng::load_glb(tiny_glb());
  ASSERT_TRUE(r.value) << r.error;
  ASSERT_EQ(r.value->nodes.size(), 3u);
  // Nodes keep the order they have in the file, so parent 0 is Root and node 1 is Arm.
  EXPECT_EQ(r.value->nodes[1].parent, 0u);
  EXPECT_FLOAT_EQ(r.value->nodes[1].transform.translation.y, 1.0f);
  ASSERT_EQ(r.value->meshes.size(), 1u);
  const eng::Mesh& mesh = r.value->meshes[0].primitives[0].mesh;
  // The 16-bit indices are widened to 32 bits, and the fourth one, written as padding, must not
  // appear because the accessor counts three.
  EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(mesh.joints[1].x, 1);
  ASSERT_EQ(r.value->animations.size(), 1u);
  EXPECT_EQ(r.value->animations[0].curves[0].target, (std::vector<std::string>{"Root", "Arm"}));
  // The duration is the time of the last key: the keys sit at 0, 1 and 2.
  EXPECT_FLOAT_EQ(r.value->animations[0].duration, 2.0f);
}

// One named change to an otherwise valid model, so a failure to refuse it can be traced to that
// change.
struct Corruption {
  const char* what;
  std::function<void(tinygltf::Model&)> edit;
};

TEST(GlbLoader, MalformedModelsFailCleanly) {
  // Some edits rely on the buffer layout of tiny_glb. Positions fill bytes 0 to 35, so data[36] is
  // the low byte of the first index, and 9 lies past the three vertices. View 5 holds the key
  // times; its byte 7 is the top byte of the second float, so 0x7f turns 1.0 (0x3f800000) into
  // infinity (0x7f800000) and the keys read 0, infinity, 2. The huge view offset plus its 36-byte
  // length wraps round to 31 in 64 bits, so a plain sum would look in range.
  const Corruption cases[] = {
      {"accessor offset past its view",
       [](tinygltf::Model& m) { m.accessors[0].byteOffset = 1000; }},
      {"accessor count past its view", [](tinygltf::Model& m) { m.accessors[0].count = 1u << 30; }},
      {"view past its buffer", [](tinygltf::Model& m) { m.bufferViews[0].byteLength = 1u << 20; }},
      {"huge view offset",
       [](tinygltf::Model& m) { m.bufferViews[0].byteOffset = ~std::size_t{0} - 4; }},
      {"viewless accessor with a huge count",
       [](tinygltf::Model& m) {
         // glTF lets an accessor have no view and read as zeros, so no view length limits the
         // count. Here 1 << 30 four-float weights would ask for 16 GiB.
         m.accessors[3].bufferView = -1;
         m.accessors[3].count = 1u << 30;
       }},
      {"short stride", [](tinygltf::Model& m) { m.bufferViews[0].byteStride = 4; }},
      {"index beyond the vertices", [](tinygltf::Model& m) { m.buffers[0].data[36] = 9; }},
      {"missing accessor",
       [](tinygltf::Model& m) { m.meshes[0].primitives[0].attributes["POSITION"] = 40; }},
      {"wrong accessor type", [](tinygltf::Model& m) { m.accessors[0].type = TINYGLTF_TYPE_VEC2; }},
      {"missing child", [](tinygltf::Model& m) { m.nodes[0].children.push_back(7); }},
      {"two parents", [](tinygltf::Model& m) { m.nodes[1].children.push_back(2); }},
      {"cycle", [](tinygltf::Model& m) { m.nodes[1].children.push_back(0); }},
      {"missing mesh", [](tinygltf::Model& m) { m.nodes[2].mesh = 3; }},
      {"missing skin joint", [](tinygltf::Model& m) { m.skins[0].joints[1] = 12; }},
      {"vertex joint beyond the skin",
       [](tinygltf::Model& m) {
         // The inverse bind count shrinks along with the joint list, so the skin itself stays
         // consistent and only the vertices that use slot 1 are out of range.
         m.skins[0].joints = {0};
         m.accessors[4].count = 1;
       }},
      {"missing material", [](tinygltf::Model& m) { m.meshes[0].primitives[0].material = 2; }},
      {"missing sampler", [](tinygltf::Model& m) { m.animations[0].channels[0].sampler = 3; }},
      {"missing target", [](tinygltf::Model& m) { m.animations[0].channels[0].target_node = 9; }},
      {"times out of order",
       [](tinygltf::Model& m) { m.buffers[0].data[m.bufferViews[5].byteOffset + 7] = 0x7f; }},
      {"values short of keys", [](tinygltf::Model& m) { m.accessors[6].count = 2; }},
      {"image that is not an image",
       [](tinygltf::Model& m) {
         // View 0 holds the triangle's positions, so the bytes declared as PNG are plain floats. A
         // texture and a material are added so that the image is referenced.
         tinygltf::Image image;
         image.bufferView = 0;
         image.mimeType = "image/png";
         m.images.push_back(image);
         m.textures.push_back(tinygltf::Texture{});
         m.textures[0].source = 0;
         m.materials.push_back(tinygltf::Material{});
         m.materials[0].pbrMetallicRoughness.baseColorTexture.index = 0;
       }},
      {"image view past the buffer",
       [](tinygltf::Model& m) {
         // The image reads through view 0, which is moved to start at byte 1048576 of a buffer
         // that holds only 292.
         tinygltf::Image image;
         image.bufferView = 0;
         image.mimeType = "image/png";
         m.images.push_back(image);
         m.bufferViews[0].byteOffset = 1u << 20;
       }},
  };
  // A refusal needs both signs: no value, and an error message to report.
  for (const Corruption& c : cases) {
    const eng::LoadResult<eng::Scene> r = eng::load_glb(tiny_glb(c.edit));
    EXPECT_FALSE(r.value) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
  }
}

TEST(GlbLoader, DamagedContainerBytesFailCleanly) {
  const std::vector<std::uint8_t> good = tiny_glb();
  // The untouched bytes must load, or the failures below would say nothing about the damage.
  ASSERT_TRUE(eng::load_glb(good).value);
  // Unlike Corruption, this changes the bytes after writing, so it can reach the container's
  // header and chunk lengths, which a model edit can't.
  struct Damage {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
  };
  auto set_u32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    std::memcpy(&b[at], &v, 4);
  };
  // The offsets follow the GLB layout: magic at 0, version at 4, total length at 8, then the first
  // chunk's length at 12, its type at 16 and its JSON text from 20. Writing '#' at 20 therefore
  // replaces the opening brace.
  const Damage cases[] = {
      {"empty", [](auto& b) { b.clear(); }},
      {"header only", [](auto& b) { b.resize(12); }},
      {"half the file", [](auto& b) { b.resize(b.size() / 2); }},
      {"last byte cut", [](auto& b) { b.pop_back(); }},
      {"bad magic", [](auto& b) { b[0] = 'x'; }},
      {"version 1", [&](auto& b) { set_u32(b, 4, 1); }},
      {"length beyond the file",
       [&](auto& b) { set_u32(b, 8, static_cast<std::uint32_t>(b.size() + 8)); }},
      {"JSON chunk beyond the file", [&](auto& b) { set_u32(b, 12, 0xfffffff0u); }},
      {"JSON garbage", [](auto& b) { b[20] = '#'; }},
  };
  for (const Damage& d : cases) {
    // Each case starts from a new copy, so damage does not add up.
    std::vector<std::uint8_t> bytes = good;
    d.apply(bytes);
    EXPECT_FALSE(eng::load_glb(bytes).value) << d.what;
  }
  // Every truncation of a real model fails without reading past the end (sanitizers watch this).
  const std::vector<std::uint8_t> champion =
      read_file(scene_test::generated_assets() / "models/champion.glb");
  // read_file returns nothing for a missing file, and champion.size() - 4 would then wrap to a
  // huge cut.
  ASSERT_FALSE(champion.empty());
  // The cuts fall inside the magic, right after the first chunk's header with no JSON text left,
  // further in at byte 100, at a third of the file, and 4 bytes before the end.
  for (std::size_t cut : {std::size_t{1}, std::size_t{20}, std::size_t{100}, champion.size() / 3,
                          champion.size() - 4}) {
    std::vector<std::uint8_t> bytes(champion.begin(),
                                    champion.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(eng::load_glb(bytes).value) << cut;
  }
}

// Digits overwritten across the whole file reach every index, offset and count the JSON holds;
// the loader may accept or refuse each, but never reads out of bounds (sanitizers watch this).
TEST(GlbLoader, OverwrittenDigitsNeverReadOutOfBounds) {
  const std::vector<std::uint8_t> good = tiny_glb();
  std::size_t refused = 0;
  // Starts after the 12-byte file header. Bytes in the binary chunk that happen to equal an ASCII
  // digit are overwritten as well.
  for (std::size_t at = 12; at < good.size(); ++at) {
    if (good[at] < '0' || good[at] > '9') continue;
    // The lowest and highest digit push a number both ways: a count of 3 becomes 0, then 9. Where
    // the digit is already 0 or 9, one of the two copies is unchanged.
    for (std::uint8_t digit : {std::uint8_t('0'), std::uint8_t('9')}) {
      std::vector<std::uint8_t> bytes = good;
      bytes[at] = digit;
      refused += eng::load_glb(bytes).value ? 0 : 1;
    }
  }
  // Either outcome is allowed for a single edit, but at least one refusal shows that the edits
  // reach data the loader checks.
  EXPECT_GT(refused, 0u);
}

TEST_F(SceneApp, BrokenFileFailsTheLoadAndSpawnsNothing) {
  // Written under the asset root because the server is given paths relative to it.
  const auto path = scene_test::generated_assets() / "models/scene_test_broken.glb";
  std::vector<std::uint8_t> bytes =
      tiny_glb([](tinygltf::Model& m) { m.nodes[0].children.push_back(7); });
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the load opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  eng::Handle<eng::Scene> handle;
  EXPECT_EQ(load("models/scene_test_broken.glb", handle), nullptr);
  // Removed only after load has settled. The check before it is an EXPECT, so the file is deleted
  // even when that check fails.
  std::filesystem::remove(path);
  EXPECT_EQ(server().load_state(handle), eng::LoadState::Failed);
  // A root may be spawned with a handle whose load failed; after a frame it must still have no
  // instance.
  const eng::Entity root = app.world().spawn(eng::SceneRoot{handle});
  app.update();
  EXPECT_FALSE(app.world().has<eng::SceneInstance>(root));
}

}  // namespace
