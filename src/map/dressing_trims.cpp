// The dressing's trim geometry: boxes appended to the seven builders, from the arena's boxes and
// from the fixed yard layout.
#include "map/dressing_trims.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quillmere::map {
namespace {

using render::add_box;

constexpr float CM_PER_M = 100.0f;
constexpr glm::vec3 WHITE{1.0f};

// A box's corners in metres.
struct Extent {
  glm::vec3 lo;
  glm::vec3 hi;
  float dx() const { return hi.x - lo.x; }
  float dz() const { return hi.z - lo.z; }
};
Extent metres(const arena::ArenaBox& box) {
  return {glm::vec3(box.min) / CM_PER_M, glm::vec3(box.max) / CM_PER_M};
}

// A box given along a run (on x or on z) and across it, in world axes.
eng::Aabb run_box(bool along_x, glm::vec2 along, glm::vec2 across, glm::vec2 y) {
  if (along_x) return {{along.x, y.x, across.x}, {along.y, y.y, across.y}};
  return {{across.x, y.x, along.x}, {across.y, y.y, along.y}};
}

void add_run_box(render::ArenaMeshBuilder& b, bool along_x, glm::vec2 along, glm::vec2 across,
                 glm::vec2 y, glm::vec3 colour) {
  const eng::Aabb box = run_box(along_x, along, across, y);
  add_box(b, box.min, box.max, colour);
}

// Perimeter walls: buttresses every 6 m on the face toward the middle, from 2 m past the start
// while they end more than 1 m before the end.
void add_buttresses(DressingBuilders& b, const Extent& e) {
  const bool along_x = e.dx() > e.dz();
  const float start = along_x ? e.lo.x : e.lo.z;
  const float end = along_x ? e.hi.x : e.hi.z;
  const glm::vec3 centre = (e.lo + e.hi) * 0.5f;
  const float face =
      along_x ? (centre.z > 0.0f ? e.lo.z : e.hi.z) : (centre.x > 0.0f ? e.lo.x : e.hi.x);
  for (float t = start + 2.0f; t < end - 1.0f; t += 6.0f) {
    b.standing.push_back(run_box(along_x, {t - 0.18f, t + 0.18f}, {face - 0.14f, face + 0.14f},
                                 {0.0f, e.hi.y + 0.15f}));
  }
}

// Blocks and tall walls of 1 m or more: corner posts, dark edge posts and hazard lips.
void add_block_trim(DressingBuilders& b, const Extent& e) {
  if (e.hi.y < 1.0f) return;
  const float top = e.hi.y - 0.1f;
  for (const float x : {e.lo.x, e.hi.x}) {
    for (const float z : {e.lo.z, e.hi.z}) {
      b.standing.push_back({{x - 0.14f, e.lo.y, z - 0.14f}, {x + 0.14f, top, z + 0.14f}});
    }
  }
  const render::EdgeTrim along_x{e.lo.x, e.hi.x, e.lo.y, top, &b.dark, &b.hazard};
  render::add_edge_trim_x(along_x, e.lo.z, -1.0f);
  render::add_edge_trim_x(along_x, e.hi.z, 1.0f);
  const render::EdgeTrim along_z{e.lo.z, e.hi.z, e.lo.y, top, &b.dark, &b.hazard};
  render::add_edge_trim_z(along_z, e.lo.x, -1.0f);
  render::add_edge_trim_z(along_z, e.hi.x, 1.0f);
}

void add_tread_plate(DressingBuilders& b, const Extent& e) {
  add_box(b.metal, {e.lo.x - 0.02f, e.hi.y - 0.05f, e.lo.z - 0.02f},
          {e.hi.x + 0.02f, e.hi.y + 0.012f, e.hi.z + 0.02f}, METAL_COLOUR);
}

// A side within 18 m of z = 0 of a walkway along x is left open through x = 0.
bool in_centre_gap(bool along_x, float side, float t, float e) {
  return along_x && std::abs(side) < 18.0f && t < 1.5f && e > -1.5f;
}

// Railings of one walkway side: a post and two rails per segment of up to 2 m.
void add_railing(DressingBuilders& b, bool along_x, float start, float end, float side,
                 float deck) {
  const glm::vec2 across{side - 0.025f, side + 0.025f};
  for (float t = start;;) {
    const float e = std::min(t + 2.0f, end);
    if (!in_centre_gap(along_x, side, t, e)) {
      add_run_box(b.metal, along_x, {t - 0.025f, t + 0.025f}, across,
                  {deck - 0.025f, deck + 1.075f}, METAL_COLOUR);
      add_run_box(b.metal, along_x, {t - 0.025f, e + 0.025f}, across,
                  {deck + 0.525f, deck + 0.575f}, METAL_COLOUR);
      add_run_box(b.metal, along_x, {t - 0.025f, e + 0.025f}, across,
                  {deck + 1.025f, deck + 1.075f}, METAL_COLOUR);
    }
    if (e >= end - 0.01f) break;
    t = e;
  }
}

// Raised walkways: railings and cross beams when longer than 1 cm, and always two girders.
void add_walkway_trim(DressingBuilders& b, const Extent& e) {
  const bool along_x = e.dx() > e.dz();
  const float start = along_x ? e.lo.x : e.lo.z;
  const float end = along_x ? e.hi.x : e.hi.z;
  const float s0 = along_x ? e.lo.z : e.lo.x;
  const float s1 = along_x ? e.hi.z : e.hi.x;
  if (end - 0.01f > start) {
    for (const float side : {s0, s1}) add_railing(b, along_x, start, end, side, e.hi.y);
    for (float t = start; t < end - 0.01f; t += 1.5f) {
      add_run_box(b.dark, along_x, {t - 0.04f, t + 0.04f},
                  {std::min(s0, s1) - 0.04f, std::max(s0, s1) + 0.04f},
                  {e.lo.y - 0.26f, e.lo.y + 0.04f}, DARK_COLOUR);
    }
  }
  for (const float side : {s0, s1}) {
    add_run_box(b.dark, along_x, {start - 0.05f, end + 0.05f}, {side - 0.05f, side + 0.05f},
                {e.lo.y - 0.27f, e.lo.y + 0.05f}, DARK_COLOUR);
  }
}

// A flat strip on the floor between heights 2 and 6 mm.
void add_floor_strip(render::ArenaMeshBuilder& b, glm::vec2 lo, glm::vec2 hi, glm::vec3 colour) {
  add_box(b, {lo.x, 0.002f, lo.y}, {hi.x, 0.006f, hi.y}, colour);
}

}  // namespace

