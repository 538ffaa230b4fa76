// Turns a Document into a tinygltf model with one embedded buffer and writes it as GLB.
#include "glb.hpp"

#include <tiny_gltf.h>

#include <cstring>
#include <sstream>

#include "eng/core/check.hpp"

namespace quillmere::assetgen {
namespace {

// Builds one glTF model in memory and serialises it to GLB bytes. Geometry, inverse bind matrices
// and animation keys are all appended to a single buffer; each append yields a buffer view, and an
// accessor on that view gives the bytes a type and a count. Materials, meshes, nodes, skins and
// clips are appended in document order, so an index in the Document is also the index in the model
// and needs no remapping. A ModelWriter therefore serves exactly one document, and an entry must
// not be skipped or reordered on the way in.
constexpr int ARRAY_BUFFER = 34962;
constexpr int ELEMENT_ARRAY_BUFFER = 34963;

class ModelWriter {
 public:
  ModelWriter() {
    model_.asset.version = "2.0";
    model_.asset.generator = "quillmere assetgen";
    model_.buffers.emplace_back();
  }

  // Appends raw bytes as a buffer view, 4-byte aligned as accessors require.
  int view(const void* data, std::size_t size, int target) {
    // Pads with zeros up to the next multiple of four: a buffer of 6 bytes grows to 8 and the new
    // view starts at 8. The present callers append multiples of four already (joints take 8 bytes
    // per vertex), so this matters once narrower data is added.
    auto& bytes = model_.buffers[0].data;
    while (bytes.size() % 4 != 0) {
      bytes.push_back(0);
    }
    tinygltf::BufferView v;
    v.buffer = 0;
    // Taken after the padding and before the insert, so it is the position of the first byte of
    // the new data.
    v.byteOffset = bytes.size();
    v.byteLength = size;
    v.target = target;
    const auto* begin = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
    model_.bufferViews.push_back(v);
    return static_cast<int>(model_.bufferViews.size() - 1);
  }

  // The count is in elements, not bytes or components. Offset and stride stay at their defaults,
  // so the data must start at the head of the view and be tightly packed.
  int accessor(int view_index, int component, int type, std::size_t count,
               std::vector<double> min = {}, std::vector<double> max = {}) {
    tinygltf::Accessor a;
    a.bufferView = view_index;
    a.componentType = component;
    a.type = type;
    a.count = count;
    a.minValues = std::move(min);
    a.maxValues = std::move(max);
    model_.accessors.push_back(a);
    return static_cast<int>(model_.accessors.size() - 1);
  }

  // Derives the element count from the length: 24 floats as VEC3 give 8 elements. The length must
  // be a multiple of the component count, since the division drops a remainder.
  int floats(const std::vector<float>& values, int type, int target, std::vector<double> min = {},
             std::vector<double> max = {}) {
    const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(type));
    const int v = view(values.data(), values.size() * sizeof(float), target);
    return accessor(v, TINYGLTF_COMPONENT_TYPE_FLOAT, type,
                    values.size() / static_cast<std::size_t>(components), std::move(min),
                    std::move(max));
  }

