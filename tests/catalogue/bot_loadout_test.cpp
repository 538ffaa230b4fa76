// Tests of the bots' role candidate lists and loadout draw.
#include "catalogue/bot_loadout.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillmere::catalogue {
namespace {

// Checks how a bot's items follow from its role and the random state. bot_role_candidates gives
// rows of the primary table, and candidate_ids turns them into ids so that a list can be compared
// in order. pick_bot_loadout takes three draws per bot, first over the role's candidates, then
// over the secondary and special tables, each reduced by remainder.
std::vector<std::string_view> candidate_ids(std::uint8_t role) {
  std::vector<std::string_view> ids;
  for (std::size_t row : bot_role_candidates(role)) ids.push_back(PRIMARIES[row].id);
  return ids;
}

TEST(BotRoleCandidates, ListThePrimariesOfEachRoleInRowOrder) {
  EXPECT_EQ(candidate_ids(0), (std::vector<std::string_view>{
                                  "wasp", "bandit", "riot_nine", "gemini", "twinfang", "breacher",
                                  "dragonmaw", "bulwark", "parasol", "cleaver", "sunder"}));
  EXPECT_EQ(candidate_ids(1),
            (std::vector<std::string_view>{"gatekeeper", "anvil", "maelstrom", "thresher",
                                           "cyclone", "longshot", "needle", "harpoon", "arbiter",
                                           "ranger", "tensor", "recurve", "thumper", "comet"}));
  EXPECT_EQ(candidate_ids(2), (std::vector<std::string_view>{
                                  "spitfire", "kestrel", "halyard", "triad", "quadrant", "popgun",
                                  "mortarkin", "bucketeer", "tidecaller", "deluge", "broadside",
                                  "skimmer", "steamroll", "bristle", "palette_knife"}));
  // A draw of 31 for role 2 takes candidate 31 mod 15 = 1.
  EXPECT_EQ(bot_role_candidates(2)[31 % 15], 1u);
}

TEST(PickBotLoadout, ThreeDrawsPerBotReducedOverTheRoleAndTheTables) {
  // From state 1 the xorshift values are 270369, 67634689, 2647435461, then
  // 307599695, 2398689233, 745495504, then 632435482, 435756210, 2005365029.
  struct Case {
    std::uint8_t role;
    LoadoutItems items;
  };
  // The items are table rows, not places in the candidate list: remainder 0 for role 0 is its
  // first candidate, wasp, which is row 5.
  const Case bots[] = {
      {0, {5, 13, 13}},   // 270369 % 11 = 0 -> wasp; 67634689 % 18 = 13; 2647435461 % 14 = 13
      {1, {33, 17, 12}},  // 307599695 % 14 = 11 -> recurve; % 18 = 17; % 14 = 12
      {2, {19, 6, 3}},    // 632435482 % 15 = 7 -> bucketeer; % 18 = 6; % 14 = 3
  };
  // One generator serves the three bots in turn, so each result depends on the draws before it.
  GameRng rng{1};
  for (const Case& bot : bots) EXPECT_EQ(pick_bot_loadout(rng, bot.role), bot.items);
  // The ninth value, which shows that no draw was added or skipped.
  EXPECT_EQ(rng.state, 2005365029u);
}

TEST(PickBotLoadout, RoleOutsideZeroToTwoStops) {
  GameRng rng{1};
  // The call ends its process, so gtest runs it in a child and matches the message there.
  EXPECT_DEATH(pick_bot_loadout(rng, 3), "bot role out of range");
}

}  // namespace
}  // namespace quillmere::catalogue
