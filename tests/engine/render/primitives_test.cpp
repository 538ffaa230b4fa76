// Primitive builders: counts, unit normals that agree with the winding, and
// tangent generation on good and degenerate meshes.
#include "eng/render/primitives.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "eng/render/mesh.hpp"

namespace {

// Builds meshes with the primitive functions and holds them to expected counts and geometric
// rules, then edits them and checks what changed. The table from builder_cases feeds one test that
// puts every mesh through the same checks, while the later tests make their own meshes. Two kinds
// of optional appear: icosphere and compute_aabb return their result in one, whereas merge_mesh
// and generate_tangents return an error, so has_value() being false means success for those two.
struct BuilderCase {
  std::string name;
  std::function<eng::Mesh()> build;
  std::size_t vertices;
  std::size_t indices;
};

// Expected counts are written out from the shape. Faces with their own normals share no vertices,
// so a cube has 6 x 4 = 24 and 6 x 6 = 36 indices. Round shapes repeat the seam column: 48 annulus
// segments need 2 x 49 = 98 vertices. An icosphere with n subdivisions has 10(n + 1)² + 2
// vertices, so 92 for n = 2.
std::vector<BuilderCase> builder_cases() {
  // The capsule row is 6 rings of 9 vertices, with a fan of 8 triangles at each pole and 3 bands
  // of 8 quads between. The closed cylinder adds 16 vertices per cap, each cap filled by 14
  // triangles: 2 x 14 x 3 = 84 indices.
  return {
      {"cube", [] { return eng::cube(1.0f); }, 24, 36},
      {"cuboid",
       [] {
         return eng::cuboid({2, 3, 4});
       },
       24, 36},
      {"plane",
       [] {
         return eng::plane({4, 4});
       },
       4, 6},
      {"plane_subdivided",
       [] {
         // Three subdivisions cut each side into 4 cells, giving 5 x 5 = 25 vertices and 16 x 6 =
         // 96 indices.
         return eng::plane({4, 2}, 3);
       },
       25, 96},
      {"quad",
       [] {
         return eng::quad({2, 1});
       },
       4, 6},
      {"icosphere_0", [] { return *eng::icosphere(1.0f, 0); }, 12, 60},
      {"icosphere_2", [] { return *eng::icosphere(0.13f, 2); }, 92, 540},
      {"capsule", [] { return eng::capsule(0.5f, 1.0f, 8, 4); }, 6 * 9, 8 * 3 * 2 + 3 * 8 * 6},
      {"annulus", [] { return eng::annulus(0.9f, 1.0f, 48); }, 98, 288},
      {"ellipse",
       [] {
         return eng::ellipse({2.84f, 1.0f}, 64);
       },
       65, 192},
      {"cylinder_open", [] { return eng::cylinder(1.0f, 2.0f, 16, 2, false); }, 51, 192},
      {"cylinder_closed", [] { return eng::cylinder(1.0f, 2.0f, 16, 1, true); }, 34 + 32, 96 + 84},
  };
}

TEST(PrimitiveBuilders, CountsNormalsAndWinding) {
  for (const BuilderCase& c : builder_cases()) {
    SCOPED_TRACE(c.name);
    const eng::Mesh mesh = c.build();
    // This has to stop the test on failure, because the triangle loop below uses the indices to
    // read positions and normals directly.
    ASSERT_TRUE(eng::is_well_formed(mesh));
    EXPECT_EQ(mesh.vertex_count(), c.vertices);
    EXPECT_EQ(mesh.indices.size(), c.indices);
    ASSERT_EQ(mesh.normals.size(), mesh.vertex_count());
    ASSERT_EQ(mesh.uv0.size(), mesh.vertex_count());
    for (const glm::vec3& n : mesh.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
    // Counter-clockwise front faces: the face normal points the way of the vertex normals.
    for (std::size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
      const std::uint32_t a = mesh.indices[k], b = mesh.indices[k + 1], c2 = mesh.indices[k + 2];
      // The cross product of two edges points out of the counter-clockwise side, and its length is
      // twice the triangle's area. A zero length would leave no direction to compare, so it is
      // ruled out first.
      const glm::vec3 face =
          glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c2] - mesh.positions[a]);
      ASSERT_GT(glm::length(face), 0.0f) << "triangle " << k / 3 << " has no area";
      // Left as a sum: only the sign of the dot product matters, and dividing by three would not
      // change it.
      const glm::vec3 avg = mesh.normals[a] + mesh.normals[b] + mesh.normals[c2];
      ASSERT_GT(glm::dot(face, avg), 0.0f) << "triangle " << k / 3 << " faces inward";
    }
  }
}

