// The scoreboard's pixels: the clock's digits read back segment by segment, the bars' edges, the
// time and shares chosen from the match, and where the two screens hang.
#include "stadium/jumbotron.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "shared/team_colours.hpp"

namespace quillmere::stadium {
namespace {

// Draws into plain byte buffers and reads single pixels back, so no app or window is needed. The
// pixel helper turns a column and row into a byte offset, read_digit compares seven samples with
// the DIGIT_SEGMENTS table, and read_clock joins three digits into text for comparison. The later
// tests pass hand-made match states and screen positions to the functions that choose the seconds,
// the shares and the transforms.
constexpr glm::u8vec3 ORANGE{255, 92, 8};
constexpr glm::u8vec3 TEAL{0, 196, 212};

std::vector<std::uint8_t> blank_board() { return scoreboard_image().data; }

// Rows are stored one after another at four bytes a pixel. There is no range check, so x and y
// must lie on the board.
glm::u8vec3 pixel(const std::vector<std::uint8_t>& p, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * SCOREBOARD_WIDTH + x) * 4;
  return {p[at], p[at + 1], p[at + 2]};
}

// The digit whose cell starts at x0, read from the middle of each segment; '?' for no digit.
char read_digit(const std::vector<std::uint8_t>& p, std::uint32_t x0) {
  // The order must match DIGIT_SEGMENTS: top, upper right, lower right, bottom, lower left, upper
  // left, middle. Columns are relative to the digit's cell, while rows are absolute on the board.
  const std::uint32_t probes[7][2] = {{10, 11}, {18, 18}, {18, 37}, {10, 44},
                                      {1, 37},  {1, 18},  {10, 27}};
  std::array<std::uint8_t, 7> lit{};
  for (std::size_t s = 0; s < 7; ++s)
    lit[s] = pixel(p, x0 + probes[s][0], probes[s][1]) == BOARD_DIGITS ? 1 : 0;
  for (std::size_t d = 0; d < DIGIT_SEGMENTS.size(); ++d)
    if (DIGIT_SEGMENTS[d] == lit) return static_cast<char>('0' + d);
  return '?';
}

std::string read_clock(const std::vector<std::uint8_t>& p) {
  // Both dots must be lit; otherwise a space takes the colon's place and the comparison with the
  // expected text fails.
  const bool colon = pixel(p, 109, 20) == BOARD_DIGITS && pixel(p, 109, 34) == BOARD_DIGITS;
  return std::string{read_digit(p, MINUTES_X), colon ? ':' : ' ', read_digit(p, TENS_X),
                     read_digit(p, UNITS_X)};
}

TEST(DrawJumbotron, ShowsMinutesAndSecondsWithTheMinutesCappedAtNine) {
  struct Case {
    std::uint32_t seconds;
    const char* shown;
  };
  // The cap touches the minutes alone, so 630 s, which is 10:30, shows 9:30. The largest 32-bit
  // value leaves 15 when divided by 60, hence 9:15.
  const Case cases[] = {
      {125, "2:05"},  {59, "0:59"},  {630, "9:30"}, {0, "0:00"},
      {3599, "9:59"}, {481, "8:01"}, {60, "1:00"},  {4294967295u, "9:15"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> board = blank_board();
    draw_jumbotron(board, 0.0f, 0.0f, c.seconds);
    EXPECT_EQ(read_clock(board), c.shown) << c.seconds;
  }
}

TEST(DrawJumbotron, BarsGrowFromTheirOwnEndsOverTheTrack) {
  struct Case {
    float f0, f1;
    std::uint32_t orange_width, teal_width;
  };
  // Widths are the share times the track's 240 columns, so 0.3 gives 72 and 0.45 gives 108. Shares
  // are limited to 0..1, with NaN counting as 0 and infinity as 1.
  const Case cases[] = {
      {0.3f, 0.45f, 72, 108},  // painted floor shares
      {0.25f, 0.5f, 60, 120},  // a winning score of 20 with scores 10 and 25
      {0.0f, 0.0f, 0, 0},
      {-0.4f, 2.0f, 0, 240},
      {std::nanf(""), std::numeric_limits<float>::infinity(), 0, 240},
      {0.8f, 0.6f, 192, 144},  // overlapping: teal covers orange
  };
  constexpr std::uint32_t row = 70;
  for (const Case& c : cases) {
    std::vector<std::uint8_t> board = blank_board();
    draw_jumbotron(board, c.f0, c.f1, 0);
    const std::uint32_t teal_left = 248 - c.teal_width;
    for (std::uint32_t x = 8; x < 248; ++x) {
      // Teal is tested first because it wins an overlap: with widths 192 and 144, orange would
      // reach column 199, but teal starts at 104.
      const glm::u8vec3 expected = x >= teal_left           ? TEAL
                                   : x < 8 + c.orange_width ? ORANGE
                                                            : BOARD_TRACK;
      ASSERT_EQ(pixel(board, x, row), expected) << c.f0 << " " << c.f1 << " column " << x;
    }
    // The track's own rows and columns only.
    EXPECT_EQ(pixel(board, 7, row), BOARD_BACKGROUND);
    EXPECT_EQ(pixel(board, 248, row), BOARD_BACKGROUND);
    EXPECT_EQ(pixel(board, 100, 59), BOARD_BACKGROUND);
    EXPECT_EQ(pixel(board, 100, 84), BOARD_BACKGROUND);
    // Only inequality is checked, because column 100 may be track, orange or teal depending on the
    // case.
    EXPECT_NE(pixel(board, 100, 60), BOARD_BACKGROUND);
    EXPECT_NE(pixel(board, 100, 83), BOARD_BACKGROUND);
  }
}

TEST(DrawJumbotron, WritesColourOnlyAndLeavesABufferOfAnotherSizeAlone) {
  std::vector<std::uint8_t> board = blank_board();
  // A marker value in the alpha bytes shows whether drawing touches them.
  for (std::size_t i = 3; i < board.size(); i += 4) board[i] = 77;
  draw_jumbotron(board, 1.0f, 1.0f, 125);
  for (std::size_t i = 3; i < board.size(); i += 4) ASSERT_EQ(board[i], 77) << i;
  // A redraw over an old board clears what it showed.
  draw_jumbotron(board, 0.0f, 0.0f, 0);
  EXPECT_EQ(read_clock(board), "0:00");
  EXPECT_EQ(pixel(board, 100, 70), BOARD_TRACK);

  // One pixel short, and filled with 1 so that a stray write would show.
  std::vector<std::uint8_t> short_board(SCOREBOARD_BYTES - 4, 1);
  draw_jumbotron(short_board, 1.0f, 1.0f, 125);
  EXPECT_EQ(short_board, std::vector<std::uint8_t>(SCOREBOARD_BYTES - 4, 1));
}

TEST(DrawDigit, NeverWritesPastTheBoardsRightEdge) {
  std::vector<std::uint8_t> board = blank_board();
  // Only columns 250 to 255 of this digit fit on the 256 wide board.
  draw_digit(board, 250, 8);
  EXPECT_EQ(pixel(board, 250, 11), BOARD_DIGITS);
  EXPECT_EQ(pixel(board, 255, 11), BOARD_DIGITS);
  // Unclipped, row 11 of the digit would run on into the start of row 12.
  EXPECT_EQ(pixel(board, 0, 12), BOARD_BACKGROUND);
  draw_digit(board, 400, 8);
  EXPECT_EQ(board.size(), SCOREBOARD_BYTES);
}

sim::MatchClock clock_at(sim::MatchPhase phase, float duration, float elapsed) {
  sim::MatchClock clock = sim::match_start_clock(duration);
  clock.phase = phase;
  clock.elapsed = elapsed;
  return clock;
}

TEST(JumbotronSeconds, CountsTheTimeLeftOnlyWhileAMatchCountsDownOrPlays) {
  using sim::MatchPhase;
  struct Case {
    const char* name;
    AppState state;
    sim::MatchClock clock;
    std::uint32_t seconds;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // 180 - 55.2 leaves 124.8, shown as 125, and a negative rest becomes 0. The non-finite lengths
  // matter because converting NaN or an out-of-range float to an unsigned integer is undefined in
  // C++, so the value has to be limited beforehand.
  const Case cases[] = {
      {"countdown shows the whole length", AppState::Match, clock_at(MatchPhase::Countdown, 180, 0),
       180},
      {"rounded up", AppState::Match, clock_at(MatchPhase::Playing, 180, 55.2f), 125},
      {"last second", AppState::Match, clock_at(MatchPhase::Playing, 180, 179.5f), 1},
      {"overtime", AppState::Match, clock_at(MatchPhase::Playing, 180, 181.0f), 0},
      {"finished", AppState::Match, clock_at(MatchPhase::Finished, 180, 90), 0},
      {"over", AppState::Match, clock_at(MatchPhase::Over, 180, 90), 0},
      {"results", AppState::Results, clock_at(MatchPhase::Playing, 180, 0), 0},
      {"menu", AppState::Menu, clock_at(MatchPhase::Countdown, 180, 0), 0},
      {"NaN length", AppState::Match, clock_at(MatchPhase::Playing, std::nanf(""), 3), 0},
      {"infinite length", AppState::Match, clock_at(MatchPhase::Playing, inf, 3), 4294967295u},
      {"negative infinite length", AppState::Match, clock_at(MatchPhase::Playing, -inf, 3), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(jumbotron_seconds(c.state, c.clock), c.seconds) << c.name;
}

TEST(JumbotronShares, HalfTheTrackAtTheWinningScoreOrThePaintedFloor) {
  paint::PaintGrid grid;
  grid.floor_total = 1000;
  grid.floor_counts = {300, 450};
  // A default mode state takes its shares from the floor: 300 of 1000 cells give 0.3.
  modes::ModeState paint_control;
  const std::array<float, 2> painted = jumbotron_shares(paint_control, grid);
  EXPECT_FLOAT_EQ(painted[0], 0.3f);
  EXPECT_FLOAT_EQ(painted[1], 0.45f);

  modes::ModeState knockout;
  knockout.target = 20;
  // The full track stands for twice the target, 40 here: 10 points give 0.25, while 25 would give
  // 0.625 and are held at 0.5.
  knockout.scores = {10.0f, 25.0f};
  const std::array<float, 2> scored = jumbotron_shares(knockout, grid);
  EXPECT_FLOAT_EQ(scored[0], 0.25f);
  EXPECT_FLOAT_EQ(scored[1], 0.5f);
  knockout.scores = {-3.0f, 0.0f};
  EXPECT_EQ(jumbotron_shares(knockout, grid)[0], 0.0f);

  // An arena without floor cells divides by 1.
  paint::PaintGrid empty;
  EXPECT_EQ(jumbotron_shares(paint_control, empty)[0], 0.0f);
}

TEST(ScreenTransform, EachScreenHangsInFrontOfItsJumbotronFacingTheArena) {
  const eng::Transform west = screen_transform(JUMBOTRONS[0]);
  const eng::Transform east = screen_transform(JUMBOTRONS[1]);
  EXPECT_NEAR(west.translation.x, -50.432f, 1e-4f);
  EXPECT_NEAR(west.translation.y, 16.89f, 1e-4f);
  EXPECT_NEAR(west.translation.z, 0.0f, 1e-4f);
  EXPECT_NEAR(east.translation.x, 50.432f, 1e-4f);
  EXPECT_NEAR(east.translation.y, 16.89f, 1e-4f);
  // The quad faces its local +Z.
  const glm::vec3 west_facing = west.rotation * glm::vec3(0, 0, 1);
  const glm::vec3 east_facing = east.rotation * glm::vec3(0, 0, 1);
  // The west screen looks towards +x and the east one towards -x, so both face inwards.
  EXPECT_NEAR(west_facing.x, 1.0f, 1e-6f);
  EXPECT_NEAR(east_facing.x, -1.0f, 1e-6f);
  EXPECT_EQ(west.scale, glm::vec3(1.0f));
}

}  // namespace
}  // namespace quillmere::stadium
