// Arena quads, boxes, edge trims, mesh finishing and mip chains.
#include "render/arena_mesh_builder.hpp"

#include <algorithm>
#include <utility>

#include "eng/core/check.hpp"

namespace quillmere::render {
namespace {

// Appends quads to the five parallel lists of an ArenaMeshBuilder and turns the result into a
// mesh. Faces and boxes both go through push_quad for the vertices and push_indices for the
// triangles; the edge trims are boxes whose lip texture coordinates are rescaled afterwards.
// finish_arena_mesh comes last, since it moves the lists out and leaves the builder empty.
// build_mip_chain shares nothing with the builder and works on image bytes alone.
constexpr float CM_PER_M = 100.0f;
constexpr glm::vec3 POST_COLOUR{0.14f, 0.15f, 0.18f};
constexpr float POST_SPACING = 2.0f;
constexpr float POST_HALF_WIDTH = 0.05f;
constexpr float POST_DEPTH = 0.05f;
constexpr float POST_END_CLEARANCE = 0.5f;
constexpr float LIP_DEPTH = 0.06f;
constexpr float LIP_HEIGHT = 0.32f;
constexpr float LIP_TEXTURE_HEIGHT = 0.25f;  // of the texture on the lip's height

// Both windings split the quad along the diagonal k to k + 2; swapping the last two indices of
// each triangle turns it to face the other way. With k = 4 a positive face gets 4 5 6, 4 6 7 and a
// negative one 4 6 5, 4 7 6.
void push_indices(ArenaMeshBuilder& b, std::uint32_t k, bool facing_positive) {
  if (facing_positive) {
    b.indices.insert(b.indices.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
  } else {
    b.indices.insert(b.indices.end(), {k, k + 2, k + 1, k, k + 3, k + 2});
  }
}

void push_quad(ArenaMeshBuilder& b, const std::array<glm::vec3, 4>& corners, glm::vec3 normal,
               const std::array<glm::vec2, 4>& uvs, glm::vec4 colour) {
  for (std::size_t i = 0; i < 4; ++i) {
    b.positions.push_back(corners[i]);
    b.normals.push_back(normal);
    b.uvs.push_back(uvs[i]);
    b.colors.push_back(colour);
  }
}

// World-space texture coordinates of a face point: (z, y) on x faces, (x, z) on y faces and
// (x, y) on z faces.
glm::vec2 world_uv(glm::vec3 p, std::uint32_t axis) {
  switch (axis) {
    case 0:
      return {p.z, p.y};
    case 1:
      return {p.x, p.z};
    default:
      return {p.x, p.y};
  }
}

// Lip texture coordinates repeat once per metre along the edge and a quarter up its height.
void scale_lip_uvs(ArenaMeshBuilder& lips, std::size_t first, glm::vec2 scale) {
  for (std::size_t i = first; i < lips.uvs.size(); ++i) lips.uvs[i] *= scale;
}

// std::min / std::max of the edge and its offset; a NaN offset gives the edge itself.
float low(float e, float offset) {
  const float o = e + offset;
  return o < e ? o : e;
}
// Together with low this orders a box's two sides whichever way the offset points: edge 10 with
// offset -0.06 gives 9.94 and 10, with +0.06 it gives 10 and 10.06.
float high(float e, float offset) {
  const float o = e + offset;
  return o > e ? o : e;
}

}  // namespace

std::array<glm::vec3, 4> quad_on_axis_plane(const std::array<glm::vec2, 4>& points,
                                            std::uint32_t axis, float plane) {
  CHECK(axis < 3, "index out of bounds");
  std::array<glm::vec3, 4> corners{};
  for (std::size_t k = 0; k < 4; ++k) {
    // For axis 1 the plane lands in y, the point's u in z and its v in x. This cyclic order makes
    // u, v and the axis right-handed, so points counter-clockwise in (u, v) are counter-clockwise
    // seen from the positive side.
    corners[k][int(axis)] = plane;
    corners[k][int(arena::u_axis(axis))] = points[k].x;
    corners[k][int(arena::v_axis(axis))] = points[k].y;
  }
  return corners;
}

void add_face(ArenaMeshBuilder& b, const arena::PaintSurface& face, float tile) {
  const float ua = float(face.u_origin) / CM_PER_M;
  // Origin and extent are summed before the division, so a neighbour whose origin equals that sum
  // gets the identical float and no crack opens between them. Origin 250 and width 150 give 2.5
  // and 4.
  const float ub = float(face.u_origin + face.width) / CM_PER_M;
  const float va = float(face.v_origin) / CM_PER_M;
  const float vb = float(face.v_origin + face.height) / CM_PER_M;
  const std::array<glm::vec3, 4> corners = quad_on_axis_plane(
      {{{ua, va}, {ub, va}, {ub, vb}, {ua, vb}}}, face.axis, float(face.plane) / CM_PER_M);
  const bool positive = face.side == 1;
  glm::vec3 normal(0.0f);
  normal[int(face.axis)] = positive ? 1.0f : -1.0f;
  std::array<glm::vec2, 4> uvs{};
  // The coordinates come from world metres, not from the face's own corner: with a tile of 4, a
  // point at 6 m gets 1.5 on every face. The tile must not be 0.
  for (std::size_t k = 0; k < 4; ++k) uvs[k] = world_uv(corners[k], face.axis) / tile;
  // Taken before push_quad grows the list, so it is the index of the quad's first vertex.
  const auto k = std::uint32_t(b.positions.size());
  push_quad(b, corners, normal, uvs, glm::vec4(face.colour, 1.0f));
  push_indices(b, k, positive);
}

void add_box(ArenaMeshBuilder& b, glm::vec3 lo, glm::vec3 hi, glm::vec3 colour) {
  struct BoxFace {
    glm::vec3 normal;
    std::array<glm::vec3, 4> corners;
  };
  const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
  // Each side face steps up in y from its first corner to its second, so the second texture
  // coordinate runs up the height. scale_lip_uvs relies on that order.
  const std::array<BoxFace, 5> faces{{
      {{1, 0, 0}, {{{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}}},
      {{-1, 0, 0}, {{{x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}}}},
      {{0, 1, 0}, {{{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}}},
      {{0, 0, 1}, {{{x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}}}},
      {{0, 0, -1}, {{{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}}},
  }};
  for (const BoxFace& face : faces) {
    const auto k = std::uint32_t(b.positions.size());
    push_quad(b, face.corners, face.normal, {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
              glm::vec4(colour, 1.0f));
    // The corner lists are already counter-clockwise from outside, so even the faces toward -x and
    // -z take the positive winding.
    push_indices(b, k, true);
  }
}

void add_edge_trim_x(const EdgeTrim& t, float e, float o) {
  // Posts start one spacing in and stop short of the end: an edge from 0 to 10 gets them at 2, 4,
  // 6 and 8, and an edge of 2.5 m or less gets none.
  for (float x = t.start + POST_SPACING; x < t.end - POST_END_CLEARANCE; x += POST_SPACING) {
    add_box(*t.posts, {x - POST_HALF_WIDTH, t.bottom, low(e, POST_DEPTH * o)},
            {x + POST_HALF_WIDTH, t.top, high(e, POST_DEPTH * o)}, POST_COLOUR);
  }
  // The lips of several edges can share one builder; remembering the old size keeps earlier lips
  // from being scaled again.
  const std::size_t first = t.lips->uvs.size();
  add_box(*t.lips, {t.start, t.bottom, low(e, LIP_DEPTH * o)},
          {t.end, t.bottom + LIP_HEIGHT, high(e, LIP_DEPTH * o)}, glm::vec3(1.0f));
  scale_lip_uvs(*t.lips, first, {std::max(t.end - t.start, LIP_DEPTH), LIP_TEXTURE_HEIGHT});
}

// The same layout as add_edge_trim_x with x and z exchanged, so a change to one belongs in the
// other.
void add_edge_trim_z(const EdgeTrim& t, float e, float o) {
  for (float z = t.start + POST_SPACING; z < t.end - POST_END_CLEARANCE; z += POST_SPACING) {
    add_box(*t.posts, {low(e, POST_DEPTH * o), t.bottom, z - POST_HALF_WIDTH},
            {high(e, POST_DEPTH * o), t.top, z + POST_HALF_WIDTH}, POST_COLOUR);
  }
  const std::size_t first = t.lips->uvs.size();
  add_box(*t.lips, {low(e, LIP_DEPTH * o), t.bottom, t.start},
          {high(e, LIP_DEPTH * o), t.bottom + LIP_HEIGHT, t.end}, glm::vec3(1.0f));
  scale_lip_uvs(*t.lips, first, {std::max(LIP_DEPTH, t.end - t.start), LIP_TEXTURE_HEIGHT});
}

eng::Mesh finish_arena_mesh(ArenaMeshBuilder&& b, bool tangents) {
  eng::Mesh mesh;
  mesh.positions = std::move(b.positions);
  mesh.normals = std::move(b.normals);
  mesh.uv0 = std::move(b.uvs);
  mesh.colors = std::move(b.colors);
  mesh.indices = std::move(b.indices);
  // A moved-from vector has no guaranteed content; the reset makes quad_count 0 and the builder
  // ready for reuse.
  b = ArenaMeshBuilder{};
  if (tangents) {
    // The call inside the check does the work on the mesh; a result that tests true counts as
    // failure.
    CHECK(!eng::generate_tangents(mesh), "arena mesh has the attributes tangents need");
  }
  return mesh;
}

eng::Image build_mip_chain(eng::Image image) {
  // This return precedes the format check, so an empty or one-texel-wide image passes in any
  // format.
  if (image.data.empty() || image.width < 2) return image;
  CHECK(eng::bytes_per_pixel(image.format) == 4 && image.mip_levels == 1 && image.layers == 1 &&
            image.data.size() == std::size_t(image.width) * image.height * 4,
        "mip chains are built from one level of RGBA8 pixels");
  std::uint32_t w = image.width, h = image.height, levels = 1;
  std::size_t last = 0;  // where the last level starts in data
  // Each level has at most a quarter of the bytes of the one before, so the whole chain adds less
  // than a third and the resizes below need no reallocation.
  image.data.reserve(image.data.size() + image.data.size() / 3 + 16);
  while (h > 1) {
    const std::uint32_t next_w = w / 2, next_h = h / 2;
    const std::size_t next = image.data.size();
    image.data.resize(next + std::size_t(next_w) * next_h * 4);
    const std::size_t row = std::size_t(w) * 4;
    for (std::uint32_t y = 0; y < next_h; ++y) {
      for (std::uint32_t x = 0; x < next_w; ++x) {
        // Offsets are in bytes from the start of data. Halving rounds down, so an odd last column
        // or row is not read: width 5 uses columns 0 to 3.
        const std::size_t t00 = last + 2 * y * row + std::size_t(2 * x) * 4;
        const std::size_t t10 = t00 + 4, t01 = t00 + row, t11 = t01 + 4;
        const std::size_t out = next + (std::size_t(y) * next_w + x) * 4;
        for (std::size_t c = 0; c < 4; ++c) {
          const unsigned sum = unsigned(image.data[t00 + c]) + image.data[t10 + c] +
                               image.data[t01 + c] + image.data[t11 + c];
          // Four bytes sum to at most 1020, hence the wider type; 255, 255, 255 and 254 give 1019,
          // stored as 254.
          image.data[out + c] = std::uint8_t(sum >> 2);
        }
      }
    }
    ++levels;
    last = next;
    // Width 2 or 3 has just produced width 1, and halving that would give an empty level. A 4 x 16
    // image goes to 2 x 8, then 1 x 4, and stops here.
    if (w < 4) break;
    w = next_w;
    h = next_h;
  }
  image.mip_levels = levels;
  return image;
}

}  // namespace quillmere::render
