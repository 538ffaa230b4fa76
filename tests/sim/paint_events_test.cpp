// Paint-event quantisation, stamps and seeds.
#include "sim/paint_events.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>

namespace quillmere::sim {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

struct QuantCase {
  const char* name;
  glm::vec3 position;
  float radius;
  glm::ivec3 cm;
  std::uint16_t radius_cm;
};

TEST(PaintSplatEvent, ConvertsTowardZeroWithSaturation) {
  // Metres become centimetres by dropping the fraction, so -1.239 m is -123 and a radius of 0.019
  // m is 1. Values past the target type stop at its limits: 21474836 m times 100 rounds in float
  // to 2147483648, one above the largest 32-bit int. NaN gives 0, and so does a negative radius.
  // The lowest int is written as a subtraction because the literal 2147483648 does not fit an int.
  const QuantCase cases[] = {
      {"toward zero", {-0.004f, 1.0f, 2.5f}, 0.5f, {0, 100, 250}, 50},
      {"huge radius", {0.0f, 0.0f, 0.0f}, 700.0f, {0, 0, 0}, 65535},
      {"negative radius", {0.0f, 0.0f, 0.0f}, -1.0f, {0, 0, 0}, 0},
      {"nan", {NaN, 0.0f, 0.0f}, NaN, {0, 0, 0}, 0},
      {"huge position",
       {3e7f, -3e7f, 21474836.0f},
       0.0f,
       {2147483647, -2147483647 - 1, 2147483647},
       0},
      {"negative fraction", {-1.239f, 0.0f, 0.0f}, 0.019f, {-123, 0, 0}, 1},
  };
  for (const QuantCase& c : cases) {
    MatchClock clock;
    const paint::PaintSplat splat = paint_splat_event(clock, c.position, c.radius, 1, 0);
    EXPECT_EQ(splat.x, c.cm.x) << c.name;
    EXPECT_EQ(splat.y, c.cm.y) << c.name;
    EXPECT_EQ(splat.z, c.cm.z) << c.name;
    EXPECT_EQ(splat.radius, c.radius_cm) << c.name;
    EXPECT_EQ(splat.team, 1) << c.name;
  }
}

TEST(PaintSplatEvent, SeedsFollowTheWrappingCounter) {
  MatchClock clock;
  paint::PaintSplat splat;
  // The counter goes up before the seed is taken, so the fifth splat carries 5 * 31 + 3 = 158.
  for (int i = 0; i < 5; ++i) splat = paint_splat_event(clock, {}, 1.0f, 0, 3);
  EXPECT_EQ(clock.event_counter, 5);
  EXPECT_EQ(splat.seed, 5 * 31 + 3);

  // One more event wraps the 16-bit counter to 0, and the seed is then the slot alone: 0 * 31 + 2.
  clock.event_counter = 65535;
  splat = paint_splat_event(clock, {}, 1.0f, 0, 2);
  EXPECT_EQ(clock.event_counter, 0);
  EXPECT_EQ(splat.seed, 2);
  clock.event_counter = 3000;  // 3001 * 31 + 7 = 93038, kept to 16 bits
  splat = paint_splat_event(clock, {}, 1.0f, 0, 7);
  EXPECT_EQ(splat.seed, 93038 & 0xFFFF);
}

struct StampCase {
  float elapsed;
  std::uint8_t slot;
  std::uint32_t stamp;
};

TEST(PaintSplatEvent, StampsAreMillisecondsShiftedWithTheSlot) {
  // 12.3456 s is cut to 12345 ms, and 12345 * 16 + 5 = 197525. Slot 21 is 10101 in binary and
  // keeps 0101, which is 5. Negative and NaN times count as 0 ms, so only the slot is left.
  const StampCase cases[] = {
      {12.3456f, 5, 197525},  {0.0f, 21, 5},  // only the low 4 bits of the slot
      {-4.0f, 1, 1},          {NaN, 2, 2},
      {5e9f, 0, 0xFFFFFFF0u},  // saturated milliseconds, shifted within 32 bits
  };
  for (const StampCase& c : cases) {
    MatchClock clock;
    clock.elapsed = c.elapsed;
    EXPECT_EQ(paint_splat_event(clock, {}, 1.0f, 0, c.slot).stamp, c.stamp) << c.elapsed;
  }
}

TEST(EmitPaintEvent, PushesTheSameSplatToBothLists) {
  MatchClock clock{.phase = MatchPhase::Playing};
  net::EventBus bus;
  emit_paint_event(clock, bus, {1.0f, 0.0f, 0.0f}, 0.8f, 0, 4);
  ASSERT_EQ(bus.local.size(), 1u);
  ASSERT_EQ(bus.outgoing.size(), 1u);
  const auto& splat = std::get<paint::PaintSplat>(bus.local[0]);
  EXPECT_EQ(splat.x, 100);
  EXPECT_EQ(splat.radius, 80);
  // Equal seeds show that one splat went to both lists: building a second one would have moved the
  // counter on and changed its seed.
  EXPECT_EQ(std::get<paint::PaintSplat>(bus.outgoing[0]).seed, splat.seed);
}

struct StoppedCase {
  const char* name;
  MatchPhase phase;
  // Set while the phase is still Playing, this alone must stop the paint.
  bool force_end;
};

// Peers close their matches at different moments after the buzzer: paint made after it could
// reach a peer that has closed already.
class EmitPaintEventStopped : public ::testing::TestWithParam<StoppedCase> {};

TEST_P(EmitPaintEventStopped, MakesNoSplatOnceThePlayIsOver) {
  MatchClock clock{.phase = GetParam().phase, .force_end = GetParam().force_end};
  net::EventBus bus;
  emit_paint_event(clock, bus, {1.0f, 0.0f, 0.0f}, 0.8f, 0, 4);
  EXPECT_TRUE(bus.local.empty());
  EXPECT_TRUE(bus.outgoing.empty());
}

// The case names become part of the test names, which may hold only letters, digits and
// underscores, hence no spaces here.
INSTANTIATE_TEST_SUITE_P(Phases, EmitPaintEventStopped,
                         ::testing::Values(StoppedCase{"Countdown", MatchPhase::Countdown, false},
                                           StoppedCase{"EndForcedWhilePlaying", MatchPhase::Playing,
                                                       true},
                                           StoppedCase{"FinishHold", MatchPhase::Finished, false},
                                           StoppedCase{"Over", MatchPhase::Over, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmere::sim
