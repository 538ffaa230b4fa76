// Placing pings: one per slot, the place named by the floor rectangles, callout lines capped.
#include "callouts/ping_callouts.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <memory>
#include <string>

#include "arena/places.hpp"
#include "eng/core/log.hpp"

namespace quillmere::callouts {
namespace {

// Runs place_ping on a fresh Pings and reads back the two lists it fills: active, with one entry
// per slot, and lines, with the newest text at the back. A repeated slot loses its earlier entry
// and joins the end of active, while the line already written for it stays. The later tests vary
// the height, the number of slots and the log sink.
TEST(PlacePing, ReplacesTheSlotsEarlierPingAndKeepsTheOthersOrder) {
  Pings pings;
  place_ping(pings, 2, "Champion 3", PingKind::Push, {0.0f, 3.0f, 0.0f});
  place_ping(pings, 4, "Champion 5", PingKind::Hold, {-30.0f, 0.0f, 0.0f});
  place_ping(pings, 2, "Champion 3", PingKind::Enemy, {30.0f, 0.0f, 0.0f});
  ASSERT_EQ(pings.active.size(), 2u);
  EXPECT_EQ(pings.active[0].slot, 4);
  EXPECT_EQ(pings.active[0].seconds_left, 6.0f);
  EXPECT_EQ(pings.active[1].slot, 2);
  EXPECT_EQ(pings.active[1].kind, PingKind::Enemy);
  EXPECT_EQ(pings.active[1].seconds_left, 4.0f);
  EXPECT_EQ(arena::PLACES[pings.active[1].place].key, "east_base");
  ASSERT_EQ(pings.lines.size(), 3u);
  EXPECT_EQ(pings.lines[0].text, "Champion 3: Push Mid.");
  EXPECT_EQ(pings.lines[1].text, "Champion 5: Hold West Base.");
  EXPECT_EQ(pings.lines[2].text, "Champion 3: Enemy, East Base!");
  EXPECT_EQ(pings.lines[2].colour, glm::vec4(1.0f, 0.27f, 0.22f, 1.0f));
  EXPECT_EQ(pings.lines[2].seconds_left, 5.0f);
}

TEST(PlacePing, UnderpassOnlyBelowTwoMetres) {
  Pings pings;
  place_ping(pings, 0, "A", PingKind::Moving, {0.0f, 1.0f, 0.0f});
  EXPECT_EQ(pings.lines.back().text, "A: Moving to Underpass.");
  // Same x and z as above, so height alone turns Underpass into Mid.
  place_ping(pings, 0, "A", PingKind::Moving, {0.0f, 2.5f, 0.0f});
  EXPECT_EQ(pings.lines.back().text, "A: Moving to Mid.");
  // A point this far out still gets a name, and that name is Mid.
  place_ping(pings, 0, "A", PingKind::Backup, {100.0f, 0.0f, 100.0f});
  EXPECT_EQ(pings.lines.back().text, "A: Need backup, Mid!");
}

TEST(PlacePing, AFifthLinePushesOutTheOldest) {
  Pings pings;
  // Five different slots, so active keeps five entries while lines drops Champion 1's text.
  for (std::uint8_t slot = 0; slot < 5; ++slot) {
    place_ping(pings, slot, "Champion " + std::to_string(slot + 1), PingKind::Core,
               {0.0f, 3.0f, 0.0f});
  }
  ASSERT_EQ(pings.lines.size(), 4u);
  EXPECT_EQ(pings.lines.front().text, "Champion 2: Core at Mid.");
  EXPECT_EQ(pings.lines.back().text, "Champion 5: Core at Mid.");
  EXPECT_EQ(pings.active.size(), 5u);
}

TEST(PlacePing, LogsSlotKindAndPlaceKey) {
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4);
  // With the bare message pattern the expected string needs no time or level, just the line end.
  sink->set_pattern("%v");
  auto logger = eng::log::logger("quillmere::callouts");
  logger->sinks().push_back(sink);
  Pings pings;
  place_ping(pings, 6, "Champion 7", PingKind::Backup, {-30.0f, 0.0f, 0.0f});
  // Takes the sink off again, since the logger is fetched by name and outlives this test.
  logger->sinks().pop_back();
  EXPECT_EQ(sink->last_formatted(),
            std::vector<std::string>{"PING slot=6 kind=backup place=west_base\n"});
}

}  // namespace
}  // namespace quillmere::callouts
