// Objective meshes, the zone part material, zone colours, the contested pulse and core poses.
#include "render/objective_visuals.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "eng/render/primitives.hpp"
#include "render/team_colours.hpp"

namespace quillmere::render {
namespace {

// -90 degrees about x: the x-y plane's +z face turns to +y.
const glm::quat FLOOR_FACING{0.70710678f, -0.70710678f, 0.0f, 0.0f};

// An exponent below 1 lifts small values: a progress of 0.1 gives a weight of about 0.25, so a
// barely started capture already shows its side's colour.
constexpr float COLOUR_CURVE = 0.6f;
// Base and swing add up to 1, so the factor runs from 0.3 to 1.0: a contested zone dims but never
// vanishes or exceeds its base opacity.
constexpr float PULSE_BASE = 0.65f;
constexpr float PULSE_SWING = 0.35f;
constexpr double PULSE_SPEED = 9.0;  // rad/s

eng::Mesh lying_on_floor(eng::Mesh mesh) {
  eng::rotate_mesh(mesh, FLOOR_FACING);
  return mesh;
}

}  // namespace

eng::Mesh zone_ring_mesh() {
  return lying_on_floor(eng::annulus(RING_INNER_RADIUS, RING_OUTER_RADIUS, RING_SEGMENTS));
}

eng::Mesh zone_disc_mesh() {
  return lying_on_floor(eng::ellipse(glm::vec2(DISC_RADIUS), RING_SEGMENTS));
}

eng::Mesh zone_column_mesh() {
  return eng::cylinder(COLUMN_RADIUS, 2.0f * COLUMN_HALF_HEIGHT, COLUMN_SIDES, 1, false);
}

eng::Mesh core_mesh() {
  return eng::cylinder(CORE_RADIUS, 2.0f * CORE_HALF_HEIGHT, CORE_SIDES, 1, true);
}

eng::StandardMaterial zone_part_material(float alpha) {
  eng::StandardMaterial material;
  material.base_color = glm::vec4(1.0f, 1.0f, 1.0f, alpha);
  // Blending makes the alpha count, and with culling off the column's far wall and inner side are
  // drawn too.
  material.alpha_mode = eng::AlphaMode::Blend;
  material.unlit = true;
  material.double_sided = true;
  material.cull_mode = eng::FaceCulling::None;
  return material;
}

glm::vec3 zone_colour(float progress) {
  // A progress of exactly 0 picks team 1, but its weight is then 0 and the result is plain white.
  const std::uint8_t team = progress < 0.0f ? 0 : 1;
  const glm::vec3 colour = glm::vec3(team_linear(team));
  // The sign has already chosen the team, so only the size counts here: -0.5 gives team 0 at a
  // weight of about 0.66, and anything beyond 1 in size stays at the full colour.
  float weight = std::pow(std::min(std::fabs(progress), 1.0f), COLOUR_CURVE);
  // A progress gone NaN shows neutral rather than a colour the renderer cannot draw.
  if (!(weight >= 0.0f)) weight = 0.0f;
  return glm::mix(glm::vec3(1.0f), colour, weight);
}

float contested_pulse(double t) {
  return PULSE_BASE + PULSE_SWING * static_cast<float>(std::sin(PULSE_SPEED * t));
}

float zone_opacity_factor(const modes::Zone& zone, float pulse) {
  return zone.presence[0] != 0 && zone.presence[1] != 0 ? pulse : 1.0f;
}

bool eye_inside_zone(glm::vec3 eye, glm::vec3 centre) {
  const glm::vec2 across(eye.x - centre.x, eye.z - centre.z);
  const float reach = COLUMN_RADIUS + INSIDE_WALL_MARGIN;
  // Compares squared distances, here against 3.25 squared. There is no lower height limit, so an
  // eye below the floor within reach also counts as inside.
  return glm::dot(across, across) < reach * reach &&
         eye.y < centre.y + 2.0f * COLUMN_HALF_HEIGHT + INSIDE_WALL_MARGIN;
}

eng::Transform zone_column_pose(bool from_inside) {
  eng::Transform pose = eng::Transform::from_translation(ZONE_PARTS[COLUMN_PART].offset);
  if (from_inside) {
    // The mesh is centred on its origin, so its centre goes to half the edge height: scaled by 0.6
    // / 7, it spans 0 to 0.6 above the zone's position.
    pose.translation.y = 0.5f * INSIDE_EDGE_HEIGHT;
    pose.scale.y = INSIDE_EDGE_HEIGHT / (2.0f * COLUMN_HALF_HEIGHT);
  }
  return pose;
}

eng::Transform core_pose(const modes::Core& core, double t) {
  // The id shifts the phase, so cores with different ids bob out of step.
  const double bob = std::sin(static_cast<double>(core.id) + CORE_BOB_SPEED * t);
  eng::Transform pose = eng::Transform::from_translation(
      core.position + glm::vec3(0.0f, CORE_LIFT + CORE_BOB * static_cast<float>(bob), 0.0f));
  // The angle is wrapped to one turn in double before it is narrowed, so the spin stays smooth
  // however large t grows.
  pose.rotation =
      glm::angleAxis(static_cast<float>(std::fmod(CORE_SPIN * t, glm::two_pi<double>())),
                     glm::vec3(0.0f, 1.0f, 0.0f));
  return pose;
}

}  // namespace quillmere::render
