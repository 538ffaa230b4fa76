// The arena mesh toolkit: face quads and their world-space tiling, boxes, edge trims, finishing
// with tangents, and the mip chain's stopping rules and averaging.
#include "render/arena_mesh_builder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere::render {
namespace {

using Indices = std::vector<std::uint32_t>;

arena::PaintSurface face(std::uint32_t axis, std::uint8_t side, std::int32_t plane,
                         glm::ivec2 origin, glm::ivec2 extent) {
  arena::PaintSurface f;
  f.axis = axis;
  f.side = side;
  f.plane = plane;
  f.u_origin = origin.x;
  f.v_origin = origin.y;
  f.width = extent.x;
  f.height = extent.y;
  f.colour = {0.3f, 0.4f, 0.5f};
  f.drawn = 1;
  return f;
}

TEST(ArenaFace, FacingNegativeXPointsDownTheAxisAndReversesTheWinding) {
  ArenaMeshBuilder b;
  add_face(b, face(0, 0, 250, {0, 100}, {300, 200}), 4.0f);
  ASSERT_EQ(b.positions.size(), 4u);
  for (const glm::vec3& n : b.normals) EXPECT_EQ(n, glm::vec3(-1, 0, 0));
  EXPECT_EQ(b.indices, (Indices{0, 2, 1, 0, 3, 2}));
  // x faces: u along y, v along z; the plane is centimetres turned into metres.
  EXPECT_EQ(b.positions[0], glm::vec3(2.5f, 0.0f, 1.0f));
  EXPECT_EQ(b.positions[2], glm::vec3(2.5f, 3.0f, 3.0f));
  // Texture coordinates are (z, y) / tile.
  EXPECT_EQ(b.uvs[2], glm::vec2(3.0f / 4.0f, 3.0f / 4.0f));
  EXPECT_EQ(b.colors[0], glm::vec4(0.3f, 0.4f, 0.5f, 1.0f));

  // Counter-clockwise seen from -x: the first triangle's normal points along -x.
  const glm::vec3 p0 = b.positions[b.indices[0]], p1 = b.positions[b.indices[1]],
                  p2 = b.positions[b.indices[2]];
  EXPECT_LT(glm::cross(p1 - p0, p2 - p0).x, 0.0f);
}

TEST(ArenaFace, UpFacingQuadsAreCounterClockwiseFromAbove) {
  ArenaMeshBuilder b;
  add_face(b, face(1, 1, 0, {-100, -200}, {200, 400}), 6.0f);
  EXPECT_EQ(b.indices, (Indices{0, 1, 2, 0, 2, 3}));
  const glm::vec3 n = glm::cross(b.positions[1] - b.positions[0], b.positions[2] - b.positions[0]);
  EXPECT_GT(n.y, 0.0f);
  EXPECT_EQ(b.normals[0], glm::vec3(0, 1, 0));
}

TEST(ArenaFace, TilingIsContinuousAcrossNeighbouringFaces) {
  ArenaMeshBuilder b;
  // Floor faces: u along z, v along x; one ends at x = 5.9 m, the next starts at 6.1 m.
  add_face(b, face(1, 1, 0, {0, 0}, {100, 590}), 6.0f);
  add_face(b, face(1, 1, 0, {0, 610}, {100, 100}), 6.0f);
  EXPECT_FLOAT_EQ(b.uvs[2].x, 5.9f / 6.0f);
  EXPECT_FLOAT_EQ(b.uvs[4].x, 6.1f / 6.0f);
}

TEST(ArenaQuad, AnAxisOfThreeStopsTheProgram) {
  EXPECT_DEATH(quad_on_axis_plane({}, 3, 0.0f), "index out of bounds");
}

TEST(ArenaBox, FiveFacesWithoutABottomEvenWhenFlat) {
  ArenaMeshBuilder b;
  add_box(b, glm::vec3(1.0f), glm::vec3(1.0f), {1, 1, 1});
  EXPECT_EQ(b.quad_count(), 5u);
  EXPECT_EQ(b.indices.size(), 30u);

  ArenaMeshBuilder c;
  add_box(c, {0, 0, 0}, {1, 2, 3}, {0.5f, 0.5f, 0.5f});
  for (const glm::vec3& n : c.normals) EXPECT_NE(n, glm::vec3(0, -1, 0));
  for (std::size_t q = 0; q < 5; ++q) {
    const std::uint32_t* i = &c.indices[q * 6];
    const glm::vec3 cross =
        glm::cross(c.positions[i[1]] - c.positions[i[0]], c.positions[i[2]] - c.positions[i[0]]);
    EXPECT_GT(glm::dot(cross, c.normals[i[0]]), 0.0f) << "face " << q;
    EXPECT_EQ(c.uvs[q * 4 + 2], glm::vec2(1, 1));
  }
}

TEST(EdgeTrim, PostsEveryTwoMetresClearOfTheEndAndOneLip) {
  struct Case {
    float length;
    std::vector<float> posts;  // post centres along the edge
  };
  for (const Case& c : {Case{2.5f, {}}, Case{6.0f, {2.0f, 4.0f}}}) {
    ArenaMeshBuilder posts, lips;
    const EdgeTrim trim{0.0f, c.length, 1.0f, 2.0f, &posts, &lips};
    add_edge_trim_x(trim, 5.0f, -1.0f);
    ASSERT_EQ(posts.quad_count(), 5 * c.posts.size()) << c.length;
    for (std::size_t p = 0; p < c.posts.size(); ++p) {
      // The +x face of each post sits 5 cm past its centre; posts stand outside the edge.
      EXPECT_FLOAT_EQ(posts.positions[p * 20].x, c.posts[p] + 0.05f);
      EXPECT_FLOAT_EQ(posts.positions[p * 20].z, 4.95f);
    }
    ASSERT_EQ(lips.quad_count(), 5u);
    // The lip's texture repeats once per metre along the edge and a quarter up its height.
    EXPECT_FLOAT_EQ(lips.uvs[2].x, c.length);
    EXPECT_FLOAT_EQ(lips.uvs[2].y, 0.25f);
  }

  ArenaMeshBuilder posts, lips;
  add_edge_trim_z(EdgeTrim{0.0f, 6.0f, 0.0f, 1.0f, &posts, &lips}, -3.0f, 1.0f);
  EXPECT_EQ(posts.quad_count(), 10u);
  EXPECT_FLOAT_EQ(lips.positions[0].x, -3.0f + 0.06f);  // +x face of the lip, outward of x = -3
}

TEST(ArenaMesh, FinishingKeepsTheListsAndAddsTangentsWhenAsked) {
  ArenaMeshBuilder b;
  add_face(b, face(1, 1, 0, {0, 0}, {200, 200}), 6.0f);
  const eng::Mesh plain = finish_arena_mesh(ArenaMeshBuilder(b), false);
  EXPECT_EQ(plain.positions.size(), 4u);
  EXPECT_EQ(plain.colors.size(), 4u);
  EXPECT_TRUE(plain.tangents.empty());
  const eng::Mesh mapped = finish_arena_mesh(std::move(b), true);
  ASSERT_EQ(mapped.tangents.size(), 4u);
  EXPECT_NEAR(glm::dot(glm::vec3(mapped.tangents[0]), mapped.normals[0]), 0.0f, 1e-5f);
}

eng::Image gradient(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> data(std::size_t(w) * h * 4);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(i * 7);
  return *eng::Image::from_pixels(w, h, eng::ImageFormat::Rgba8Linear, std::move(data));
}

TEST(MipChain, StopsAtHeightOneOrAfterALevelMadeFromAWidthBelowFour) {
  struct Case {
    std::uint32_t w, h, levels;
  };
  for (const Case& c : {Case{4, 16, 3}, Case{1, 8, 1}, Case{1024, 1024, 11}, Case{128, 128, 8},
                        Case{16, 1, 1}, Case{8, 2, 2}}) {
    const eng::Image image = build_mip_chain(gradient(c.w, c.h));
    EXPECT_EQ(image.mip_levels, c.levels) << c.w << "x" << c.h;
    EXPECT_EQ(image.data.size(), *eng::Image::byte_size(c.w, c.h, 1, image.format, c.levels))
        << c.w << "x" << c.h;
  }
}

TEST(MipChain, AveragesEachBlockOfFourRoundingDown) {
  std::vector<std::uint8_t> data{10, 20, 30, 255, 11, 21, 31, 255,
                                 12, 22, 32, 255, 13, 23, 33, 255};
  const eng::Image image =
      build_mip_chain(*eng::Image::from_pixels(2, 2, eng::ImageFormat::Rgba8Srgb, data));
  ASSERT_EQ(image.mip_levels, 2u);
  EXPECT_EQ(std::vector<std::uint8_t>(image.data.begin() + 16, image.data.end()),
            (std::vector<std::uint8_t>{11, 21, 31, 255}));
}

TEST(MipChain, AnImageWithoutPixelsComesBackUnchanged) {
  eng::Image empty;
  empty.width = 64;
  empty.height = 64;
  EXPECT_EQ(build_mip_chain(empty).mip_levels, 1u);
}

}  // namespace
}  // namespace quillmere::render
