// Slab ray tests, segment tests, line of sight and aim assist over the arena's boxes.
#include "arena/arena_queries.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vector_relational.hpp>
#include <limits>
#include <span>

#include "arena/box_grid.hpp"

namespace quillmere::arena {

namespace {

inline constexpr float POINT_SEGMENT_LENGTH = 1e-5f;
inline constexpr float PI = 3.14159265358979f;
inline constexpr float TWO_PI = 6.28318530717959f;
inline constexpr float AIM_ASSIST_RANGE_M = 35.0f;

bool usable_length(float length) {
  const float inverse = 1.0f / length;
  return std::isfinite(inverse) && inverse > 0.0f;
}

// A laid-out arena answers through its own grid; a box list set by hand (tests) gets a grid
// built for the call.
template <class Query>
auto with_grid(const Arena& arena, Query&& query) {
  if (has_box_grid(arena)) return query(arena.box_grid);
  return query(BoxGrid(boxes_in_metres(arena.boxes)));
}

// A box entered within max_distance overlaps the bounds of the swept segment; the margin keeps
// rounding at grazing hits on the slab test's side.
inline constexpr float SEGMENT_BOUNDS_MARGIN = 0.01f;

// True when some arena box is entered within max_distance. Boxes clear of the segment's bounds
// are passed over without the slab test: sight checks run many of these per bot and frame.
bool any_box_within(const Arena& arena, glm::vec3 origin, glm::vec3 direction, float max_distance) {
  const glm::vec3 end = origin + direction * max_distance;
  const glm::vec3 low = glm::min(origin, end) - SEGMENT_BOUNDS_MARGIN;
  const glm::vec3 high = glm::max(origin, end) + SEGMENT_BOUNDS_MARGIN;
  return with_grid(arena, [&](const BoxGrid& grid) {
    RayWalk walk(grid, origin, direction, max_distance);
    while (const std::optional<RayWalk::Batch> batch = walk.next()) {
      for (const std::uint32_t i : batch->boxes) {
        const BoxM& box = grid.boxes()[i];
        if (glm::any(glm::lessThan(high, box.min)) || glm::any(glm::lessThan(box.max, low))) {
          continue;
        }
        const std::optional<RayHit> hit = ray_box_slab(origin, direction, box.min, box.max);
        if (hit && hit->t <= max_distance) return true;
      }
    }
    return false;
  });
}

}  // namespace

glm::vec3 box_min_m(const ArenaBox& box) { return glm::vec3(box.min) / 100.0f; }
glm::vec3 box_max_m(const ArenaBox& box) { return glm::vec3(box.max) / 100.0f; }

std::vector<BoxM> boxes_in_metres(const std::vector<ArenaBox>& boxes) {
  std::vector<BoxM> out;
  out.reserve(boxes.size());
  for (const ArenaBox& box : boxes) out.push_back({box_min_m(box), box_max_m(box)});
  return out;
}

std::optional<RayHit> ray_box_slab(glm::vec3 origin, glm::vec3 direction, glm::vec3 box_min,
                                   glm::vec3 box_max) {
  float near = 0.0f;
  float far = std::numeric_limits<float>::max();
  glm::vec3 normal{0.0f};
  for (int a = 0; a < 3; ++a) {
    if (std::abs(direction[a]) < PARALLEL_EPSILON) {
      if (origin[a] < box_min[a] || origin[a] > box_max[a]) {
        return std::nullopt;
      }
      continue;
    }
    const float inverse = 1.0f / direction[a];
    const float t1 = (box_min[a] - origin[a]) * inverse;
    const float t2 = (box_max[a] - origin[a]) * inverse;
    const float entry = std::min(t1, t2);
    // Strictly later entries only: on a tie the earlier axis keeps the normal.
    if (entry > near) {
      near = entry;
      normal = glm::vec3(0.0f);
      normal[a] = t1 <= t2 ? -1.0f : 1.0f;
    }
    far = std::min(far, std::max(t1, t2));
    if (near > far) {
      return std::nullopt;
    }
  }
  return RayHit{near, normal};
}

std::optional<float> segment_hits_box(glm::vec3 start, glm::vec3 end, glm::vec3 box_min,
                                      glm::vec3 box_max) {
  // Most boxes lie well clear of a short segment: its bounds rule them out without a slab test.
  // Written so that a coordinate that is not a number never rejects.
  const glm::vec3 lo = glm::min(start, end);
  const glm::vec3 hi = glm::max(start, end);
  if (hi.x < box_min.x || lo.x > box_max.x || hi.y < box_min.y || lo.y > box_max.y ||
      hi.z < box_min.z || lo.z > box_max.z) {
    return std::nullopt;
  }
  const float length = glm::length(end - start);
  if (length < POINT_SEGMENT_LENGTH) {
    const bool inside = glm::all(glm::lessThanEqual(box_min, start)) &&
                        glm::all(glm::lessThanEqual(start, box_max));
    return inside ? std::optional<float>(0.0f) : std::nullopt;
  }
  const std::optional<RayHit> hit = ray_box_slab(start, (end - start) / length, box_min, box_max);
  if (!hit || hit->t / length > 1.0f) {
    return std::nullopt;
  }
  return hit->t / length;
}

std::optional<RayHit> nearest_box_hit(const Arena& arena, glm::vec3 origin, glm::vec3 direction,
                                      float max_distance) {
  return with_grid(arena, [&](const BoxGrid& grid) {
    std::optional<RayHit> nearest;
    std::uint32_t nearest_box = 0;
    RayWalk walk(grid, origin, direction, max_distance);
    while (const std::optional<RayWalk::Batch> batch = walk.next()) {
      if (nearest && batch->from_t > nearest->t) break;
      for (const std::uint32_t i : batch->boxes) {
        const BoxM& box = grid.boxes()[i];
        const std::optional<RayHit> hit = ray_box_slab(origin, direction, box.min, box.max);
        if (!hit || !(hit->t <= max_distance)) continue;
        // Of equal distances the earlier box wins, as in a scan of the list.
        if (!nearest || hit->t < nearest->t || (hit->t == nearest->t && i < nearest_box)) {
          nearest = hit;
          nearest_box = i;
        }
      }
    }
    return nearest;
  });
}

std::optional<std::size_t> first_box_overlapping(const Arena& arena, glm::vec3 min, glm::vec3 max) {
  return with_grid(arena,
                   [&](const BoxGrid& grid) { return first_box_overlapping(grid, min, max); });
}

void boxes_overlapping(const BoxGrid& grid, glm::vec3 min, glm::vec3 max,
                       std::vector<std::uint32_t>& out) {
  out.clear();
  // A not-a-number bound overlaps nothing, as every comparison with it fails.
  if (std::isnan(min.x) || std::isnan(max.x) || std::isnan(min.z) || std::isnan(max.z)) return;
  const auto take = [&](std::span<const std::uint32_t> list) {
    for (const std::uint32_t i : list) {
      const BoxM& b = grid.boxes()[i];
      if (min.x < b.max.x && max.x > b.min.x && min.y < b.max.y && max.y > b.min.y &&
          min.z < b.max.z && max.z > b.min.z) {
        out.push_back(i);
      }
    }
  };
  take(grid.wide());
  const CellBlock block = cells_meeting(grid, min, max);
  for (std::ptrdiff_t r = block.first_row; r <= block.last_row; ++r) {
    for (std::ptrdiff_t c = block.first_column; c <= block.last_column; ++c) {
      take(grid.cell(static_cast<std::size_t>(c), static_cast<std::size_t>(r)));
    }
  }
  // A box over several cells of the block is met once in each.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void boxes_overlapping(const Arena& arena, glm::vec3 min, glm::vec3 max, std::vector<BoxM>& out) {
  std::vector<std::uint32_t> found;
  boxes_overlapping(arena, min, max, found, out);
}

void boxes_overlapping(const Arena& arena, glm::vec3 min, glm::vec3 max,
                       std::vector<std::uint32_t>& found, std::vector<BoxM>& out) {
  with_grid(arena, [&](const BoxGrid& grid) {
    boxes_overlapping(grid, min, max, found);
    out.clear();
    for (const std::uint32_t i : found) out.push_back(grid.boxes()[i]);
  });
}

bool line_of_sight_to_box(glm::vec3 eye, const Arena& arena, glm::vec3 target_min,
                          glm::vec3 target_max) {
  const glm::vec3 centre = (target_min + target_max) * 0.5f;
  const float distance = glm::length(centre - eye);
  const glm::vec3 direction =
      usable_length(distance) ? (centre - eye) / distance : glm::vec3(0.0f, 1.0f, 0.0f);
  return !any_box_within(arena, eye, direction, distance);
}

float yaw_correction(float yaw_to, float view_yaw) {
  float correction = std::fmod(yaw_to - view_yaw, TWO_PI);
  if (correction > PI) {
    correction -= TWO_PI;
  } else if (correction < -PI) {
    correction += TWO_PI;
  }
  return correction;
}

std::optional<AimCorrection> aim_assist_candidate(glm::vec3 eye, float view_yaw, float view_pitch,
                                                  const Arena& arena, glm::vec3 target_position) {
  const glm::vec3 to_target = target_position + glm::vec3(0.0f, 1.0f, 0.0f) - eye;
  const float distance = glm::length(to_target);
  const bool usable = usable_length(distance);
  float yaw_to = std::atan2(-0.0f, -0.0f);
  float pitch_to = 0.0f;
  if (usable) {
    yaw_to = std::atan2(-to_target.x / distance, -to_target.z / distance);
    pitch_to = std::asin(std::clamp(to_target.y / distance, -1.0f, 1.0f));
  }
  const AimCorrection correction{yaw_correction(yaw_to, view_yaw), pitch_to - view_pitch};
  if (!(distance < AIM_ASSIST_RANGE_M)) {
    return std::nullopt;
  }
  // About 1.4 m of lateral tolerance at the target, clamped to 0.04..0.16 rad.
  const float cone = std::min(0.16f, std::max(0.04f, std::atan(1.4f / std::max(distance, 0.1f))));
  if (!(std::sqrt(correction.pitch * correction.pitch + correction.yaw * correction.yaw) < cone)) {
    return std::nullopt;
  }
  const glm::vec3 direction = usable ? to_target / distance : glm::vec3(0.0f);
  if (any_box_within(arena, eye, direction, distance)) {
    return std::nullopt;
  }
  return correction;
}

}  // namespace quillmere::arena
