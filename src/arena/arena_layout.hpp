// The authored half of the level: box rows, posts, blockers, lift pads and respawn points of the
// west half, each repeated with x and z negated when the arena is built.
#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "arena/arena.hpp"

namespace quillmere::arena {

// Constant tables that place the arena's pieces in one shared frame, so a height in one table has
// to agree with the tops in another. Negating both x and z is a half turn about the vertical axis
// through the origin, not a reflection, and heights stay as they are. A piece may therefore lie on
// the east side, as the second lift pad does, provided its twin is not listed too. The tables also
// meet across the mirror: both pads' third points, at y 4 and z -18, lie on the turned copy of the
// bridge authored at z 17..19.
inline constexpr glm::vec3 GREY{0.42f, 0.44f, 0.48f};
inline constexpr glm::vec3 PALE{0.54f, 0.55f, 0.58f};
inline constexpr glm::vec3 DARK{0.17f, 0.19f, 0.24f};
inline constexpr glm::vec3 FLOOR_COLOUR{0.30f, 0.32f, 0.36f};

// x and z in whole metres; heights in metres, turned into centimetres in single precision.
struct ArenaRow {
  // Each minimum must stay at or below its maximum, since the grid lists by cell only boxes
  // ordered on all three axes. Negation swaps the ends: x -35..-27 becomes 27..35, so the twin's
  // minimum comes from this row's maximum.
  int min_x = 0;
  int min_z = 0;
  int max_x = 0;
  int max_z = 0;
  // Above zero for pieces that leave room below, such as the roof slab at 2.6..3.0 resting on
  // walls 2.6 high. In single precision 2.1f * 100 lands just under 210, so cutting gives 209
  // centimetres where rounding gives 210.
  float min_y = 0.0f;
  float max_y = 0.0f;
  glm::vec3 colour{0.0f};
  // Ray, sight and overlap queries see only a box's bounds, so the kind changes nothing in their
  // results.
  BoxKind kind = BoxKind::Block;
};

// Stairs are runs of boxes whose tops differ by 0.5 m, so changing a deck's height means changing
// its whole run. Along z the narrow bridge is 2.5 high up to 15, then 3.0, then 3.5, and meets the
// 4.0 cross bridge at 17. The size must match the rows: a surplus row fails to compile, while a
// shortfall adds zero-sized boxes at the origin.
inline constexpr std::array<ArenaRow, 68> ARENA_ROWS{{
    {-35, -7, -27, 7, 0.0f, 1.5f, GREY, BoxKind::Block},
    {-27, -5, -26, 5, 0.0f, 1.0f, GREY, BoxKind::Step},
    {-26, -5, -25, 5, 0.0f, 0.5f, GREY, BoxKind::Step},
    {-33, 7, -29, 8, 0.0f, 1.0f, GREY, BoxKind::Step},
    {-33, 8, -29, 9, 0.0f, 0.5f, GREY, BoxKind::Step},
    {-33, -8, -29, -7, 0.0f, 1.0f, GREY, BoxKind::Step},
    {-33, -9, -29, -8, 0.0f, 0.5f, GREY, BoxKind::Step},
    {-6, -2, -5, 2, 0.0f, 2.0f, GREY, BoxKind::Step},
    {-7, -2, -6, 2, 0.0f, 1.5f, GREY, BoxKind::Step},
    {-8, -2, -7, 2, 0.0f, 1.0f, GREY, BoxKind::Step},
    {-9, -2, -8, 2, 0.0f, 0.5f, GREY, BoxKind::Step},
    {-14, -22, -10, -14, 0.0f, 4.0f, PALE, BoxKind::Block},
    {-14, 14, -10, 22, 0.0f, 4.0f, PALE, BoxKind::Block},
    {-15, 19, -14, 21, 0.0f, 3.5f, GREY, BoxKind::Step},
    {-16, 19, -15, 21, 0.0f, 3.0f, GREY, BoxKind::Step},
    {-17, 19, -16, 21, 0.0f, 2.5f, GREY, BoxKind::Step},
    {-18, 19, -17, 21, 0.0f, 2.0f, GREY, BoxKind::Step},
    {-19, 19, -18, 21, 0.0f, 1.5f, GREY, BoxKind::Step},
    {-20, 19, -19, 21, 0.0f, 1.0f, GREY, BoxKind::Step},
    {-21, 19, -20, 21, 0.0f, 0.5f, GREY, BoxKind::Step},
    {-15, -21, -14, -19, 0.0f, 3.5f, GREY, BoxKind::Step},
    {-16, -21, -15, -19, 0.0f, 3.0f, GREY, BoxKind::Step},
    {-17, -21, -16, -19, 0.0f, 2.5f, GREY, BoxKind::Step},
    {-18, -21, -17, -19, 0.0f, 2.0f, GREY, BoxKind::Step},
    {-19, -21, -18, -19, 0.0f, 1.5f, GREY, BoxKind::Step},
    {-20, -21, -19, -19, 0.0f, 1.0f, GREY, BoxKind::Step},
    {-21, -21, -20, -19, 0.0f, 0.5f, GREY, BoxKind::Step},
    {-10, 17, 10, 19, 3.6f, 4.0f, GREY, BoxKind::Bridge},
    {-1, 5, 1, 15, 2.1f, 2.5f, GREY, BoxKind::Bridge},
    {-1, 15, 1, 16, 2.1f, 3.0f, GREY, BoxKind::Bridge},
    {-1, 16, 1, 17, 2.1f, 3.5f, GREY, BoxKind::Bridge},
    {-19, -16, -15, -10, 0.0f, 2.5f, PALE, BoxKind::Cover},
    {-19, 10, -15, 16, 0.0f, 2.5f, PALE, BoxKind::Cover},
    {-23, -3, -21, 3, 0.0f, 2.0f, PALE, BoxKind::Cover},
    {-8, -13, -4, -12, 0.0f, 1.2f, PALE, BoxKind::LowCover},
    {-8, 12, -4, 13, 0.0f, 1.2f, PALE, BoxKind::LowCover},
    {-30, -12, -26, -11, 0.0f, 1.2f, PALE, BoxKind::LowCover},
    {-30, 11, -26, 12, 0.0f, 1.2f, PALE, BoxKind::LowCover},
    {-24, -8, -20, -7, 0.0f, 1.2f, PALE, BoxKind::LowCover},
    {-15, -3, -11, 3, 0.0f, 0.5f, GREY, BoxKind::Block},
    {-4, 1, -3, 3, 2.5f, 3.5f, PALE, BoxKind::LowCover},
    {1, -4, 3, -3, 2.5f, 3.5f, PALE, BoxKind::LowCover},
    {-31, -24, -30, -20, 0.0f, 2.6f, DARK, BoxKind::Block},
    {-31, -17, -30, -14, 0.0f, 2.6f, DARK, BoxKind::Block},
    {-23, -24, -22, -20, 0.0f, 2.6f, DARK, BoxKind::Block},
    {-23, -17, -22, -14, 0.0f, 2.6f, DARK, BoxKind::Block},
    {-30, -15, -28, -14, 0.0f, 2.6f, DARK, BoxKind::Block},
    {-24, -15, -23, -14, 0.0f, 2.6f, DARK, BoxKind::Block},
    {-31, -24, -22, -14, 2.6f, 3.0f, PALE, BoxKind::Block},
    {-27, -20, -26, -18, 0.0f, 2.6f, DARK, BoxKind::Limit},
    {-30, -23, -27, -22, 0.0f, 1.2f, PALE, BoxKind::LowCover},
    {-25, -17, -24, -15, 0.0f, 1.2f, PALE, BoxKind::LowCover},
    {-30, -14, -29, -13, 0.0f, 0.5f, GREY, BoxKind::Step},
    {-31, -14, -30, -13, 0.0f, 1.0f, GREY, BoxKind::Step},
    {-32, -14, -31, -13, 0.0f, 1.5f, GREY, BoxKind::Step},
    {-24, -5, -23, 5, 0.0f, 7.0f, DARK, BoxKind::TallWall},
    {-21, -10, -14, -9, 0.0f, 7.0f, DARK, BoxKind::TallWall},
    {-21, 9, -14, 10, 0.0f, 7.0f, DARK, BoxKind::TallWall},
    {-5, -5, -4, -2, 2.5f, 7.0f, DARK, BoxKind::TallWall},
    {-5, 2, -4, 5, 2.5f, 7.0f, DARK, BoxKind::TallWall},
    {-4, -5, -1, -4, 2.5f, 5.2f, DARK, BoxKind::TallWall},
    {-4, 4, -1, 5, 2.5f, 5.2f, DARK, BoxKind::TallWall},
    {-14, -15, -10, -14, 4.0f, 7.0f, DARK, BoxKind::TallWall},
    {-14, 14, -10, 15, 4.0f, 7.0f, DARK, BoxKind::TallWall},
    {-8, -24, -6, -21, 0.0f, 7.0f, DARK, BoxKind::TallWall},
    {-8, 21, -6, 24, 0.0f, 7.0f, DARK, BoxKind::TallWall},
    {-13, 22, -10, 24, 0.0f, 1.2f, PALE, BoxKind::LowCover},
    {-4, 21, -2, 24, 0.0f, 2.0f, PALE, BoxKind::Cover},
}};

// Post centres (x, z) in metres; each post is 30 cm square.
inline constexpr std::array<glm::vec2, 4> POST_POINTS{{
    {-5.0f, 18.0f},
    {5.0f, 18.0f},
    {-1.15f, 10.0f},
    {1.15f, 10.0f},
}};

// Blockers left out of the arena mesh: centre and half size in whole metres, height in metres.
struct ArenaColumn {
  int centre_x = 0;
  int centre_z = 0;
  // Measured from the centre to a face, so the full width is twice this: centre -34 with half size
  // 2 spans -36..-32.
  int half_x = 0;
  int half_z = 0;
  float height = 0.0f;
};

inline constexpr std::array<ArenaColumn, 5> ARENA_COLUMNS{{
    {-3, -20, 1, 1, 1.7f},
    {-26, 14, 1, 1, 1.7f},
    {-21, 8, 1, 1, 1.7f},
    {-34, -22, 2, 2, 8.0f},
    {-31, 16, 2, 2, 8.0f},
}};

// The authored pads; each is followed by its mirror in the arena's list.
inline constexpr std::array<LiftPad, 2> LIFT_PADS{{
    {{-10.0f, 0.0f, -16.0f}, {-8.0f, 0.0f, -14.0f}, {-9.0f, 4.0f, -18.0f}},
    {{8.0f, 0.0f, -16.0f}, {10.0f, 0.0f, -14.0f}, {9.0f, 4.0f, -18.0f}},
}};

inline constexpr std::array<glm::vec3, 24> RESPAWN_POINTS{{
    {-33.5f, 1.5f, 0.5f},   {-29.5f, 1.5f, -5.5f}, {-29.5f, 1.5f, 5.5f},  {-34.5f, 0.0f, -12.5f},
    {-25.5f, 0.0f, -9.5f},  {-18.5f, 0.0f, -6.5f}, {-12.5f, 0.0f, -8.5f}, {-28.5f, 0.0f, -21.5f},
    {-24.5f, 0.0f, -17.5f}, {-34.5f, 0.0f, 10.5f}, {-27.5f, 0.0f, 8.5f},  {-23.5f, 0.0f, 14.5f},
    {-24.5f, 0.0f, 21.5f},  {-18.5f, 0.0f, 7.5f},  {-30.5f, 0.0f, 21.5f}, {-12.5f, 0.0f, 7.5f},
    {-16.5f, 0.0f, 2.5f},   {-6.5f, 0.0f, -15.5f}, {-5.5f, 0.0f, 20.5f},  {1.5f, 0.0f, -21.5f},
    {-12.5f, 4.0f, -18.5f}, {-12.5f, 4.0f, 18.5f}, {-7.5f, 0.0f, 9.5f},   {-23.5f, 3.0f, -19.5f},
}};

}  // namespace quillmere::arena
