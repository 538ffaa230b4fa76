// The scoreboard the two jumbotrons show: the time left as seven-segment digits and a bar in
// which each team's share grows from its own end, drawn pixel by pixel into one small image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <span>

#include "eng/asset/image.hpp"
#include "eng/transform/transform.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "shared/app_state.hpp"
#include "sim/match_clock.hpp"

namespace quillmere::stadium {

// 8-bit sRGB RGBA, row 0 at the top.
inline constexpr std::uint32_t SCOREBOARD_WIDTH = 256;
inline constexpr std::uint32_t SCOREBOARD_HEIGHT = 96;
inline constexpr std::size_t SCOREBOARD_BYTES =
    std::size_t{SCOREBOARD_WIDTH} * SCOREBOARD_HEIGHT * 4;

inline constexpr glm::u8vec3 BOARD_BACKGROUND{8, 10, 16};
inline constexpr glm::u8vec3 BOARD_DIGITS{240, 242, 250};
inline constexpr glm::u8vec3 BOARD_TRACK{30, 34, 44};

// Segments a (top), b (upper right), c (lower right), d (bottom), e (lower left), f (upper
// left), g (middle); 1 lit.
inline constexpr std::array<std::array<std::uint8_t, 7>, 10> DIGIT_SEGMENTS{{
    {1, 1, 1, 1, 1, 1, 0},
    {0, 1, 1, 0, 0, 0, 0},
    {1, 1, 0, 1, 1, 0, 1},
    {1, 1, 1, 1, 0, 0, 1},
    {0, 1, 1, 0, 0, 1, 1},
    {1, 0, 1, 1, 0, 1, 1},
    {1, 0, 1, 1, 1, 1, 1},
    {1, 1, 1, 0, 0, 0, 0},
    {1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 0, 1, 1},
}};

// Left edges of the minutes, tens and units digits; each digit cell is 20 x 36 pixels.
inline constexpr std::uint32_t MINUTES_X = 82;
inline constexpr std::uint32_t TENS_X = 118;
inline constexpr std::uint32_t UNITS_X = 144;
// The track and both bars: columns 8..247, rows 60..83.
inline constexpr std::uint32_t TRACK_LEFT = 8;
inline constexpr std::uint32_t TRACK_WIDTH = 240;
inline constexpr std::uint32_t TRACK_TOP = 60;
inline constexpr std::uint32_t TRACK_HEIGHT = 24;

// Each screen's stand: x, y, z in metres, yaw about +Y in radians.
struct JumbotronPlacement {
  glm::vec3 at{0.0f};
  float yaw = 0.0f;
};
inline constexpr std::array<JumbotronPlacement, 2> JUMBOTRONS{{
    {{-52.0f, 8.0f, 0.0f}, 1.5707964f},
    {{52.0f, 8.0f, 0.0f}, -1.5707964f},
}};
// The screen rectangle, metres, facing its local +Z.
inline constexpr glm::vec2 SCREEN_SIZE{19.88f, 5.88f};

// The screen in front of its jumbotron model: 2.45 m above and 1.568 m in front of the model's
// origin, facing along the stand's yaw.
eng::Transform screen_transform(const JumbotronPlacement& placement);

// 256 x 96 sRGB pixels of the background colour, kept on the CPU so it can be redrawn.
eng::Image scoreboard_image();

// Fills every lit segment of `digit` (0..9) with its cell's left edge at column x0. Pixels past
// the image's edge are not written.
void draw_digit(std::span<std::uint8_t> pixels, std::uint32_t x0, std::uint8_t digit);

// The whole board: background, m:ss (minutes capped at 9), the track, then the orange bar from
// the left and the teal bar from the right, each floor(240 x share) wide, teal drawn last. Only
// the colour bytes are written. A buffer of another size than the board's is left alone.
void draw_jumbotron(std::span<std::uint8_t> pixels, float f0, float f1, std::uint32_t seconds);

// The time to show: the whole seconds left, rounded up, while a match counts down or plays;
// 0 otherwise and in overtime. A NaN length shows 0, an infinite one saturates.
std::uint32_t jumbotron_seconds(AppState state, const sim::MatchClock& clock);

// Each team's bar share: half the track at the winning score when the mode has one (a negative
// score counts as 0), else the team's share of the painted floor.
std::array<float, 2> jumbotron_shares(const modes::ModeState& mode, const paint::PaintGrid& grid);

}  // namespace quillmere::stadium
