// Seating the crowd and its per-figure wave.
#include "stadium/crowd.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <optional>

#include "eng/core/check.hpp"
#include "eng/render/primitives.hpp"

namespace quillmere::stadium {
namespace {

// Seating happens once: seat_crowd walks the stands, draws from the random generator, places each
// filled seat with seat_position and picks its colour with the odds from orange_share. Movement
// keeps no state: spectator_pose works out a figure's whole pose from its stored seat, phase and
// energy plus the time and mood passed in. Because the draws come from one shared sequence, their
// number and order are part of the result.
constexpr float BODY_RADIUS = 0.42f;
constexpr float BODY_HALF_LENGTH = 0.275f;
constexpr std::uint32_t BODY_SEGMENTS = 12;
constexpr std::uint32_t BODY_RINGS = 8;
constexpr float HEAD_RADIUS = 0.26f;
constexpr std::uint32_t HEAD_SUBDIVISIONS = 2;
constexpr float HEAD_HEIGHT = 0.84f;

// Past 60 m either way the team odds stop changing.
constexpr float SIDE_REACH_M = 60.0f;
constexpr float TEAM_SHARE = 0.42f;
constexpr float TEAM_SWING = 0.3f;
// Must stay above the largest orange share, 0.42 + 0.3 = 0.72, or the western seats would have no
// teal supporters.
constexpr float NOT_NEUTRAL = 0.84f;

constexpr float HOP_HEIGHT = 0.85f;
constexpr float BREATH_HEIGHT = 0.04f;
constexpr float BREATH_RATE = 0.9f;
// Half the sway's 0.25 rad amplitude, as the quaternion takes half angles.
constexpr float HALF_SWAY = 0.125f;
constexpr float SWAY_RATE = 0.4f;

}  // namespace

glm::vec3 seat_position(const render::Grandstand& stand, std::size_t row, float side,
                        float offset) {
  // The index is unchecked, so row must be below SEAT_ROWS.size().
  const glm::vec2 seat = SEAT_ROWS[row];
  const glm::vec3 local{render::GRANDSTAND_SCALE * side * offset,
                        render::GRANDSTAND_SCALE * (seat.y + SEAT_LIFT),
                        render::GRANDSTAND_SCALE * seat.x};
  const float c = std::cos(stand.yaw);
  const float s = std::sin(stand.yaw);
  // Turns the scaled seat about +Y, then moves it to the stand. With a yaw of a quarter turn c is
  // 0 and s is 1, so the seat's depth ends up along world +X. GRANDSTAND_LIFT is added unscaled.
  return glm::vec3{stand.x, stand.y + render::GRANDSTAND_LIFT, stand.z} +
         glm::vec3{local.x * c + local.z * s, local.y, -local.x * s + local.z * c};
}

float orange_share(float x) {
  return TEAM_SHARE - TEAM_SWING * std::clamp(x / SIDE_REACH_M, -1.0f, 1.0f);
}

std::vector<SeatedSpectator> seat_crowd(GameRng& rng) {
  std::vector<SeatedSpectator> crowd;
  crowd.reserve(render::GRANDSTANDS.size() * SEATS_PER_STAND);
  for (const render::Grandstand& stand : render::GRANDSTANDS) {
    for (std::size_t row = 0; row < SEAT_ROWS.size(); ++row) {
      for (const float side : {-1.0f, 1.0f}) {
        for (const float offset : SEAT_OFFSETS) {
          // An empty seat uses one draw and a filled one four, or five when neutral, so changing
          // SEAT_FILL shifts every later draw.
          if (rng.uniform() >= SEAT_FILL) continue;
          SeatedSpectator seated;
          seated.spectator.base = seat_position(stand, row, side, offset);
          const float team = rng.uniform();
          // The seat's position must be set first, as the odds depend on its world x. A draw of
          // 0.5 gives orange at x = -60 (share 0.72) but teal at x = 60 (share 0.12); 0.9 is
          // neutral anywhere.
          if (team < orange_share(seated.spectator.base.x)) {
            seated.material = 0;
          } else if (team < NOT_NEUTRAL) {
            seated.material = 1;
          } else {
            // The raw state picks the shade, not the five-digit uniform.
            seated.material = static_cast<std::uint8_t>(2 + rng.next() % 3);
          }
          seated.spectator.phase = glm::two_pi<float>() * rng.uniform();
          seated.spectator.energy = 0.5f + rng.uniform();
          crowd.push_back(seated);
        }
      }
    }
  }
  return crowd;
}

eng::Mesh spectator_mesh() {
  eng::Mesh body = eng::capsule(BODY_RADIUS, BODY_HALF_LENGTH, BODY_SEGMENTS, BODY_RINGS);
  std::optional<eng::Mesh> head = eng::icosphere(HEAD_RADIUS, HEAD_SUBDIVISIONS);
  CHECK(head.has_value(), "the spectator's head fits the icosphere builder");
  // Raise the head while it is still a separate mesh; after the merge the body would move with it.
  eng::translate_mesh(*head, {0.0f, HEAD_HEIGHT, 0.0f});
  const std::optional<eng::MergeError> failed = eng::merge_mesh(body, *head);
  CHECK(!failed.has_value(), "crowd meshes share attributes");
  return body;
}

SpectatorPose spectator_pose(const Spectator& spectator, float t, float mood) {
  // The absolute value turns the sine into repeated bounces that never dip below the seat. Energy
  // 0.5 gives 5 rad/s and 1.5 gives 7 rad/s; at mood 0 the hop vanishes.
  const float hop = std::abs(std::sin((2.0f * spectator.energy + 4.0f) * t + spectator.phase)) *
                    mood * spectator.energy * HOP_HEIGHT;
  const float breath = BREATH_HEIGHT * std::sin(BREATH_RATE * t + spectator.phase);
  const float h = HALF_SWAY * std::sin(spectator.phase + SWAY_RATE * t);
  SpectatorPose pose;
  // Built from the fixed seat, not the last pose, so skipped steps cause no drift.
  pose.translation = spectator.base + glm::vec3{0.0f, hop + breath, 0.0f};
  // Components are w, x, y, z: a unit quaternion turning the figure about the vertical axis.
  pose.rotation = glm::quat{std::cos(h), 0.0f, std::sin(h), 0.0f};
  return pose;
}

}  // namespace quillmere::stadium
