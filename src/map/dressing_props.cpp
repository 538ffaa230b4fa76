// The prop placement tables of the yard.
#include "map/dressing_props.hpp"

#include <algorithm>
#include <array>
#include <glm/gtc/constants.hpp>
#include <string_view>

#include "arena/arena_layout.hpp"

namespace quillmere::map {
namespace {

// Arena boxes are stored in centimetres, while the props are placed in metres.
constexpr float CM_PER_M = 100.0f;
constexpr float QUARTER = glm::half_pi<float>();
constexpr float HALF_TURN = glm::pi<float>();
// The perimeter walls' height: blockers above it carry silos, the low ones the stadium's drums.
constexpr float SILO_MIN_BLOCKER = 3.2f;

struct CoverModel {
  std::string_view file;
  float height;
  float depth;
};
// Both cover models share this length, so only height and depth are kept per model.
constexpr float COVER_LENGTH = 1.9f;
constexpr CoverModel CONTAINER{"models/container.glb", 1.12f, 1.29f};
constexpr CoverModel BARRIER{"models/barrier.glb", 0.906f, 0.78f};

struct FixedProp {
  std::string_view file;
  glm::vec3 at;
  float yaw;
  float scale;
};
// The halls' and towers' yaws turn the model's +z toward the middle of the yard: at x = -110 a
// quarter turn takes +z to +x, and at z = 104 a half turn takes it to -z. The stacks are left
// unturned.
constexpr std::array<FixedProp, 12> BUILDINGS{{
    {"models/hall.glb", {-50, 18, -96}, 0, 52},
    {"models/hall.glb", {45, 18, -100}, 0, 52},
    {"models/hall.glb", {0, 18, 104}, HALF_TURN, 52},
    {"models/hall.glb", {-110, 18, 40}, QUARTER, 52},
    {"models/hall.glb", {112, 18, -30}, -QUARTER, 52},
    {"models/stacks.glb", {-86, 21, -76}, 0, 32},
    {"models/stacks.glb", {88, 21, 70}, 0, 32},
    {"models/stacks.glb", {20, 21, -118}, 0, 32},
    {"models/tower.glb", {-45, 7.6f, -17}, QUARTER, 9},
    {"models/tower.glb", {-45, 7.6f, 17}, QUARTER, 9},
    {"models/tower.glb", {45, 7.6f, -17}, -QUARTER, 9},
    {"models/tower.glb", {45, 7.6f, 17}, -QUARTER, 9},
}};

glm::quat yaw(float angle) { return glm::angleAxis(angle, glm::vec3(0, 1, 0)); }

eng::Transform placed(glm::vec3 at, float angle, glm::vec3 scale) {
  return {at, yaw(angle), scale};
}

void add_covers(std::vector<render::PropPlacement>& props, const arena::Arena& arena) {
  for (const arena::ArenaBox& box : arena.boxes) {
    // The box kind picks the file here and the model's dimensions in fitted_cover, so the two
    // choices must stay in step or a model is stretched by the other one's size.
    if (box.kind == arena::BoxKind::Cover) props.push_back({CONTAINER.file, fitted_cover(box)});
    if (box.kind == arena::BoxKind::LowCover) props.push_back({BARRIER.file, fitted_cover(box)});
  }
}

void add_base_pads(std::vector<render::PropPlacement>& props) {
  // A negative quarter turn about x points the model's z axis up, so the 0.2 in the scale below is
  // the pad's thickness and the two 4.3 values are its footprint.
  const glm::quat lying = glm::angleAxis(-QUARTER, glm::vec3(1, 0, 0));
  for (const float x : {-BASE_PAD_X, BASE_PAD_X}) {
    props.push_back({"models/pad.glb", {{x, 1.5f, 0.0f}, lying, {4.3f, 4.3f, 0.2f}}});
  }
}

// A silo on every tall blocker of the layout and on its mirror, turned half about.
void add_silos(std::vector<render::PropPlacement>& props) {
  for (const arena::ArenaColumn& column : arena::ARENA_COLUMNS) {
    // A column exactly as high as the limit gets no silo.
    if (column.height <= SILO_MIN_BLOCKER) continue;
    for (const float s : {1.0f, -1.0f}) {
      // Negating both x and z is a half turn about the yard's centre, which is why the mirrored
      // silo is turned by the same half turn: a column at (10, -4) also yields one at (-10, 4).
      const glm::vec3 at{s * float(column.centre_x), 4.05f, s * float(column.centre_z)};
      props.push_back({"models/silo.glb", placed(at, s > 0 ? 0.0f : HALF_TURN, glm::vec3(4.25f))});
    }
  }
}

// Pipe runs on the outer walls, each spot paired with its mirror.
void add_pipes(std::vector<render::PropPlacement>& props) {
  for (int k = 0; k < 9; ++k) {
    // Nine steps of 7.4 run from -29.6 to 29.6. The range is symmetric, so the mirrored run at -x
    // covers the same spots on the opposite wall.
    const float x = -29.6f + 7.4f * float(k);
    props.push_back({"models/pipes.glb", placed({x, 3.75f, -24.55f}, 0.0f, glm::vec3(4.0f))});
    props.push_back({"models/pipes.glb", placed({-x, 3.75f, 24.55f}, HALF_TURN, glm::vec3(4.0f))});
  }
  for (int k = 0; k < 6; ++k) {
    // Six steps of 7.4 run from -18.5 to 18.5, symmetric like the longer runs.
    const float z = -18.5f + 7.4f * float(k);
    props.push_back({"models/pipes.glb", placed({-36.55f, 3.75f, z}, QUARTER, glm::vec3(4.0f))});
    props.push_back({"models/pipes.glb", placed({36.55f, 3.75f, -z}, -QUARTER, glm::vec3(4.0f))});
  }
}

void add_lift_pads(std::vector<render::PropPlacement>& props, const arena::Arena& arena) {
  for (const arena::LiftPad& pad : arena.pads) {
    // The midpoint is taken on all three axes, so the pad's height follows the area's mid-height
    // plus the 0.1 m lift below.
    const glm::vec3 centre = (pad.area_min + pad.area_max) * 0.5f;
    props.push_back({"models/lift_pad.glb",
                     {centre + glm::vec3(0.0f, 0.1f, 0.0f), yaw(0.0f), {1.05f, 1.0f, 1.05f}}});
  }
}

void add_yard_machines(std::vector<render::PropPlacement>& props) {
  for (const float s : {1.0f, -1.0f}) {
    props.push_back(
        {"models/pump.glb", placed({-26.5f * s, 1.3f, -19.0f * s}, QUARTER, {1.2f, 1.9f, 1.05f})});
  }
  props.push_back({"models/crane.glb", placed({0.0f, 12.0f, 0.0f}, QUARTER, glm::vec3(27.0f))});
  props.push_back({"models/crucible.glb", placed({0.0f, 13.2f, 0.0f}, 0.0f, glm::vec3(3.0f))});
}

}  // namespace

eng::Transform fitted_cover(const arena::ArenaBox& box) {
  // Any kind other than Cover gets the barrier's dimensions, so callers should pass only the two
  // cover kinds, as add_covers does.
  const CoverModel& model = box.kind == arena::BoxKind::Cover ? CONTAINER : BARRIER;
  const glm::vec3 lo = glm::vec3(box.min) / CM_PER_M, hi = glm::vec3(box.max) / CM_PER_M;
  const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
  // The longer horizontal side always goes to the model's length. A box 1.9 m on x, 1.12 m high
  // and 3.8 m on z is turned a quarter and, as a container, scaled by 3.8 / 1.9 = 2 in length, 1
  // in height and 1.9 / 1.29 = 1.47 in depth. A square footprint stays unturned.
  return placed(
      (lo + hi) * 0.5f, dx < dz ? QUARTER : 0.0f,
      {std::max(dx, dz) / COVER_LENGTH, dy / model.height, std::min(dx, dz) / model.depth});
}

// Only the covers and lift pads follow the arena passed in. The silos read the layout's column
// table and the rest is fixed here, so another arena would leave those props where they are.
std::vector<render::PropPlacement> dressing_props(const arena::Arena& arena) {
  std::vector<render::PropPlacement> props;
  add_covers(props, arena);
  add_base_pads(props);
  add_silos(props);
  add_pipes(props);
  add_lift_pads(props, arena);
  add_yard_machines(props);
  for (const FixedProp& p : BUILDINGS) {
    props.push_back({p.file, placed(p.at, p.yaw, glm::vec3(p.scale))});
  }
  return props;
}

}  // namespace quillmere::map
