// Practice set-up: the role shuffle, slot records and the draw order.
#include "sim/practice_setup.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "catalogue/bot_loadout.hpp"

namespace quillmere::sim {
namespace {

TEST(PracticeSetup, SlotZeroIsTheLocalPlayerAndTeamsAlternate) {
  GameRng rng{12345};
  const catalogue::LoadoutItems local{3, 4, 5};
  const MatchSetup setup = shuffle_practice_slots(local, 2, 60.0f, 4, rng);
  ASSERT_EQ(setup.slots.size(), 8u);
  const SlotRecord& first = setup.slots[0];
  EXPECT_TRUE(first.controller.is_local());
  EXPECT_EQ((catalogue::LoadoutItems{first.primary, first.secondary, first.special}), local);
  EXPECT_EQ(first.reforges, 2u);
  EXPECT_EQ(first.team, 0);
  EXPECT_EQ(first.team_index, 0);
  const SlotRecord& last = setup.slots[7];
  EXPECT_TRUE(last.controller.is_bot());
  EXPECT_EQ(last.team, 1);
  EXPECT_EQ(last.team_index, 3);
  EXPECT_EQ(last.reforges, 0u);
  EXPECT_EQ(setup.length, 60.0f);
  EXPECT_EQ(setup.mode, 4);
  EXPECT_FALSE(setup.online);
}

// The same draws by hand: three shuffle draws, then three per bot slot.
TEST(PracticeSetup, DrawsFollowTheFixedOrder) {
  GameRng expected_rng{777};
  std::array<std::uint8_t, 4> roles = PRACTICE_ROLES;
  for (std::size_t i = 3; i >= 1; --i) std::swap(roles[i], roles[expected_rng.next() % (i + 1)]);
  std::vector<catalogue::LoadoutItems> bots;
  for (std::size_t s = 1; s < 8; ++s)
    bots.push_back(catalogue::pick_bot_loadout(expected_rng, roles[s / 2]));

  GameRng rng{777};
  const MatchSetup setup = shuffle_practice_slots({}, 0, 180.0f, 0, rng);
  for (std::size_t s = 1; s < 8; ++s) {
    const SlotRecord& r = setup.slots[s];
    EXPECT_EQ((catalogue::LoadoutItems{r.primary, r.secondary, r.special}), bots[s - 1]) << s;
  }
  EXPECT_EQ(rng.state, expected_rng.state);

  GameRng count_rng{777};
  for (int i = 0; i < 24; ++i) count_rng.next();
  EXPECT_EQ(rng.state, count_rng.state);  // 3 + 7 x 3 draws
}

TEST(PracticeSetup, SameSeedSameMatch) {
  GameRng a{99}, b{99};
  const MatchSetup x = shuffle_practice_slots({}, 0, 180.0f, 0, a);
  const MatchSetup y = shuffle_practice_slots({}, 0, 180.0f, 0, b);
  EXPECT_EQ(x.slots, y.slots);
}

TEST(PracticeSetup, DefaultLengthDependsOnPaintControl) {
  EXPECT_EQ(default_match_length(0), 180.0f);
  for (std::uint8_t mode = 1; mode < 5; ++mode) EXPECT_EQ(default_match_length(mode), 300.0f);
}

// A length that is no number, endless, or not above 0 would give a match that never ends or
// one that ends at once as a draw: the mode's default is played instead.
TEST(PracticeSetup, OnlyAFiniteLengthAboveZeroReplacesTheDefault) {
  constexpr float INF = std::numeric_limits<float>::infinity();
  struct Case {
    std::optional<float> duration;
    float paint, other;  // the length in Paint Control, then in Hotspot
  };
  const Case cases[] = {
      {std::nullopt, 180.0f, 300.0f},
      {std::numeric_limits<float>::quiet_NaN(), 180.0f, 300.0f},
      {INF, 180.0f, 300.0f},
      {-INF, 180.0f, 300.0f},
      {0.0f, 180.0f, 300.0f},
      {-0.0f, 180.0f, 300.0f},
      {-10.0f, 180.0f, 300.0f},
      {60.0f, 60.0f, 60.0f},
      {0.5f, 0.5f, 0.5f},
      {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::denorm_min(),
       std::numeric_limits<float>::denorm_min()},
      {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
       std::numeric_limits<float>::max()},
  };
  const profile::Profile profile = profile::default_profile();
  for (const Case& c : cases) {
    const std::string name = c.duration ? std::to_string(*c.duration) : "absent";
    EXPECT_EQ(match_length(c.duration, 0), c.paint) << name;
    EXPECT_EQ(match_length(c.duration, 3), c.other) << name;
    GameRng rng{5};
    EXPECT_EQ(practice_match_setup(profile, c.duration, 3, rng).length, c.other) << name;
  }
}

}  // namespace
}  // namespace quillmere::sim

namespace quillmere::sim {
namespace {

// From state 1 the shuffle draws 270369, 67634689, 2647435461, which leave
// the roles 0, 2, 2, 1; the bot rows below were worked out from the tables
// and the role rule independently of the code.
TEST(PracticeSetup, SeedOneGivesTheWorkedOutMatch) {
  GameRng rng{1};
  const MatchSetup setup = shuffle_practice_slots({0, 0, 0}, 0, 180.0f, 0, rng);
  const std::vector<catalogue::LoadoutItems> expected = {
      {34, 17, 12}, {19, 6, 3}, {19, 15, 13}, {19, 14, 1}, {3, 4, 0}, {31, 1, 13}, {33, 7, 13}};
  for (std::size_t s = 1; s < 8; ++s) {
    const SlotRecord& r = setup.slots[s];
    EXPECT_EQ((catalogue::LoadoutItems{r.primary, r.secondary, r.special}), expected[s - 1]) << s;
  }
  EXPECT_EQ(rng.state, 3652395599u);
}

}  // namespace
}  // namespace quillmere::sim