  // Splits the vertex structs into one array per attribute, each with its own view. All the arrays
  // are filled, but the layout decides which optional ones reach the file.
  void primitive(tinygltf::Mesh& out, const Primitive& p, MeshLayout layout) {
    CHECK(!p.mesh.indices.empty(), "a primitive needs triangles");
    std::vector<float> positions, normals, uvs, colors, weights;
    std::vector<std::uint16_t> joints;
    // Starts inverted so that the first vertex sets both corners. glTF requires these bounds on
    // POSITION accessors.
    glm::vec3 lo(1e30F), hi(-1e30F);
    for (const Vertex& v : p.mesh.vertices) {
      positions.insert(positions.end(), {v.position.x, v.position.y, v.position.z});
      normals.insert(normals.end(), {v.normal.x, v.normal.y, v.normal.z});
      uvs.insert(uvs.end(), {v.uv.x, v.uv.y});
      colors.insert(colors.end(), {v.color.r, v.color.g, v.color.b, v.color.a});
      // Binds each vertex rigidly to one joint: joint 5 becomes {5, 0, 0, 0} with weights {1, 0,
      // 0, 0}, which sum to one as glTF requires. The number is a position in the skin's joint
      // list, not a node index.
      joints.insert(joints.end(), {v.joint, 0, 0, 0});
      weights.insert(weights.end(), {1.0F, 0.0F, 0.0F, 0.0F});
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    tinygltf::Primitive prim;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    prim.material = p.material;
    prim.attributes["POSITION"] =
        floats(positions, TINYGLTF_TYPE_VEC3, ARRAY_BUFFER, {lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z});
    prim.attributes["NORMAL"] = floats(normals, TINYGLTF_TYPE_VEC3, ARRAY_BUFFER);
    if (layout.uvs) {
      prim.attributes["TEXCOORD_0"] = floats(uvs, TINYGLTF_TYPE_VEC2, ARRAY_BUFFER);
    }
    if (layout.colors) {
      prim.attributes["COLOR_0"] = floats(colors, TINYGLTF_TYPE_VEC4, ARRAY_BUFFER);
    }
    if (layout.skinned) {
      const int jv = view(joints.data(), joints.size() * sizeof(std::uint16_t), ARRAY_BUFFER);
      prim.attributes["JOINTS_0"] = accessor(jv, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                             TINYGLTF_TYPE_VEC4, p.mesh.vertices.size());
      prim.attributes["WEIGHTS_0"] = floats(weights, TINYGLTF_TYPE_VEC4, ARRAY_BUFFER);
    }
    // Indices count from this primitive's own first vertex, because every primitive writes its own
    // attribute views.
    const int iv = view(p.mesh.indices.data(), p.mesh.indices.size() * sizeof(std::uint32_t),
                        ELEMENT_ARRAY_BUFFER);
    prim.indices = accessor(iv, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                            p.mesh.indices.size());
    out.primitives.push_back(prim);
  }

  void material(const Material& m) {
    tinygltf::Material out;
    out.name = m.name;
    // Copied without conversion; glTF reads these factors as linear, so the document must hold
    // linear colours.
    out.pbrMetallicRoughness.baseColorFactor = {m.base_color.r, m.base_color.g, m.base_color.b,
                                                m.base_color.a};
    out.pbrMetallicRoughness.metallicFactor = m.metallic;
    out.pbrMetallicRoughness.roughnessFactor = m.roughness;
    out.emissiveFactor = {m.emissive.r, m.emissive.g, m.emissive.b};
    out.doubleSided = m.double_sided;
    model_.materials.push_back(out);
  }

  // Puts everything in one scene. For parents {-1, 0, 1} the scene lists node 0, node 0 gets child
  // 1 and node 1 gets child 2. Mesh and skin are copied as plain numbers, so skins may be written
  // later; -1 means none.
  void nodes(const std::vector<Node>& nodes) {
    model_.scenes.emplace_back();
    model_.defaultScene = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const Node& n = nodes[i];
      tinygltf::Node out;
      out.name = n.name;
      if (n.translation != glm::vec3(0.0F)) {
        out.translation = {n.translation.x, n.translation.y, n.translation.z};
      }
      if (n.rotation != glm::quat(1.0F, 0.0F, 0.0F, 0.0F)) {
        // glTF stores quaternions as x, y, z, w, while the glm constructor in the test above takes
        // w first.
        out.rotation = {n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w};
      }
      out.mesh = n.mesh;
      out.skin = n.skin;
      model_.nodes.push_back(out);
      if (n.parent < 0) {
        model_.scenes[0].nodes.push_back(static_cast<int>(i));
      } else {
        // The parent must already be in the model to receive its child. The strict comparison also
        // rules out a node being its own parent, and with it any cycle.
        CHECK(static_cast<std::size_t>(n.parent) < i, "a parent node comes before its child");
        model_.nodes[static_cast<std::size_t>(n.parent)].children.push_back(static_cast<int>(i));
      }
    }
  }

