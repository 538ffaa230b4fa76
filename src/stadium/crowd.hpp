// The spectators in the grandstands: which seats are filled and in which colour, drawn once from
// the game's random generator, and how each figure bobs, sways and hops with the crowd's mood.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "eng/render/mesh.hpp"
#include "render/world_setup.hpp"
#include "shared/game_rng.hpp"

namespace quillmere::stadium {

// On each figure; it lives for the whole run.
struct Spectator {
  // Seat position, metres.
  glm::vec3 base{0.0f};
  // Radians in [0, 2 pi): its own offset in every wave.
  float phase = 0.0f;
  // In [0.5, 1.5): how high and how fast it hops.
  float energy = 1.0f;
};

// Seat rows as (depth a, height b) in the grandstand model's own units, the front row last.
inline constexpr std::array<glm::vec2, 4> SEAT_ROWS{{
    {-0.27f, -0.18f},
    {-0.08f, -0.25f},
    {0.10f, -0.31f},
    {0.28f, -0.38f},
}};
// A seat's height in the model is its row's b plus this.
inline constexpr float SEAT_LIFT = 0.075f;
// Lateral seat offsets in model units, on each side of the stand's centre line.
inline constexpr std::array<float, 6> SEAT_OFFSETS{0.16f, 0.235f, 0.31f, 0.385f, 0.46f, 0.535f};
inline constexpr std::size_t SEATS_PER_STAND = SEAT_ROWS.size() * 2 * SEAT_OFFSETS.size();
static_assert(SEATS_PER_STAND == 48);

// About 68 % of the seats are filled.
inline constexpr float SEAT_FILL = 0.68f;
inline constexpr float FIGURE_SCALE = 2.0f;
// The figures move at most 20 times a second.
inline constexpr float CROWD_STEP_SECONDS = 0.05f;

// Base colours (sRGB) of the five spectator materials: orange supporters, teal supporters, then
// three neutral shades.
inline constexpr std::array<glm::u8vec3, 5> SPECTATOR_COLOURS{{
    {255, 92, 8},
    {0, 196, 212},
    {235, 235, 238},
    {38, 42, 52},
    {150, 158, 172},
}};
inline constexpr float SPECTATOR_ROUGHNESS = 0.9f;

struct SeatedSpectator {
  Spectator spectator;
  // Index into SPECTATOR_COLOURS.
  std::uint8_t material = 0;
};

// World position of a seat: side is -1 or +1, offset one of SEAT_OFFSETS.
glm::vec3 seat_position(const render::Grandstand& stand, std::size_t row, float side, float offset);

// Chance that a seat at world x holds an orange supporter (0.72 far west .. 0.12 far east); teal
// takes the rest below 0.84, neutral the last 0.16.
float orange_share(float x);

// Every stand, row, side and offset in order: one draw decides whether the seat is filled, then
// the colour (one more raw step for a neutral shade), the phase and the energy.
std::vector<SeatedSpectator> seat_crowd(GameRng& rng);

// The one mesh every figure shares: a capsule body with an icosphere head on top. Merging two
// parts of different layouts is a broken invariant.
eng::Mesh spectator_mesh();

struct SpectatorPose {
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// At `t` seconds: a slow breath and sway at any mood, and hops that grow with the mood.
SpectatorPose spectator_pose(const Spectator& spectator, float t, float mood);

}  // namespace quillmere::stadium
