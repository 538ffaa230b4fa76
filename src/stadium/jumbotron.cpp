// Drawing the scoreboard and choosing what it shows.
#include "stadium/jumbotron.hpp"

#include <algorithm>
#include <cmath>

#include "eng/core/check.hpp"
#include "shared/team_colours.hpp"
#include "sim/paint_events.hpp"

namespace quillmere::stadium {
namespace {

// Turns the match state into scoreboard pixels and places the screens that show them.
// jumbotron_seconds and jumbotron_shares reduce the clock, scores and floor counts to one number
// of seconds and two fractions, which draw_jumbotron paints through draw_digit and fill. Painting
// goes from back to front, since each rectangle simply overwrites what lies under it. The
// functions keep nothing between calls, so a redraw depends only on its arguments.
constexpr float JUMBOTRON_MODEL_SCALE = 14.0f;
// The model's origin stands this far above its placement's height.
constexpr float JUMBOTRON_MODEL_LIFT = 6.44f;
// The screen's centre in the model's own units.
constexpr glm::vec3 SCREEN_IN_MODEL{0.0f, 0.175f, 0.112f};

// Rows and columns (from the digit's left edge) of one segment, inclusive.
struct SegmentRect {
  std::uint32_t top, bottom, left, right;
};
// Same order as the columns of DIGIT_SEGMENTS, because draw_digit uses one index for both.
// Neighbouring segments overlap at the corners, which is harmless as they share one colour.
constexpr std::array<SegmentRect, 7> SEGMENT_RECTS{{
    {10, 13, 0, 19},
    {10, 27, 16, 19},
    {28, 45, 16, 19},
    {42, 45, 0, 19},
    {28, 45, 0, 3},
    {10, 27, 0, 3},
    {26, 29, 0, 19},
}};
// Columns 108 to 111 leave six free columns on each side, between the minutes ending at 101 and
// the tens starting at 118.
constexpr std::uint32_t COLON_LEFT = 108;
constexpr std::uint32_t COLON_SIZE = 4;
constexpr std::array<std::uint32_t, 2> COLON_TOPS{19, 33};

constexpr std::uint32_t MAX_MINUTES = 9;
// At the winning score a bar is 120 pixels wide and reaches the middle of the track.
constexpr float HALF_TRACK = 0.5f;

// Columns left..right and rows top..bottom, inclusive, clipped to the board; RGB only.
void fill(std::span<std::uint8_t> pixels, std::uint32_t left, std::uint32_t right,
          std::uint32_t top, std::uint32_t bottom, glm::u8vec3 colour) {
  // Clipping below is against the board's size, not the span's, so a shorter buffer must be
  // refused here.
  if (pixels.size() < SCOREBOARD_BYTES) return;
  // Only the far edges need clipping: a left or top past the board makes its loop run zero times.
  right = std::min(right, SCOREBOARD_WIDTH - 1);
  bottom = std::min(bottom, SCOREBOARD_HEIGHT - 1);
  for (std::uint32_t y = top; y <= bottom; ++y) {
    for (std::uint32_t x = left; x <= right; ++x) {
      // Four bytes per pixel, row by row: x = 2, y = 1 starts at byte (256 + 2) * 4 = 1032. The
      // fourth byte, alpha, keeps its value.
      const std::size_t at = (std::size_t{y} * SCOREBOARD_WIDTH + x) * 4;
      pixels[at] = colour.r;
      pixels[at + 1] = colour.g;
      pixels[at + 2] = colour.b;
    }
  }
}

// floor(240 x clamp(share, 0, 1)); NaN gives 0.
std::uint32_t bar_width(float share) {
  const float clamped = std::clamp(share, 0.0f, 1.0f);
  // The fraction is cut off, so a share below 1/240 gives no bar at all.
  return std::min(sim::saturate_to_u32(static_cast<float>(TRACK_WIDTH) * clamped), TRACK_WIDTH);
}

}  // namespace

eng::Transform screen_transform(const JumbotronPlacement& placement) {
  const float c = std::cos(placement.yaw);
  const float s = std::sin(placement.yaw);
  const glm::vec3 p = SCREEN_IN_MODEL;
  // The screen's offset has to turn with the stand. For the one at x = -52 the 1.568 m forward
  // offset points along +X, putting the screen at about x = -50.43 and 16.89 m high.
  const glm::vec3 turned{p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
  eng::Transform transform = eng::Transform::from_translation(
      placement.at + glm::vec3{0.0f, JUMBOTRON_MODEL_LIFT, 0.0f} + JUMBOTRON_MODEL_SCALE * turned);
  transform.rotation = glm::angleAxis(placement.yaw, glm::vec3{0.0f, 1.0f, 0.0f});
  return transform;
}

eng::Image scoreboard_image() {
  // Alpha is made opaque here, since drawing never touches it.
  eng::Image image = eng::Image::filled(SCOREBOARD_WIDTH, SCOREBOARD_HEIGHT, BOARD_BACKGROUND.r,
                                        BOARD_BACKGROUND.g, BOARD_BACKGROUND.b, 255);
  image.keep_cpu_copy = true;
  return image;
}

void draw_digit(std::span<std::uint8_t> pixels, std::uint32_t x0, std::uint8_t digit) {
  CHECK(digit < DIGIT_SEGMENTS.size(), "a scoreboard digit is 0 to 9");
  // Also keeps a huge x0 from wrapping round when the segment offsets are added, which would draw
  // in the left columns.
  if (x0 >= SCOREBOARD_WIDTH) return;
  for (std::size_t segment = 0; segment < SEGMENT_RECTS.size(); ++segment) {
    if (DIGIT_SEGMENTS[digit][segment] == 0) continue;
    const SegmentRect& r = SEGMENT_RECTS[segment];
    fill(pixels, x0 + r.left, x0 + r.right, r.top, r.bottom, BOARD_DIGITS);
  }
}

void draw_jumbotron(std::span<std::uint8_t> pixels, float f0, float f1, std::uint32_t seconds) {
  if (pixels.size() != SCOREBOARD_BYTES) return;
  // Wipes the previous drawing; otherwise segments lit last time would remain under the new
  // digits.
  fill(pixels, 0, SCOREBOARD_WIDTH - 1, 0, SCOREBOARD_HEIGHT - 1, BOARD_BACKGROUND);
  // Capped before the narrowing cast, so the digit stays valid: 754 seconds, really 12:34, shows
  // as 9:34.
  draw_digit(pixels, MINUTES_X, static_cast<std::uint8_t>(std::min(seconds / 60, MAX_MINUTES)));
  for (const std::uint32_t top : COLON_TOPS) {
    fill(pixels, COLON_LEFT, COLON_LEFT + COLON_SIZE - 1, top, top + COLON_SIZE - 1, BOARD_DIGITS);
  }
  draw_digit(pixels, TENS_X, static_cast<std::uint8_t>(seconds % 60 / 10));
  // No % 60 is needed, as 60 is a multiple of 10: 125 seconds gives 2, 0 and 5.
  draw_digit(pixels, UNITS_X, static_cast<std::uint8_t>(seconds % 10));

  constexpr std::uint32_t track_right = TRACK_LEFT + TRACK_WIDTH - 1;
  constexpr std::uint32_t track_bottom = TRACK_TOP + TRACK_HEIGHT - 1;
  fill(pixels, TRACK_LEFT, track_right, TRACK_TOP, track_bottom, BOARD_TRACK);
  if (const std::uint32_t w = bar_width(f0); w != 0) {
    fill(pixels, TRACK_LEFT, TRACK_LEFT + w - 1, TRACK_TOP, track_bottom, render::TEAM_SRGB[0]);
  }
  if (const std::uint32_t w = bar_width(f1); w != 0) {
    // Grows leftwards from column 247: a width of 60 covers columns 188 to 247.
    fill(pixels, track_right + 1 - w, track_right, TRACK_TOP, track_bottom, render::TEAM_SRGB[1]);
  }
}

std::uint32_t jumbotron_seconds(AppState state, const sim::MatchClock& clock) {
  if (state != AppState::Match) return 0;
  if (clock.phase != sim::MatchPhase::Countdown && clock.phase != sim::MatchPhase::Playing)
    return 0;
  // std::max keeps a NaN left, which the saturating conversion turns into 0.
  return sim::saturate_to_u32(std::ceil(std::max(clock.duration - clock.elapsed, 0.0f)));
}

std::array<float, 2> jumbotron_shares(const modes::ModeState& mode, const paint::PaintGrid& grid) {
  std::array<float, 2> shares{};
  for (std::size_t team = 0; team < 2; ++team) {
    if (mode.target != 0) {
      const float share = mode.scores[team] / static_cast<float>(mode.target);
      // With 0 as the first argument, std::max turns a NaN share into 0. Half the target gives 0.5
      // * 0.5 = 0.25, a bar of 60 pixels.
      shares[team] = std::min(1.0f, std::max(0.0f, share)) * HALF_TRACK;
    } else {
      // No halving here: a team holding the entire floor fills the track. The minimum of 1 avoids
      // dividing by zero on a grid without floor cells.
      shares[team] = static_cast<float>(grid.floor_counts[team]) /
                     static_cast<float>(std::max<std::uint32_t>(grid.floor_total, 1));
    }
  }
  return shares;
}

}  // namespace quillmere::stadium