  void skin(const Skin& s) {
    std::vector<float> matrices;
    // glm and glTF are both column-major, so the outer loop walks columns; the translation lands
    // in floats 12 to 14. Matrix j belongs to joint j.
    for (const glm::mat4& m : s.inverse_binds) {
      for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
          matrices.push_back(m[c][r]);
        }
      }
    }
    tinygltf::Skin out;
    out.name = s.name;
    out.joints = s.joints;
    out.skeleton = s.skeleton;
    out.inverseBindMatrices = floats(matrices, TINYGLTF_TYPE_MAT4, 0);
    model_.skins.push_back(out);
  }

  // Gives each track its own sampler and channel, whose numbering restarts with every clip. A
  // track needs at least one key, because the first and last times are read directly, and its
  // times must ascend for those two to be the accessor's minimum and maximum.
  void clip(const Clip& c) {
    tinygltf::Animation out;
    out.name = c.name;
    for (const Track& t : c.tracks) {
      const bool rotation = t.path == TrackPath::Rotation;
      std::vector<float> values;
      for (const glm::vec4& v : t.values) {
        // A translation drops the fourth component and is written as VEC3; a rotation keeps it and
        // is written as VEC4.
        values.insert(values.end(), {v.x, v.y, v.z});
        if (rotation) {
          values.push_back(v.w);
        }
      }
      tinygltf::AnimationSampler sampler;
      sampler.input = floats(t.times, TINYGLTF_TYPE_SCALAR, 0, {t.times.front()}, {t.times.back()});
      sampler.output = floats(values, rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, 0);
      sampler.interpolation = "LINEAR";
      out.samplers.push_back(sampler);
      tinygltf::AnimationChannel channel;
      channel.sampler = static_cast<int>(out.samplers.size() - 1);
      channel.target_node = t.node;
      channel.target_path = rotation ? "rotation" : "translation";
      out.channels.push_back(channel);
    }
    model_.animations.push_back(out);
  }

  tinygltf::Model& model() { return model_; }

 private:
  tinygltf::Model model_;
};

}  // namespace

std::vector<std::uint8_t> encode_glb(const Document& document) {
  ModelWriter writer;
  for (const Material& m : document.materials) {
    writer.material(m);
  }
  for (const MeshEntry& entry : document.meshes) {
    tinygltf::Mesh mesh;
    mesh.name = entry.name;
    for (const Primitive& p : entry.primitives) {
      // With three materials, 0 to 2 pass. Unlike a node's mesh or skin, -1 is not accepted here
      // as "none".
      CHECK(p.material >= 0 && static_cast<std::size_t>(p.material) < document.materials.size(),
            "a primitive's material exists");
      writer.primitive(mesh, p, entry.layout);
    }
    writer.model().meshes.push_back(mesh);
  }
  writer.nodes(document.nodes);
  for (const Skin& s : document.skins) {
    writer.skin(s);
  }
  for (const Clip& c : document.clips) {
    writer.clip(c);
  }
  writer.model().buffers[0].name = "data";
  tinygltf::TinyGLTF gltf;
  std::ostringstream stream;
  // The two flags turn pretty-printing off and select the binary form.
  const bool written = gltf.WriteGltfSceneToStream(&writer.model(), stream, false, true);
  CHECK(written, "the glTF writer accepts our model");
  const std::string bytes = stream.str();
  return {bytes.begin(), bytes.end()};
}

Document static_model(const std::string& name, std::vector<Material> materials,
                      std::vector<Primitive> primitives) {
  Document doc;
  doc.materials = std::move(materials);
  // Empty primitives would be invalid glTF; a prop simply skips a material it does not use.
  std::vector<Primitive> used;
  // Dropping primitives leaves the material list untouched, so the material indices of those kept
  // still hold.
  for (Primitive& p : primitives) {
    if (!p.mesh.indices.empty()) {
      used.push_back(std::move(p));
    }
  }
  doc.meshes.push_back({name, std::move(used), MeshLayout{}});
  doc.nodes.push_back(Node{.name = name, .mesh = 0});
  return doc;
}

}  // namespace quillmere::assetgen