void add_box_trim(DressingBuilders& builders, const arena::ArenaBox& box) {
  const Extent e = metres(box);
  switch (box.kind) {
    case arena::BoxKind::BoundaryWall:
      add_buttresses(builders, e);
      break;
    case arena::BoxKind::Block:
    case arena::BoxKind::TallWall:
      add_block_trim(builders, e);
      break;
    case arena::BoxKind::Step:
      add_tread_plate(builders, e);
      break;
    case arena::BoxKind::Bridge:
      add_walkway_trim(builders, e);
      break;
    default:
      break;
  }
}

void add_floor_markings(DressingBuilders& builders) {
  for (const float z : {-9.0f, 9.0f}) {
    for (int k = 0; k < 15; ++k) {
      const float x0 = -24.0f + 3.2f * float(k), x1 = -22.4f + 3.2f * float(k);
      add_floor_strip(builders.marking, {x0, z - 0.06f}, {x1, z + 0.06f}, MARKING_COLOUR);
    }
  }
  add_floor_strip(builders.marking, {-10.5f, -10.5f}, {10.5f, -10.4f}, MARKING_COLOUR);
  add_floor_strip(builders.marking, {-10.5f, 10.4f}, {10.5f, 10.5f}, MARKING_COLOUR);
  add_floor_strip(builders.marking, {-10.5f, -10.5f}, {-10.4f, 10.5f}, MARKING_COLOUR);
  add_floor_strip(builders.marking, {10.4f, -10.5f}, {10.5f, 10.5f}, MARKING_COLOUR);
  // The stripes run 47 times along the 47 m lines, half a texture across their width.
  for (const glm::vec2 x : {glm::vec2(-24.5f, -24.0f), glm::vec2(24.0f, 24.5f)}) {
    const std::size_t first = builders.hazard.uvs.size();
    add_floor_strip(builders.hazard, {x.x, -23.5f}, {x.y, 23.5f}, WHITE);
    for (std::size_t i = first; i < builders.hazard.uvs.size(); ++i) {
      builders.hazard.uvs[i] *= glm::vec2(47.0f, 0.5f);
    }
  }
}

