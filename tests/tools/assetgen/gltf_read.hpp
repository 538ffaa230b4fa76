// Test helpers that read generated GLB files back through tinygltf's loader.
#pragma once

#include <tiny_gltf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace assetgen_test {

// Turns GLB bytes into a tinygltf model and derives plain geometry from it, so tests can compare
// numbers instead of parsing glTF. Bytes enter through load_glb, and read_accessor is the one
// place where raw buffer data becomes typed elements. A pose, either at rest or sampled from an
// animation, goes through globals to give node matrices, and world_vertices and bounds turn the
// rest pose into points and a box. The distance helpers work on mesh triangles directly and do not
// use the node matrices. Nothing is cached between calls, so each helper reads the model afresh.
struct Loaded {
  tinygltf::Model model;
  std::string warnings;
};

// Gives nullopt when the loader reports failure, and the error text is dropped. Warnings do not
// count as failure; they travel with the model so that the caller can decide.
inline std::optional<Loaded> load_glb(const std::vector<std::uint8_t>& bytes) {
  Loaded out;
  tinygltf::TinyGLTF loader;
  std::string error;
  if (!loader.LoadBinaryFromMemory(&out.model, &error, &out.warnings, bytes.data(),
                                   static_cast<unsigned int>(bytes.size()))) {
    return std::nullopt;
  }
  return out;
}

// Copies an accessor's elements out, checking that the data lies inside its buffer.
template <typename T>
std::vector<T> read_accessor(const tinygltf::Model& m, int index) {
  // A negative index becomes a huge size_t in the cast, so at() throws instead of reading out of
  // range.
  const tinygltf::Accessor& a = m.accessors.at(static_cast<std::size_t>(index));
  const tinygltf::BufferView& v = m.bufferViews.at(static_cast<std::size_t>(a.bufferView));
  const auto& data = m.buffers.at(static_cast<std::size_t>(v.buffer)).data;
  const std::size_t start = v.byteOffset + a.byteOffset;
  // Elements are taken as tightly packed, so T must match the accessor's component type and count
  // exactly. For example, 3 vec3 elements are 36 bytes: starting at byte 100 they need a buffer of
  // at least 136 bytes and a view of at least 36. Data that fails the test comes back as an empty
  // vector.
  if (start + a.count * sizeof(T) > data.size() || a.count * sizeof(T) > v.byteLength) {
    return {};
  }
  std::vector<T> out(a.count);
  std::memcpy(out.data(), data.data() + start, a.count * sizeof(T));
  return out;
}

inline std::map<std::string, int> nodes_by_name(const tinygltf::Model& m) {
  std::map<std::string, int> out;
  for (std::size_t i = 0; i < m.nodes.size(); ++i) {
    // emplace keeps the first entry, so when nodes share a name the lowest index wins.
    out.emplace(m.nodes[i].name, static_cast<int>(i));
  }
  return out;
}

// Inverts the child lists into one parent index per node, with -1 marking a root. A child index
// outside the node list throws from at().
inline std::vector<int> parents(const tinygltf::Model& m) {
  std::vector<int> out(m.nodes.size(), -1);
  for (std::size_t i = 0; i < m.nodes.size(); ++i) {
    for (const int c : m.nodes[i].children) {
      out.at(static_cast<std::size_t>(c)) = static_cast<int>(i);
    }
  }
  return out;
}

// Both vectors are indexed by node number and have one entry per node. Scale is not part of a
// pose.
struct LocalPose {
  std::vector<glm::vec3> translation;
  std::vector<glm::quat> rotation;
};