TEST(PrimitiveBuilders, IcosphereRefusesTooManyVertices) {
  // 10 x 80² + 2 = 64002 is still accepted. One more subdivision would need 10 x 81² + 2 = 65612
  // vertices and returns no mesh.
  EXPECT_EQ(eng::icosphere_vertex_count(79), 64002u);
  EXPECT_TRUE(eng::icosphere(1.0f, 79).has_value());
  EXPECT_FALSE(eng::icosphere(1.0f, 80).has_value());
}

TEST(PrimitiveBuilders, IcosphereVerticesLieOnTheSphere) {
  const eng::Mesh mesh = *eng::icosphere(2.5f, 3);
  for (const glm::vec3& p : mesh.positions) EXPECT_NEAR(glm::length(p), 2.5f, 1e-4f);
  const eng::Aabb box = *eng::compute_aabb(mesh);
  EXPECT_NEAR(box.max.y, 2.5f, 1e-4f);
  EXPECT_NEAR(box.min.y, -2.5f, 1e-4f);
}

TEST(PrimitiveBuilders, BoundsMatchTheRequestedSize) {
  const eng::Aabb box = *eng::compute_aabb(eng::cuboid({2, 3, 4}));
  EXPECT_EQ(box.min, glm::vec3(-1, -1.5f, -2));
  EXPECT_EQ(box.max, glm::vec3(1, 1.5f, 2));
  // The second argument is half the length of the straight part, so the top lies at 1.0 + 0.5 =
  // 1.5.
  const eng::Aabb pill = *eng::compute_aabb(eng::capsule(0.5f, 1.0f));
  EXPECT_NEAR(pill.max.y, 1.5f, 1e-5f);
  EXPECT_NEAR(pill.min.y, -1.5f, 1e-5f);
  // A mesh without vertices has no bounds, which is told apart from a box of zero size.
  EXPECT_FALSE(eng::compute_aabb(eng::Mesh{}).has_value());
}

TEST(MeshEdits, BakedRotationAndTranslationMoveVerticesNormalsAndTangents) {
  eng::Mesh ring = eng::annulus(2.84f, 3.0f, 64);
  ASSERT_FALSE(eng::generate_tangents(ring).has_value());
  // Laid on the floor facing up, as floor rings are.
  eng::rotate_mesh(ring, glm::quat(0.7071068f, -0.7071068f, 0.0f, 0.0f));  // w, x, y, z
  // The rotation has to come first. It turns about the origin, so an offset of 0.05 along y
  // applied earlier would end up along z.
  eng::translate_mesh(ring, {0, 0.05f, 0});
  for (const glm::vec3& n : ring.normals) EXPECT_NEAR(n.y, 1.0f, 1e-5f);
  for (const glm::vec3& p : ring.positions) EXPECT_NEAR(p.y, 0.05f, 1e-5f);
  // Rotating the normals but not the tangents would leave some pairs no longer perpendicular.
  for (std::size_t i = 0; i < ring.tangents.size(); ++i) {
    EXPECT_NEAR(glm::dot(glm::vec3(ring.tangents[i]), ring.normals[i]), 0.0f, 1e-5f);
  }
}

