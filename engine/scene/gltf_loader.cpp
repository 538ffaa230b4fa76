// The GLB loader: tinygltf parses, then every index, accessor and view is checked here before
// use, and embedded images are decoded by our own decoder.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <string>

#include "eng/scene/gltf_accessors.hpp"
#include "eng/scene/scene.hpp"

namespace eng {
namespace {

using gltf::read_floats;
using gltf::read_uints;

// tinygltf's own image path is not memory-safe: it gets a callback that reads nothing.
bool skip_image(tinygltf::Image*, const int, std::string*, std::string*, int, int,
                const unsigned char*, int, void*) {
  // Reporting success lets parsing continue; read_images decodes the pixels later from the buffer
  // views.
  return true;
}

// The caller must make sure that 4 bytes exist at `at`. The copy allows any alignment and takes
// the host's byte order, which matches GLB on little-endian machines.
std::uint32_t read_u32(std::span<const std::uint8_t> b, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// The GLB container itself: header, then a JSON chunk and an optional BIN chunk inside the file.
std::optional<std::string> check_container(std::span<const std::uint8_t> b) {
  // 12 bytes of file header plus 8 of the first chunk's header.
  if (b.size() < 20) return "file too short for a GLB header";
  if (read_u32(b, 0) != 0x46546C67u) return "not a GLB file";
  if (read_u32(b, 4) != 2u) return "unsupported GLB version";
  // The stated length may be shorter than the data; bytes after it are not walked here.
  const std::size_t total = read_u32(b, 8);
  if (total > b.size() || total < 20) return "GLB length does not match the file";
  std::size_t at = 12;
  int chunk = 0;
  // `at` never passes total, so the subtractions can't wrap. With total 100, a first chunk of 80
  // bytes moves `at` from 12 to 100 and ends the walk.
  while (at < total) {
    if (total - at < 8) return "truncated GLB chunk header";
    const std::size_t length = read_u32(b, at);
    const std::uint32_t type = read_u32(b, at + 4);
    if (length > total - at - 8) return "GLB chunk runs past the file";
    if (chunk == 0 && type != 0x4E4F534Au) return "first GLB chunk is not JSON";
    at += 8 + length;
    ++chunk;
  }
  return std::nullopt;
}

// Absent references are -1 in tinygltf and count as out of range here, so callers test optional
// ones for >= 0 first.
bool in_range(int index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

// Regroups a flat array into vectors of N. Leftover floats would be dropped, so callers pass data
// read with the accessor type that matches N.
template <int N>
std::vector<glm::vec<N, float>> to_vecs(const std::vector<float>& f) {
  std::vector<glm::vec<N, float>> out(f.size() / N);
  for (std::size_t i = 0; i < out.size(); ++i) {
    for (int c = 0; c < N; ++c) out[i][c] = f[i * N + static_cast<std::size_t>(c)];
  }
  return out;
}

bool all_finite(const std::vector<float>& f) {
  return std::all_of(f.begin(), f.end(), [](float v) { return std::isfinite(v); });
}

// One vertex attribute: absent, or as long as the positions.
template <int N>
bool read_attribute(const tinygltf::Model& model, const tinygltf::Primitive& p, const char* name,
                    int type, std::size_t vertices, std::vector<glm::vec<N, float>>& out,
                    std::string& error) {
  auto it = p.attributes.find(name);
  // Absence is not an error: `out` stays empty, and an empty array is how the mesh shows that it
  // lacks the attribute.
  if (it == p.attributes.end()) return true;
  std::optional<std::vector<float>> f = read_floats(model, it->second, type, error);
  if (!f) return false;
  out = to_vecs<N>(*f);
  if (out.size() != vertices || !all_finite(*f)) {
    error = std::string(name) + " does not match the positions";
    return false;
  }
  return true;
}

// Positions are read first because their count is the length required of the other attributes. Any
// failure drops the whole mesh, so no half-filled one gets out.
std::optional<Mesh> read_primitive(const tinygltf::Model& model, const tinygltf::Primitive& p,
                                   std::string& error) {
  // A mode of -1 means that none was given, and glTF's default is triangles.
  if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) {
    error = "primitive is not a triangle list";
    return std::nullopt;
  }
  auto pos = p.attributes.find("POSITION");
  if (pos == p.attributes.end()) {
    error = "primitive without POSITION";
    return std::nullopt;
  }
  Mesh mesh;
  std::optional<std::vector<float>> positions =
      read_floats(model, pos->second, TINYGLTF_TYPE_VEC3, error);
  if (!positions) return std::nullopt;
  if (!all_finite(*positions)) {
    error = "POSITION holds a non-finite value";
    return std::nullopt;
  }
  mesh.positions = to_vecs<3>(*positions);
  const std::size_t n = mesh.positions.size();
  if (!read_attribute<3>(model, p, "NORMAL", TINYGLTF_TYPE_VEC3, n, mesh.normals, error) ||
      !read_attribute<2>(model, p, "TEXCOORD_0", TINYGLTF_TYPE_VEC2, n, mesh.uv0, error) ||
      !read_attribute<4>(model, p, "TANGENT", TINYGLTF_TYPE_VEC4, n, mesh.tangents, error) ||
      !read_attribute<4>(model, p, "WEIGHTS_0", TINYGLTF_TYPE_VEC4, n, mesh.weights, error)) {
    return std::nullopt;
  }
  if (auto c = p.attributes.find("COLOR_0"); c != p.attributes.end()) {
    // Colours may have three or four components, so the accessor's type is looked up first. A bad
    // index falls back to four, and the read below then reports it as out of range.
    const int type = in_range(c->second, model.accessors.size())
                         ? model.accessors[static_cast<std::size_t>(c->second)].type
                         : TINYGLTF_TYPE_VEC4;
    if (type == TINYGLTF_TYPE_VEC3) {
      std::vector<glm::vec3> rgb;
      if (!read_attribute<3>(model, p, "COLOR_0", TINYGLTF_TYPE_VEC3, n, rgb, error))
        return std::nullopt;
      // Colours without alpha become opaque.
      for (const glm::vec3& v : rgb) mesh.colors.emplace_back(v, 1.0f);
    } else if (!read_attribute<4>(model, p, "COLOR_0", TINYGLTF_TYPE_VEC4, n, mesh.colors, error)) {
      return std::nullopt;
    }
  }
  if (auto j = p.attributes.find("JOINTS_0"); j != p.attributes.end()) {
    std::optional<std::vector<std::uint32_t>> joints =
        read_uints(model, j->second, TINYGLTF_TYPE_VEC4, error);
    if (!joints) return std::nullopt;
    if (joints->size() != n * 4) {
      error = "JOINTS_0 does not match the positions";
      return std::nullopt;
    }
    mesh.joints.resize(n);
    for (std::size_t i = 0; i < joints->size(); ++i) {
      // Checked before the cast to 16 bits below, which could otherwise wrap a large index into a
      // valid-looking one.
      if ((*joints)[i] >= MAX_SKIN_JOINTS) {
        error = "joint index beyond the joint limit";
        return std::nullopt;
      }
      // Four joints per vertex: flat index 6 is component 2 of vertex 1.
      mesh.joints[i / 4][static_cast<int>(i % 4)] = static_cast<std::uint16_t>((*joints)[i]);
    }
  }
  // Both empty means an unskinned mesh; one without the other can't be skinned.
  if (mesh.joints.empty() != mesh.weights.empty()) {
    error = "JOINTS_0 and WEIGHTS_0 must come together";
    return std::nullopt;
  }
  // Without indices the list stays empty and the vertices are taken in order.
  if (p.indices >= 0) {
    std::optional<std::vector<std::uint32_t>> idx =
        read_uints(model, p.indices, TINYGLTF_TYPE_SCALAR, error);
    if (!idx) return std::nullopt;
    mesh.indices = std::move(*idx);
  }
  // A count of 4 leaves a remainder of 1 and is refused, since the last triangle would be
  // incomplete.
  if (mesh.element_count() % 3 != 0 || !is_well_formed(mesh)) {
    error = "primitive indices out of range or not whole triangles";
    return std::nullopt;
  }
  return mesh;
}

// Meshes keep the model's order, so node references to a mesh index carry over unchanged. The same
// holds for materials, images and skins.
bool read_meshes(const tinygltf::Model& model, Scene& scene, std::string& error) {
  for (const tinygltf::Mesh& m : model.meshes) {
    SceneMesh out;
    for (const tinygltf::Primitive& p : m.primitives) {
      std::optional<Mesh> mesh = read_primitive(model, p, error);
      if (!mesh) return false;
      // Compared with the model's list because the scene's materials are read only after the
      // meshes.
      if (p.material >= 0 && !in_range(p.material, model.materials.size())) {
        error = "primitive names a missing material";
        return false;
      }
      ScenePrimitive prim{std::move(*mesh), std::nullopt, {}};
      if (p.material >= 0) prim.material = static_cast<std::uint32_t>(p.material);
      out.primitives.push_back(std::move(prim));
    }
    scene.meshes.push_back(std::move(out));
  }
  return true;
}

// The image index behind a texture reference, if any and valid.
std::optional<std::uint32_t> texture_image(const tinygltf::Model& model, int texture, bool& bad) {
  // A negative index means that the material has no such texture, which is fine; `bad` is set only
  // for a reference that leads nowhere. It is never cleared here, so one flag can gather the
  // results of several calls.
  if (texture < 0) return std::nullopt;
  if (!in_range(texture, model.textures.size())) {
    bad = true;
    return std::nullopt;
  }
  const int source = model.textures[static_cast<std::size_t>(texture)].source;
  if (!in_range(source, model.images.size())) {
    bad = true;
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(source);
}

// Fewer than four values, as when the factor is left out, give the fallback whole; nothing is
// filled in piecemeal.
glm::vec4 factor4(const std::vector<double>& v, glm::vec4 fallback) {
  if (v.size() < 4) return fallback;
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
          static_cast<float>(v[3])};
}

bool read_materials(const tinygltf::Model& model, Scene& scene, std::string& error) {
  for (const tinygltf::Material& m : model.materials) {
    SceneMaterial out;
    const tinygltf::PbrMetallicRoughness& pbr = m.pbrMetallicRoughness;
    out.material.base_color = factor4(pbr.baseColorFactor, glm::vec4(1.0f));
    out.material.metallic = static_cast<float>(pbr.metallicFactor);
    out.material.perceptual_roughness = static_cast<float>(pbr.roughnessFactor);
    if (m.emissiveFactor.size() >= 3) {
      out.material.emissive = {static_cast<float>(m.emissiveFactor[0]),
                               static_cast<float>(m.emissiveFactor[1]),
                               static_cast<float>(m.emissiveFactor[2]), 1.0f};
    }
    // Other alpha modes leave the material's default in place.
    if (m.alphaMode == "BLEND") out.material.alpha_mode = AlphaMode::Blend;
    out.material.double_sided = m.doubleSided;
    // Culling is turned off too, or the back faces of a double-sided material would not be drawn.
    if (m.doubleSided) out.material.cull_mode = FaceCulling::None;
    bool bad = false;
    out.base_color_image = texture_image(model, pbr.baseColorTexture.index, bad);
    out.normal_map_image = texture_image(model, m.normalTexture.index, bad);
    out.emissive_image = texture_image(model, m.emissiveTexture.index, bad);
    if (bad) {
      error = "material " + m.name + " names a missing texture or image";
      return false;
    }
    scene.materials.push_back(std::move(out));
  }
  return true;
}

bool read_images(const tinygltf::Model& model, Scene& scene, std::string& error) {
  // Normal maps hold data, not colours.
  std::vector<bool> linear(model.images.size(), false);
  // Needs the materials to be read already. Their image indices were checked by texture_image, so
  // they can index directly. An image used both as a normal map and as a colour is decoded as
  // linear for both uses.
  for (const SceneMaterial& m : scene.materials) {
    if (m.normal_map_image) linear[*m.normal_map_image] = true;
  }
  for (std::size_t i = 0; i < model.images.size(); ++i) {
    const tinygltf::Image& image = model.images[i];
    // Only images stored in a buffer view are accepted; one given by URI ends the load.
    if (image.bufferView < 0) {
      error = "image " + std::to_string(i) + " is not embedded";
      return false;
    }
    std::optional<std::vector<std::uint8_t>> bytes =
        gltf::read_view(model, image.bufferView, error);
    if (!bytes) return false;
    ImageDecodeResult decoded =
        decode_image(*bytes, linear[i] ? ImageFormat::Rgba8Linear : ImageFormat::Rgba8Srgb);
    if (!decoded.image) {
      error = "image " + std::to_string(i) + ": " + decoded.error;
      return false;
    }
    scene.images.push_back(std::move(*decoded.image));
  }
  return true;
}

Transform node_transform(const tinygltf::Node& n) {
  Transform t;
  // A full matrix takes precedence over separate translation, rotation and scale. Both glTF and
  // glm store columns first, so the 16 values are copied in order. Skew and perspective are split
  // off by the decomposition and dropped, as a Transform is filled only with scale, rotation and
  // translation.
  if (n.matrix.size() == 16) {
    glm::mat4 m;
    for (int i = 0; i < 16; ++i)
      glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
    glm::vec3 skew;
    glm::vec4 perspective;
    // A singular matrix has no placement to recover.
    if (!glm::decompose(m, t.scale, t.rotation, t.translation, skew, perspective))
      return Transform{};
    return t;
  }
  if (n.translation.size() == 3) {
    t.translation = {static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                     static_cast<float>(n.translation[2])};
  }
  if (n.rotation.size() == 4) {
    // glTF stores x, y, z, w while this constructor takes w first, hence index 3 in front.
    // Normalizing absorbs rounding in the file.
    t.rotation = glm::normalize(
        glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                  static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
  }
  if (n.scale.size() == 3) {
    t.scale = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
               static_cast<float>(n.scale[2])};
  }
  return t;
}

bool read_nodes(const tinygltf::Model& model, Scene& scene, std::string& error) {
  const std::size_t count = model.nodes.size();
  // All nodes exist before the loop, so a parent can mark a child that comes later in the list,
  // and the references taken below stay valid.
  scene.nodes.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const tinygltf::Node& n = model.nodes[i];
    SceneNode& out = scene.nodes[i];
    out.name = n.name;
    out.transform = node_transform(n);
    if (n.mesh >= 0) {
      if (!in_range(n.mesh, model.meshes.size())) return error = "node names a missing mesh", false;
      out.mesh = static_cast<std::uint32_t>(n.mesh);
    }
    if (n.skin >= 0) {
      if (!in_range(n.skin, model.skins.size())) return error = "node names a missing skin", false;
      out.skin = static_cast<std::uint32_t>(n.skin);
    }
    for (int c : n.children) {
      if (!in_range(c, count)) return error = "node names a missing child", false;
      SceneNode& child = scene.nodes[static_cast<std::size_t>(c)];
      // A parent already set means that the child is listed twice, under one node or two. A node
      // naming itself is caught here as well.
      if (child.parent || static_cast<std::size_t>(c) == i)
        return error = "node has two parents", false;
      child.parent = static_cast<std::uint32_t>(i);
      out.children.push_back(static_cast<std::uint32_t>(c));
    }
  }
  // A cycle leaves nodes that never reach a root.
  for (std::size_t i = 0; i < count; ++i) {
    // In a tree of `count` nodes no chain of parents is longer than count - 1, so more than
    // `count` steps proves a loop. The name paths built for animations rely on this check to end.
    std::size_t steps = 0;
    for (std::optional<std::uint32_t> at = scene.nodes[i].parent; at;
         at = scene.nodes[*at].parent) {
      if (++steps > count) return error = "node hierarchy has a cycle", false;
    }
  }
  // A file that names no default scene uses its first one.
  const int which = model.defaultScene >= 0 ? model.defaultScene : 0;
  if (!model.scenes.empty()) {
    if (!in_range(which, model.scenes.size())) return error = "default scene out of range", false;
    for (int r : model.scenes[static_cast<std::size_t>(which)].nodes) {
      // A root with a parent would be reached twice, once as a root and once as a child.
      if (!in_range(r, count) || scene.nodes[static_cast<std::size_t>(r)].parent) {
        return error = "scene root is missing or not top-level", false;
      }
      scene.roots.push_back(static_cast<std::uint32_t>(r));
    }
  } else {
    // With no scenes at all, each node without a parent becomes a root.
    for (std::size_t i = 0; i < count; ++i) {
      if (!scene.nodes[i].parent) scene.roots.push_back(static_cast<std::uint32_t>(i));
    }
  }
  return true;
}

bool read_skins(const tinygltf::Model& model, Scene& scene, std::string& error) {
  for (const tinygltf::Skin& s : model.skins) {
    SceneSkin out;
    // An empty skin is refused, as is one with more joints than the limit that also bounds vertex
    // joint indices.
    if (s.joints.empty() || s.joints.size() > MAX_SKIN_JOINTS)
      return error = "skin joint count out of range", false;
    for (int j : s.joints) {
      if (!in_range(j, model.nodes.size())) return error = "skin names a missing joint", false;
      out.joints.push_back(static_cast<std::uint32_t>(j));
    }
    // Identity matrices stand when the file gives none, as glTF defines. Otherwise there must be
    // exactly one matrix per joint, so 3 joints need 48 floats.
    out.inverse_bind_matrices.assign(out.joints.size(), glm::mat4(1.0f));
    if (s.inverseBindMatrices >= 0) {
      std::optional<std::vector<float>> f =
          read_floats(model, s.inverseBindMatrices, TINYGLTF_TYPE_MAT4, error);
      if (!f) return false;
      if (f->size() != out.joints.size() * 16 || !all_finite(*f)) {
        return error = "inverse bind matrices do not match the joints", false;
      }
      for (std::size_t j = 0; j < out.joints.size(); ++j) {
        std::memcpy(glm::value_ptr(out.inverse_bind_matrices[j]), f->data() + j * 16,
                    16 * sizeof(float));
      }
    }
    scene.skins.push_back(std::move(out));
  }
  // Skinned meshes index their skin's joints.
  for (const SceneNode& n : scene.nodes) {
    // This pass runs over the finished nodes because only a node pairs a mesh with a skin; the
    // same mesh may be used with skins of different sizes. Meshes and nodes must therefore be read
    // before skins.
    if (!n.mesh || !n.skin) continue;
    for (const ScenePrimitive& p : scene.meshes[*n.mesh].primitives) {
      for (const glm::u16vec4& j : p.mesh.joints) {
        // The largest of the four is enough to check. With 3 joints an index of 3 fails, even if
        // its weight is zero.
        const std::size_t top = std::max({j.x, j.y, j.z, j.w});
        if (top >= scene.skins[*n.skin].joints.size())
          return error = "vertex joint beyond its skin", false;
      }
    }
  }
  return true;
}

}  // namespace

// Defined with the animation code and declared here by hand, so both signatures must stay the same
// or linking fails.
bool read_animations(const tinygltf::Model& model, Scene& scene, std::string& error);

// Checks the container, lets tinygltf parse it, then builds the scene in stages that each report
// through one error string. The scene is local and is handed out only when every stage succeeds,
// so callers never see a partial one.
LoadResult<Scene> load_glb(std::span<const std::uint8_t> bytes) {
  if (std::optional<std::string> bad = check_container(bytes)) return LoadResult<Scene>::fail(*bad);
  tinygltf::TinyGLTF reader;
  // Must be set before parsing, or tinygltf would use its own image handling.
  reader.SetImageLoader(skip_image, nullptr);
  tinygltf::Model model;
  std::string err;
  std::string warn;
  const bool ok = reader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                              static_cast<unsigned int>(bytes.size()));
  // An error message counts as failure even when the parser returns true. If it fails without one,
  // the warning text is reported instead.
  if (!ok || !err.empty()) return LoadResult<Scene>::fail("glTF: " + (err.empty() ? warn : err));
  // Warnings are fatal as well, so a file that tinygltf only partly understood is not loaded.
  if (!warn.empty()) return LoadResult<Scene>::fail("glTF: " + warn);
  Scene scene;
  std::string error;
  // The order matters: images need the materials to pick their format, skins need meshes and
  // nodes, and animations need the nodes. Evaluation stops at the first failure, so the error
  // comes from that stage.
  if (!read_meshes(model, scene, error) || !read_materials(model, scene, error) ||
      !read_images(model, scene, error) || !read_nodes(model, scene, error) ||
      !read_skins(model, scene, error) || !read_animations(model, scene, error)) {
    return LoadResult<Scene>::fail(error);
  }
  return LoadResult<Scene>::ok(std::move(scene));
}

}  // namespace eng