inline LocalPose rest_pose(const tinygltf::Model& m) {
  LocalPose p;
  for (const tinygltf::Node& n : m.nodes) {
    p.translation.push_back(n.translation.empty()
                                ? glm::vec3(0.0F)
                                : glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
    // glTF stores a quaternion as x, y, z, w while the glm constructor takes w first, hence index
    // 3 leading. An absent rotation becomes the identity.
    p.rotation.push_back(
        n.rotation.empty()
            ? glm::quat(1.0F, 0.0F, 0.0F, 0.0F)
            : glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                        static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
  }
  return p;
}

// The pose of animation `clip` at time t (linear keys, slerp for rotations).
inline LocalPose animated_pose(const tinygltf::Model& m, std::size_t clip, float t) {
  // Starting from the rest pose means that nodes without a channel, and channels for other paths
  // such as scale, keep their rest values.
  LocalPose p = rest_pose(m);
  const tinygltf::Animation& a = m.animations.at(clip);
  for (const tinygltf::AnimationChannel& c : a.channels) {
    const tinygltf::AnimationSampler& s = a.samplers.at(static_cast<std::size_t>(c.sampler));
    const std::vector<float> times = read_accessor<float>(m, s.input);
    std::size_t k = 0;
    // Finds the last key at or before t. With keys at 0, 0.5 and 1 and t = 0.6, k ends at 1.
    while (k + 1 < times.size() && times[k + 1] <= t) {
      ++k;
    }
    const std::size_t k1 = std::min(k + 1, times.size() - 1);
    // On the last key k1 equals k, and the test avoids dividing by a zero interval. In the example
    // above f is (0.6 - 0.5) / 0.5 = 0.2. The clamp holds the first key's value for any t before
    // it.
    const float f =
        k1 == k ? 0.0F : std::clamp((t - times[k]) / (times[k1] - times[k]), 0.0F, 1.0F);
    const auto node = static_cast<std::size_t>(c.target_node);
    if (c.target_path == "rotation") {
      const auto v = read_accessor<glm::vec4>(m, s.output);
      const glm::quat a0(v[k].w, v[k].x, v[k].y, v[k].z);
      const glm::quat a1(v[k1].w, v[k1].x, v[k1].y, v[k1].z);
      p.rotation[node] = glm::slerp(a0, a1, f);
    } else if (c.target_path == "translation") {
      const auto v = read_accessor<glm::vec3>(m, s.output);
      p.translation[node] = glm::mix(v[k], v[k1], f);
    }
  }
  return p;
}

// Expects a pose with one entry per node of the same model.
inline std::vector<glm::mat4> globals(const tinygltf::Model& m, const LocalPose& pose) {
  const std::vector<int> parent = parents(m);
  std::vector<glm::mat4> out(m.nodes.size(), glm::mat4(1.0F));
  std::vector<bool> done(m.nodes.size(), false);
  // Nodes may come in any order in general: resolve parents first.
  for (std::size_t pass = 0; pass < m.nodes.size(); ++pass) {
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
      const int p = parent[i];
      if (done[i] || (p >= 0 && !done[static_cast<std::size_t>(p)])) {
        continue;
      }
      glm::mat4 local = glm::mat4_cast(pose.rotation[i]);
      // Writing the translation into the fourth column of a pure rotation matrix gives translation
      // times rotation, so the node turns about its own origin before it moves.
      local[3] = glm::vec4(pose.translation[i], 1.0F);
      out[i] = p < 0 ? local : out[static_cast<std::size_t>(p)] * local;
      done[i] = true;
    }
  }
  return out;
}

// Every vertex of every mesh node in model space at rest.
inline std::vector<glm::vec3> world_vertices(const tinygltf::Model& m) {
  const std::vector<glm::mat4> g = globals(m, rest_pose(m));
  std::vector<glm::vec3> out;
  for (std::size_t n = 0; n < m.nodes.size(); ++n) {
    if (m.nodes[n].mesh < 0) {
      continue;
    }
    for (const auto& prim : m.meshes.at(static_cast<std::size_t>(m.nodes[n].mesh)).primitives) {
      // A mesh used by two nodes is visited twice, once with each matrix. A primitive without
      // POSITION throws from at().
      for (const glm::vec3 p : read_accessor<glm::vec3>(m, prim.attributes.at("POSITION"))) {
        out.emplace_back(g[n] * glm::vec4(p, 1.0F));
      }
    }
  }
  return out;
}

// Starts inside out, so the first point sets both corners. An empty point list leaves min above
// max.
struct Box {
  glm::vec3 min{1e30F};
  glm::vec3 max{-1e30F};
};

inline Box bounds(const std::vector<glm::vec3>& points) {
  Box b;
  for (const glm::vec3 p : points) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

inline float point_triangle_distance(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  // Closest point on the triangle, found by which corner, edge or face region p projects into.
  const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return glm::length(p - a);
  const glm::vec3 bp = p - b;
  const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return glm::length(p - b);
  const float vc = d1 * d4 - d3 * d2;
  // d1 - d3 is the squared length of ab, so the quotient is the fraction along the edge. With a at
  // the origin, b = (2, 0, 0), c = (0, 2, 0) and p = (0.5, -1, 0), d1 is 1 and d3 is -3, giving
  // 1/4 and the closest point (0.5, 0, 0).
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return glm::length(p - (a + ab * (d1 / (d1 - d3))));
  const glm::vec3 cp = p - c;
  const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return glm::length(p - c);
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return glm::length(p - (a + ac * (d2 / (d2 - d6))));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return glm::length(p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))));
  // Every corner and edge region has returned by now, so p projects inside the face. Dividing by
  // the sum turns the three areas into weights that add up to 1.
  const float denom = 1.0F / (va + vb + vc);
  return glm::length(p - (a + ab * (vb * denom) + ac * (vc * denom)));
}

// Distance from p to the nearest triangle of the static model.
inline float surface_distance(const tinygltf::Model& m, glm::vec3 p) {
  // Stays at this value when the model has no triangles, which makes any upper limit in a test
  // fail.
  float best = 1e30F;
  for (const auto& mesh : m.meshes) {
    for (const auto& prim : mesh.primitives) {
      const auto pos = read_accessor<glm::vec3>(m, prim.attributes.at("POSITION"));
      // Indices are read as 32-bit values, three to a triangle. Positions are used as stored in
      // the mesh, so the result is in model space only where the mesh nodes have no transform of
      // their own.
      const auto idx = read_accessor<std::uint32_t>(m, prim.indices);
      for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        best = std::min(best,
                        point_triangle_distance(p, pos[idx[i]], pos[idx[i + 1]], pos[idx[i + 2]]));
      }
    }
  }
  return best;
}

}  // namespace assetgen_test