void add_team_bands(DressingBuilders& builders, const arena::ArenaBox& box) {
  if (box.kind != arena::BoxKind::TallWall) return;
  const Extent e = metres(box);
  render::ArenaMeshBuilder& band =
      e.lo.x + e.hi.x <= 0.0f ? builders.west_band : builders.east_band;
  const float under_top = e.hi.y - 0.5f;
  const float above_foot = e.lo.y + 2.6f;
  for (const float b : {under_top, above_foot}) {
    add_box(band, {e.lo.x - 0.2f, b, e.lo.z - 0.2f}, {e.hi.x + 0.2f, b + 0.32f, e.hi.z + 0.2f},
            WHITE);
    if (std::max(e.dx(), e.dz()) <= 3.5f) break;
  }
}

void add_shed_lights(DressingBuilders& builders) {
  struct WallStrip {
    glm::vec2 a;
    glm::vec2 b;
  };
  constexpr std::array<WallStrip, 3> WALL_STRIPS{{
      {{-28.0f, -14.0f}, {-24.0f, -14.0f}},
      {{-22.0f, -20.0f}, {-22.0f, -17.0f}},
      {{-31.0f, -20.0f}, {-31.0f, -17.0f}},
  }};
  render::ArenaMeshBuilder& lamp = builders.lamp;
  for (const float s : {1.0f, -1.0f}) {
    for (const glm::vec2 at : SHED_LAMPS) {
      const glm::vec2 p = at * s;
      add_box(lamp, {p.x - 1.1f, 2.48f, p.y - 0.12f}, {p.x + 1.1f, 2.56f, p.y + 0.12f}, WHITE);
    }
    for (const WallStrip& strip : WALL_STRIPS) {
      const glm::vec2 a = strip.a * s, b = strip.b * s;
      add_box(lamp, {std::min(a.x, b.x) - 0.06f, 2.3f, std::min(a.y, b.y) - 0.06f},
              {std::max(a.x, b.x) + 0.06f, 2.5f, std::max(a.y, b.y) + 0.06f}, WHITE);
    }
    for (float t = -4.5f; t < 4.6f; t += 3.0f) {
      const float z0 = (t - 0.5f) * s, z1 = (t + 0.5f) * s;
      add_box(lamp, {-0.08f, 2.04f, std::min(z0, z1)}, {0.08f, 2.09f, std::max(z0, z1)}, WHITE);
    }
  }
}

ArenaTrims build_dressing_trims(const arena::Arena& arena) {
  ArenaTrims trims;
  add_floor_markings(trims.fixed);
  add_shed_lights(trims.fixed);
  trims.boxes.resize(arena.boxes.size());
  for (std::size_t i = 0; i < arena.boxes.size(); ++i) {
    add_box_trim(trims.boxes[i], arena.boxes[i]);
    add_team_bands(trims.boxes[i], arena.boxes[i]);
  }
  return trims;
}

}  // namespace quillmere::map
