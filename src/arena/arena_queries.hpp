// Stateless geometric questions against boxes and the arena: rays, segments, line of sight and
// the aim-assist test. Metres and radians; nothing allocates but the list boxes_overlapping
// fills; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "arena/arena.hpp"

namespace quillmere::arena {

// Below this a direction component counts as parallel to its slab.
inline constexpr float PARALLEL_EPSILON = 1e-6f;

struct RayHit {
  // Distance along the direction, in units of its length; 0 when the ray starts inside.
  float t = 0.0f;
  // Outward normal of the entry face; zero when the ray starts inside.
  glm::vec3 normal{0.0f};
};

// The view turn that would aim at a target.
struct AimCorrection {
  float yaw = 0.0f;
  float pitch = 0.0f;
};

// An arena box as the queries see it, in metres.
glm::vec3 box_min_m(const ArenaBox& box);
glm::vec3 box_max_m(const ArenaBox& box);
std::vector<BoxM> boxes_in_metres(const std::vector<ArenaBox>& boxes);

// Slab test; the direction need not be normalised. Of two axes entered at the same distance the
// earlier one (x, y, z) gives the normal.
std::optional<RayHit> ray_box_slab(glm::vec3 origin, glm::vec3 direction, glm::vec3 box_min,
                                   glm::vec3 box_max);

// Fraction 0..1 of the way from start to end at which the segment enters the box; none on a
// miss. A degenerate segment hits at 0 when it lies in the box, bounds included.
std::optional<float> segment_hits_box(glm::vec3 start, glm::vec3 end, glm::vec3 box_min,
                                      glm::vec3 box_max);

// The nearest arena box entered within max_distance; on equal distances the earlier box.
std::optional<RayHit> nearest_box_hit(const Arena& arena, glm::vec3 origin, glm::vec3 direction,
                                      float max_distance);

// The first arena box in list order that the volume min..max overlaps strictly (touching faces
// do not overlap).
std::optional<std::size_t> first_box_overlapping(const Arena& arena, glm::vec3 min, glm::vec3 max);

// The boxes that the volume min..max overlaps strictly, in list order; out's contents are
// replaced. Through the grid, as first_box_overlapping.
void boxes_overlapping(const BoxGrid& grid, glm::vec3 min, glm::vec3 max,
                       std::vector<std::uint32_t>& out);
void boxes_overlapping(const Arena& arena, glm::vec3 min, glm::vec3 max, std::vector<BoxM>& out);
// The same with the caller's list for the grid's box numbers, so a caller that keeps both lists
// allocates nothing once they have grown.
void boxes_overlapping(const Arena& arena, glm::vec3 min, glm::vec3 max,
                       std::vector<std::uint32_t>& found, std::vector<BoxM>& out);

// True when no arena box stands between the eye and the centre of the target box.
bool line_of_sight_to_box(glm::vec3 eye, const Arena& arena, glm::vec3 target_min,
                          glm::vec3 target_max);

// Signed yaw turn from view_yaw to yaw_to, wrapped into [-pi, pi].
float yaw_correction(float yaw_to, float view_yaw);

// The turn needed to aim at a champion standing at target_position (its aim point is 1 m above),
// when the champion is nearer than 35 m, inside the distance-dependent cone and in plain sight.
std::optional<AimCorrection> aim_assist_candidate(glm::vec3 eye, float view_yaw, float view_pitch,
                                                  const Arena& arena, glm::vec3 target_position);

}  // namespace quillmere::arena
