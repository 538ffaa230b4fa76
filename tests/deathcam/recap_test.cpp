// The death recap: the 10 s damage window, source lines grouped and ordered, the dealt and held
// lines, the headline and the reset after building.
#include "deathcam/recap.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <memory>
#include <string>

#include "eng/core/log.hpp"

namespace quillmere::deathcam {
namespace {

using SK = catalogue::SlotKind;

// The slot doubles as the catalogue row of all three weapons, so name(kind, slot) gives the text
// expected in a line. It must therefore be a valid row in each table. The team is the slot's
// parity: slot 3 is on team 1.
sim::Champion champion(std::uint8_t slot, glm::vec3 position) {
  sim::Champion c;
  c.slot = slot;
  c.team = slot % 2;
  c.primary = c.loadout_primary = slot;
  c.secondary = slot;
  c.special = slot;
  c.position = position;
  return c;
}

// Packs each champion's slot with its three weapon rows, the form in which recap_lines takes the
// loadouts. An attacker left out of the list gets no line in the recap.
std::vector<std::uint32_t> loadouts_of(std::initializer_list<const sim::Champion*> list) {
  std::vector<std::uint32_t> out;
  for (const sim::Champion* c : list)
    out.push_back(events::pack_recap_loadout(c->slot, c->primary, c->secondary, c->special));
  return out;
}

// Primary falls to the default branch. The row indexes the table directly, so it has to be in
// range.
std::string name(SK kind, std::uint8_t row) {
  switch (kind) {
    case SK::Secondary:
      return std::string{catalogue::SECONDARIES[row].name};
    case SK::Special:
      return std::string{catalogue::SPECIALS[row].name};
    default:
      return std::string{catalogue::PRIMARIES[row].name};
  }
}

TEST(RecentDamage, DropsRecordsOlderThanTenSecondsAtEachAppend) {
  DeathRecap recap;
  recent_damage(recap, 1, SK::Primary, 10.0f, 0.0f);
  recent_damage(recap, 1, SK::Primary, 10.0f, 0.5f);
  recent_damage(recap, 2, SK::Special, 7.0f, 10.0f);
  ASSERT_EQ(recap.damage_log.size(), 3u) << "a record exactly 10 s old stays";
  // At 10.25 s the record of 0.0 s is 10.25 s old and goes, while that of 0.5 s is 9.75 s old and
  // stays; with the new one the size is three again.
  recent_damage(recap, 3, SK::Secondary, 5.0f, 10.25f);
  ASSERT_EQ(recap.damage_log.size(), 3u);
  EXPECT_EQ(recap.damage_log[0].time, 0.5f);
  EXPECT_EQ(recap.damage_log[2].kind, 1);
  EXPECT_EQ(recap.damage_log[2].attacker, 3);
}

TEST(RecapLines, GroupsSourcesLargestFirstAndCountsRepeatedHits) {
  const sim::Champion victim = champion(0, {0.0f, 0.0f, 12.0f});
  // The killer stands 30 m off along x and the victim 12 m along z: the square root of 900 + 144
  // is 32.3, shown as 32 m.
  sim::Champion killer = champion(3, {-30.0f, 0.0f, 0.0f});
  killer.health = 55.0f;
  killer.held_time = 25.0f;
  const sim::Champion other = champion(5, {0.0f, 0.0f, 0.0f});
  DeathRecap recap;
  // The fields are damage, time, attacker slot and weapon kind. Slot 3 has three primary hits, 3 x
  // 15 = 45, and one special hit of 15, which makes a line of its own because lines are grouped by
  // attacker and kind.
  recap.damage_log = {
      {30.0f, 39.5f, 5, 0},  // 10.5 s before the recap: in no line
      {20.0f, 40.0f, 5, 0},  // exactly 10 s before: counted
      {15.0f, 41.0f, 3, 0}, {15.0f, 42.0f, 3, 2}, {15.0f, 43.0f, 3, 0},
      {15.0f, 44.0f, 3, 0}, {9.0f, 45.0f, 6, 0},  // slot 6 has no loadout entry: no line
  };
  recap.damage_dealt[3] = 42.4f;
  // Only the damage dealt to the killer is shown, so these 7 points appear in no line, yet they
  // are cleared with the rest below.
  recap.damage_dealt[5] = 7.0f;
  ChampionNames names;
  recap_lines(recap, victim, killer, SK::Special, 50.0f, loadouts_of({&victim, &killer, &other}),
              names);

  ASSERT_TRUE(recap.recap.has_value());
  EXPECT_EQ(recap.recap->headline, "Champion 4   " + name(SK::Special, 3) + "   32 m   West Base");
  // Names count from one, so slot 3 reads Champion 4 when no other name is given. The xN part
  // appears only for a source that hit more than once.
  EXPECT_EQ(recap.recap->detail, "Champion 4   " + name(SK::Primary, 3) + " x3   45 damage\n" +
                                     "Champion 6   " + name(SK::Primary, 5) + "   20 damage\n" +
                                     "Champion 4   " + name(SK::Special, 3) + "   15 damage\n" +
                                     "You dealt 42 to them\n" + "Held that spot for 25s");
  EXPECT_EQ(recap.killer_health, 55.0f);
  EXPECT_EQ(recap.killer_team, 1);
  EXPECT_TRUE(recap.has_killer);
  EXPECT_EQ(recap.killer_slot, 3);
  EXPECT_EQ(recap.fall_position, victim.position);
  // Building the recap empties the log and the dealt totals, so the damage of one life does not
  // show in the recap of the next.
  EXPECT_TRUE(recap.damage_log.empty());
  EXPECT_EQ(recap.damage_dealt[5], 0.0f);
}

TEST(RecapLines, EqualTotalsKeepTheOrderOfTheirFirstHit) {
  const sim::Champion victim = champion(0, {0.0f, 0.0f, 0.0f});
  const sim::Champion a = champion(2, {0.0f, 0.0f, 3.0f});
  const sim::Champion b = champion(4, {0.0f, 0.0f, 3.0f});
  DeathRecap recap;
  // Both totals are 10, and slot 4 hit first, at 1.0 s. Its line leads although slot 2 is lower
  // and comes first in the loadout list.
  recap.damage_log = {{10.0f, 1.0f, 4, 1}, {10.0f, 2.0f, 2, 1}};
  recap_lines(recap, victim, a, SK::Primary, 3.0f, loadouts_of({&a, &b}), ChampionNames{});
  EXPECT_EQ(recap.recap->detail, "Champion 5   " + name(SK::Secondary, 4) +
                                     "   10 damage\nChampion 3   " + name(SK::Secondary, 2) +
                                     "   10 damage");
}

TEST(RecapLines, NoLinesGiveAnEmptyDetailAndLogLinesZero) {
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4);
  // The pattern keeps the message text alone, without time or level; the formatter still ends the
  // line with a newline, which the expected string includes.
  sink->set_pattern("%v");
  auto logger = eng::log::logger("quillmere::deathcam");
  logger->sinks().push_back(sink);
  const sim::Champion victim = champion(0, {0.0f, 0.0f, 0.0f});
  // Height counts in the distance: 3 up and 4 along give 5.
  sim::Champion killer = champion(1, {0.0f, 3.0f, 4.0f});
  // At 19.9 s there is no held line, where the 25 s of the earlier test gave one.
  killer.held_time = 19.9f;
  DeathRecap recap;
  ChampionNames names;
  names.reforges[1] = 0;
  recap_lines(recap, victim, killer, SK::Primary, 3.0f, {}, names);
  // The sink is taken off before the checks, so the logger does not go on writing into it after
  // this test.
  logger->sinks().pop_back();
  EXPECT_EQ(recap.recap->detail, "");
  EXPECT_EQ(sink->last_formatted(),
            std::vector<std::string>{"RECAP killer=1 weapon=" + name(SK::Primary, 1) +
                                     " distance=5 place=Mid lines=0\n"});
}

}  // namespace
}  // namespace quillmere::deathcam