TEST(MeshEdits, MergeShiftsIndicesAndRefusesMismatchedAttributes) {
  eng::Mesh a = eng::cube(1.0f);
  const eng::Mesh b = eng::quad({1, 1});
  ASSERT_FALSE(eng::merge_mesh(a, b).has_value());
  EXPECT_EQ(a.vertex_count(), 28u);
  EXPECT_EQ(a.indices.size(), 42u);
  // The appended indices are shifted by the 24 vertices already in the cube, so they still point
  // at the quad's own vertices.
  EXPECT_EQ(a.indices.back(), 24u + b.indices.back());
  EXPECT_TRUE(eng::is_well_formed(a));

  // An empty target takes on the other mesh's attributes instead of counting as a mismatch.
  eng::Mesh empty;
  ASSERT_FALSE(eng::merge_mesh(empty, b).has_value());
  EXPECT_EQ(empty.vertex_count(), 4u);

  eng::Mesh coloured = b;
  coloured.colors.assign(4, glm::vec4(1));
  eng::Mesh lines = b;
  lines.topology = eng::PrimitiveTopology::LineList;
  eng::Mesh broken = b;
  broken.indices.push_back(99);
  struct Case {
    const char* name;
    const eng::Mesh* other;
    eng::MergeError error;
  };
  const Case cases[] = {
      {"extra colours", &coloured, eng::MergeError::AttributeMismatch},
      {"line list", &lines, eng::MergeError::TopologyMismatch},
      {"index out of range", &broken, eng::MergeError::Malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each refusal gets a fresh cube, and its vertex count must still be 24 afterwards, so
    // merge_mesh has to check everything before it appends.
    eng::Mesh into = eng::cube(1.0f);
    EXPECT_EQ(eng::merge_mesh(into, *c.other), c.error);
    EXPECT_EQ(into.vertex_count(), 24u);  // untouched
  }
}

TEST(TangentGeneration, GivesUnitTangentsPerpendicularToNormals) {
  eng::Mesh mesh = eng::cube(1.0f);
  ASSERT_FALSE(eng::generate_tangents(mesh).has_value());
  ASSERT_EQ(mesh.tangents.size(), mesh.vertex_count());
  for (std::size_t i = 0; i < mesh.vertex_count(); ++i) {
    const glm::vec3 t(mesh.tangents[i]);
    EXPECT_NEAR(glm::length(t), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(t, mesh.normals[i]), 0.0f, 1e-5f);
    // The w component holds only the sign that orients the bitangent, so it is compared exactly.
    EXPECT_EQ(std::abs(mesh.tangents[i].w), 1.0f);
  }
  // On the quad u grows along +x and v down -y, so the bitangent (up the image) is +y.
  eng::Mesh flat = eng::quad({1, 1});
  ASSERT_FALSE(eng::generate_tangents(flat).has_value());
  EXPECT_NEAR(flat.tangents[0].x, 1.0f, 1e-5f);
  // The bitangent is not stored; it is rebuilt as cross(normal, tangent) times w, and a wrong sign
  // in w would make it point down.
  const glm::vec3 bitangent =
      glm::cross(flat.normals[0], glm::vec3(flat.tangents[0])) * flat.tangents[0].w;
  EXPECT_NEAR(bitangent.y, 1.0f, 1e-5f);
}

TEST(TangentGeneration, FailsCleanlyOnBadInput) {
  eng::Mesh collapsed_uv = eng::quad({1, 1});
  // With every corner at the same texture point the triangles have no area in uv space, so no
  // direction of growing u exists.
  for (glm::vec2& uv : collapsed_uv.uv0) uv = {0.5f, 0.5f};
  eng::Mesh no_uv = eng::quad({1, 1});
  no_uv.uv0.clear();
  eng::Mesh lines = eng::quad({1, 1});
  // Five indices are left, which is not a multiple of three.
  lines.indices.pop_back();
  eng::Mesh bad_index = eng::quad({1, 1});
  bad_index.indices[0] = 99;
  struct Case {
    const char* name;
    eng::Mesh mesh;
    eng::TangentError error;
  };
  // The reference is not const because generate_tangents works on the mesh in place.
  for (Case& c :
       std::vector<Case>{{"collapsed uv", collapsed_uv, eng::TangentError::Degenerate},
                         {"no uv", no_uv, eng::TangentError::MissingAttribute},
                         {"partial triangle", lines, eng::TangentError::NotTriangles},
                         {"index out of range", bad_index, eng::TangentError::MissingAttribute}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(eng::generate_tangents(c.mesh), c.error);
    // A failed call leaves no partly filled tangent array behind.
    EXPECT_TRUE(c.mesh.tangents.empty());
  }
}

}  // namespace
