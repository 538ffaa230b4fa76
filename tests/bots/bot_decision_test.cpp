// The fighting distance by primary, the gathered situation, the candidate scores at their
// boundaries, the choice with its +9 hysteresis and ties, the lock-on and the decision step.
#include "bots/bot_decision.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/bot_fixtures.hpp"

namespace quillmere::bots {
namespace {

using catalogue::HandlingKind;
using testing::bot_champion;
using testing::tuning_at;

// Builds a goal at the origin. The situations below that leave their points unset yield candidates
// with this same point, so only goals with a real place, such as Evade, spell out all four fields.
BotGoal goal(BotMode mode, float score, std::uint8_t target = 0) {
  return {mode, target, glm::vec3(0.0f), score};
}

// One set of weapon figures serves every row, so a difference in range can come from the handling
// kind alone. The kinds draw on different figures: Roller and Brush get half the shot speed, 0.5 x
// 20 = 10, while Charger and Marksman get the full reach of 40.
TEST(PreferredRange, ByHandlingKind) {
  struct Case {
    HandlingKind kind;
    float range;
  };
  // Shot speed 20, reach 40, blast radius 1.5.
  const Case cases[] = {
      {HandlingKind::Automatic, 12.8f}, {HandlingKind::Burst, 12.8f},
      {HandlingKind::Spinner, 12.8f},   {HandlingKind::Shotgun, 12.8f},
      {HandlingKind::Blaster, 9.9f},    {HandlingKind::Slosher, 20.0f * 20.0f / 24.0f * 0.95f},
      {HandlingKind::Roller, 10.0f},    {HandlingKind::Brush, 10.0f},
      {HandlingKind::Charger, 40.0f},   {HandlingKind::Marksman, 40.0f},
      {HandlingKind::Bow, 19.0f},       {HandlingKind::Blade, 6.5f},
      {HandlingKind::Launcher, 34.0f},  {HandlingKind::TwinPistols, 12.8f},
      {HandlingKind::Canopy, 12.8f},
  };
  for (const Case& c : cases) {
    sim::Champion champion;
    champion.stats.handling = c.kind;
    champion.stats.primary.shot_speed = 20.0f;
    champion.stats.primary.reach = 40.0f;
    champion.stats.primary.blast_radius = 1.5f;
    // The rows carry no name, so the number of the kind identifies a failing one.
    EXPECT_FLOAT_EQ(preferred_range(champion), c.range) << static_cast<int>(c.kind);
  }
}

// A fresh, healthy bot: full health and ink, no temperament, discipline 0.
BotSituation calm() {
  // Discipline 0 matters for the expected scores: it leaves Retreat with a factor of 0.55, where
  // discipline 1 gives the full value. Zero aggression and caution drop their terms from the sums.
  BotSituation s;
  s.health = 100.0f;
  s.ink = 100.0f;
  // A range of 10 makes the distance limits easy to read: 1.25 x range is 12.5 and 3 x range is
  // 30.
  s.preferred_range = 10.0f;
  return s;
}

// Work at 48 is a candidate in every row. The limits depend on the current mode: Retreat starts
// below 35 health, or below 58 when hurt or outnumbered, but a retreating bot keeps it as a
// candidate up to 80. Refill likewise starts below 28 ink and stays until 72. Each limit is
// exclusive, so the rows come in pairs on both sides of it.
TEST(ScoreBotGoals, CandidatesAtTheirBoundaries) {
  struct Case {
    const char* name;
    BotSituation situation;
    BotMode current;
    // Expected candidates in the order they are produced. The order is part of the contract,
    // because choose_bot_goal settles equal values by position.
    std::vector<BotGoal> goals;
  };
  // Each row changes its own copy of the calm situation, so no setting leaks from one row into the
  // next.
  const auto with = [](auto change) {
    BotSituation s = calm();
    change(s);
    return s;
  };
  const Case cases[] = {
      {"nothing going on", calm(), BotMode::Work, {goal(BotMode::Work, 48.0f)}},
      {"in a hazard",
       with([](BotSituation& s) {
         s.in_danger = true;
         s.danger_point = {1.0f, 0.0f, 2.0f};
       }),
       BotMode::Work,
       {goal(BotMode::Work, 48.0f), {BotMode::Evade, 0, {1.0f, 0.0f, 2.0f}, 100.0f}}},
      {"target at 1.25 x range, aggression 1",
       with([](BotSituation& s) {
         s.has_target = true;
         s.target = 5;
         // Exactly 1.25 x 10, which still counts as within fighting distance. Aggression 1 lifts
         // the score to 75, the highest Fight score in this table.
         s.target_distance = 12.5f;
         s.aggression = 1.0f;
       }),
       BotMode::Work,
       {goal(BotMode::Work, 48.0f), goal(BotMode::Fight, 75.0f, 5)}},
      {"target just farther",
       with([](BotSituation& s) {
         s.has_target = true;
         s.target = 5;
         // Just past 12.5, so Fight drops to 40. It stays a candidate but lies below Work's 48.
         s.target_distance = 12.6f;
       }),
       BotMode::Work,
       {goal(BotMode::Work, 48.0f), goal(BotMode::Fight, 40.0f, 5)}},
      {"short-range weapon, target within 3 x range",
       with([](BotSituation& s) {
         s.has_target = true;
         s.target = 5;
         // Far beyond 12.5 but inside 3 x 10 = 30. The short-range flag widens the limit, so the
         // bot closes in at 58 instead of getting the 40 of a distant target.
         s.target_distance = 29.0f;
         s.short_range_weapon = true;
       }),
       BotMode::Work,
       {goal(BotMode::Work, 48.0f), goal(BotMode::Fight, 58.0f, 5)}},
      {"health 34.9, discipline 1",
       with([](BotSituation& s) {
         // Below 35, health alone is enough for Retreat; neither a recent hit nor superior numbers
         // are needed.
         s.health = 34.9f;
         s.discipline = 1.0f;
       }),
       BotMode::Work,
       {goal(BotMode::Work, 48.0f), goal(BotMode::Retreat, 90.0f)}},
      {"health exactly 35",
       with([](BotSituation& s) { s.health = 35.0f; }),
       BotMode::Work,
       {goal(BotMode::Work, 48.0f)}},
      {"health 57.9 and hurt, aggression 0.5",
       with([](BotSituation& s) {
         s.health = 57.9f;
         s.recently_hurt = true;
         // Aggression lowers the urge to retreat: 0.55 x 72 = 39.6, less 4 for aggression 0.5,
         // gives 35.6. The candidate exists but loses to Work.
         s.aggression = 0.5f;
       }),
       BotMode::Work,
       {goal(BotMode::Work, 48.0f), goal(BotMode::Retreat, 0.55f * 72.0f - 4.0f)}},
      {"health exactly 58 and hurt",
       with([](BotSituation& s) {
         // The limit of 58 is exclusive, so even a recent hit makes no Retreat here.
         s.health = 58.0f;
         s.recently_hurt = true;
       }),
       BotMode::Work,
       {goal(BotMode::Work, 48.0f)}},
      {"health 50, calm",
       with([](BotSituation& s) { s.health = 50.0f; }),
       BotMode::Work,
       {goal(BotMode::Work, 48.0f)}},
      {"health 50, outnumbered",
       with([](BotSituation& s) {
         // The same health as in the calm row above, which yields no Retreat; being outnumbered is
         // what adds it, at 0.55 x 70 = 38.5.
         s.health = 50.0f;
         s.outnumbered = true;
       }),
       BotMode::Work,
       {goal(BotMode::Work, 48.0f), goal(BotMode::Retreat, 0.55f * 70.0f)}},
      {"health 79.9, retreating",
       with([](BotSituation& s) { s.health = 79.9f; }),
       BotMode::Retreat,
       {goal(BotMode::Work, 48.0f), goal(BotMode::Retreat, 0.55f * 70.0f)}},
      {"health 80, retreating",
       with([](BotSituation& s) { s.health = 80.0f; }),
       BotMode::Retreat,
       {goal(BotMode::Work, 48.0f)}},
      {"ink exactly 28",
       with([](BotSituation& s) { s.ink = 28.0f; }),
       BotMode::Work,
       {goal(BotMode::Work, 48.0f)}},
      {"ink 27.9",
       with([](BotSituation& s) { s.ink = 27.9f; }),
       BotMode::Work,
       {goal(BotMode::Work, 48.0f), goal(BotMode::Refill, 60.0f)}},
      {"ink 71.9, refilling",
       with([](BotSituation& s) { s.ink = 71.9f; }),
       BotMode::Refill,
       {goal(BotMode::Work, 48.0f), goal(BotMode::Refill, 60.0f)}},
      {"ink 72, refilling",
       with([](BotSituation& s) { s.ink = 72.0f; }),
       BotMode::Refill,
       {goal(BotMode::Work, 48.0f)}},
      {"low ink with a target",
       with([](BotSituation& s) {
         // Ink 20 would give Refill 60 to a bot without a target. With one, ordinary low ink makes
         // no Refill at all, and only the critical flag brings it back.
         s.ink = 20.0f;
         s.has_target = true;
         s.target_distance = 50.0f;
       }),
       BotMode::Work,
       {goal(BotMode::Work, 48.0f), goal(BotMode::Fight, 40.0f)}},
      {"ink critical",
       with([](BotSituation& s) { s.ink_critical = true; }),
       BotMode::Work,
       {goal(BotMode::Work, 48.0f), goal(BotMode::Refill, 80.0f)}},
      {"ink critical, pistols and a target",
       with([](BotSituation& s) {
         s.ink_critical = true;
         // With a pistol secondary and a target, critical ink is less pressing, so Refill falls
         // from 80 to 58. It still outranks the distant Fight at 40.
         s.pistol_secondary = true;
         s.has_target = true;
         s.target_distance = 50.0f;
       }),
       BotMode::Work,
       {goal(BotMode::Work, 48.0f), goal(BotMode::Fight, 40.0f), goal(BotMode::Refill, 58.0f)}},
      {"lead confidence 0.2",
       with([](BotSituation& s) {
         s.has_lead = true;
         // A lead needs more than 0.2 confidence; exactly 0.2 makes no Investigate.
         s.lead_confidence = 0.2f;
       }),
       BotMode::Work,
       {goal(BotMode::Work, 48.0f)}},
      {"lead confidence 0.5, caution 0.5, hunting",
       with([](BotSituation& s) {
         s.has_lead = true;
         s.lead = 6;
         // The parts add up to 51: 30 as the base, 16 from confidence 0.5, minus 7 for caution
         // 0.5, plus 12 for the hunt. Without the hunt bonus the lead would score 39 and stay
         // below Work.
         s.lead_confidence = 0.5f;
         s.caution = 0.5f;
         s.hunt_bonus = true;
       }),
       BotMode::Work,
       {goal(BotMode::Work, 48.0f), goal(BotMode::Investigate, 30.0f + 16.0f - 7.0f + 12.0f, 6)}},
  };
  for (const Case& c : cases) {
    const BotGoals goals = score_bot_goals(c.situation, c.current);
    // A wrong count ends the test here, since the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(goals.size(), c.goals.size()) << c.name;
    for (std::size_t i = 0; i < goals.size(); ++i) {
      EXPECT_EQ(goals[i].mode, c.goals[i].mode) << c.name;
      EXPECT_EQ(goals[i].target, c.goals[i].target) << c.name;
      EXPECT_EQ(goals[i].point, c.goals[i].point) << c.name;
      EXPECT_FLOAT_EQ(goals[i].score, c.goals[i].score) << c.name;
    }
  }
}

// The current mode's candidate gets 9 points before the comparison. Work therefore defends with 48
// + 9 = 57: Fight 56 fails and 57.5 wins. A fight at 75 defends with 84, still under Evade's 100.
// A current mode that is not among the candidates helps nobody, so the earlier of two equal goals
// wins, and an empty list falls back to Work.
TEST(ChooseBotGoal, HysteresisOfNineAndTies) {
  struct Case {
    const char* name;
    std::vector<BotGoal> goals;
    BotMode current;
    BotMode chosen;
  };
  const Case cases[] = {
      {"Fight 69.5 over Work",
       {goal(BotMode::Work, 48.0f), goal(BotMode::Fight, 69.5f)},
       BotMode::Work,
       BotMode::Fight},
      {"working bot keeps Work over Fight 56",
       {goal(BotMode::Work, 48.0f), goal(BotMode::Fight, 56.0f)},
       BotMode::Work,
       BotMode::Work},
      {"Fight 57.5 beats Work's 57",
       {goal(BotMode::Work, 48.0f), goal(BotMode::Fight, 57.5f)},
       BotMode::Work,
       BotMode::Fight},
      {"Evade beats the most a fight can score",
       {goal(BotMode::Work, 48.0f), goal(BotMode::Evade, 100.0f), goal(BotMode::Fight, 75.0f)},
       BotMode::Fight,
       BotMode::Evade},
      {"equal values: the earlier",
       {goal(BotMode::Work, 48.0f), goal(BotMode::Refill, 60.0f),
        goal(BotMode::Investigate, 60.0f)},
       BotMode::Evade,
       BotMode::Refill},
      {"equal values: the later as current mode",
       {goal(BotMode::Work, 48.0f), goal(BotMode::Refill, 60.0f),
        goal(BotMode::Investigate, 60.0f)},
       BotMode::Investigate,
       BotMode::Investigate},
      {"no candidates", {}, BotMode::Fight, BotMode::Work},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_bot_goal(c.goals, c.current).mode, c.chosen) << c.name;
  }
}

// The steps build on one brain, so their order matters: a new brain starts in Work, Fight sets the
// lock, Retreat and Evade must carry it along, and the return to Work releases it.
TEST(AdoptBotGoal, ModeChangeDropsSpotsAndLockOnFollowsTheMode) {
  BotBrain brain;
  brain.task.spot = glm::vec3(1.0f);
  brain.search_spot = glm::vec3(2.0f);
  brain.mode_timer = 3.0f;

  // The brain is already in Work, so this is no mode change and both the spot and the timer
  // survive.
  adopt_bot_goal(brain, goal(BotMode::Work, 48.0f));
  EXPECT_EQ(brain.task.spot, glm::vec3(1.0f)) << "the same mode keeps its spot";
  EXPECT_EQ(brain.mode_timer, 3.0f);

  // A real change of mode clears both spots, which were picked for the old task, and restarts the
  // mode timer.
  adopt_bot_goal(brain, goal(BotMode::Fight, 70.0f, 6));
  EXPECT_FALSE(brain.task.spot);
  EXPECT_FALSE(brain.search_spot);
  EXPECT_EQ(brain.mode_timer, 0.0f);
  EXPECT_EQ(brain.target, 6);
  EXPECT_TRUE(brain.task.locked_on);
  EXPECT_EQ(brain.locked_target, 6);

  adopt_bot_goal(brain, goal(BotMode::Retreat, 80.0f));
  EXPECT_EQ(brain.task.mode, BotMode::Retreat);
  EXPECT_TRUE(brain.task.locked_on) << "retreat keeps the lock";
  // The Retreat goal itself carries target 0. The lock survives because it is held in
  // locked_target and is not overwritten by the goal's target.
  EXPECT_EQ(brain.locked_target, 6);
  adopt_bot_goal(brain, {BotMode::Evade, 0, {4.0f, 0.0f, 5.0f}, 100.0f});
  EXPECT_TRUE(brain.task.locked_on) << "evade keeps the lock";
  EXPECT_EQ(brain.goal_point, glm::vec3(4.0f, 0.0f, 5.0f));

  adopt_bot_goal(brain, goal(BotMode::Work, 48.0f));
  EXPECT_FALSE(brain.task.locked_on);
  // The goal point is replaced on each adoption, so the evade point does not linger in Work.
  EXPECT_EQ(brain.goal_point, glm::vec3(0.0f));
}

// Owns everything a DecisionScene is built from. It has to outlive the scene, because the list
// holds pointers to the champions stored here.
struct DecisionWorld {
  std::vector<sim::Champion> champions;
  std::vector<Hazard> hazards;
  SquadMember member;
  modes::ModeState mode;
  std::vector<const sim::Champion*> list;

  DecisionScene scene() {
    // The pointers are collected anew on each call, so champions may be added or replaced between
    // calls without leaving stale or duplicate entries.
    list.clear();
    for (const sim::Champion& c : champions) list.push_back(&c);
    return DecisionScene{member, mode, hazards, list};
  }
};

// A visible entry has its time since seen forced to 0, whatever the caller passes, so visibility
// and age cannot contradict each other.
EnemyMemory enemy_entry(std::uint8_t enemy, bool visible, float confidence,
                        MemorySource source = MemorySource::Seen, float since_seen = 1.0f) {
  EnemyMemory entry = testing::remembered(enemy, source, visible ? 0.0f : since_seen, confidence);
  entry.visible = visible;
  // Ten metres from the origin, where the deciding bot stands; this is the source of the target
  // distance of 10 checked below.
  entry.position = {0.0f, 0.0f, -10.0f};
  return entry;
}

TEST(GatherSituation, LeadDangerCountsAndBonuses) {
  DecisionWorld world;
  // The mate starts 20 m away, too far to count as support until the test moves it closer.
  world.champions = {bot_champion(0, 0, glm::vec3(0.0f)), bot_champion(1, 0, {20.0f, 0.0f, 0.0f})};
  BotBrain brain;

  // The strongest unseen memory leads; team reports and never-confirmed entries do not; of
  // equal ones the later; a checked one counts half.
  EnemyMemory checked = enemy_entry(6, false, 0.35f);
  checked.checked = true;
  brain.memory = {enemy_entry(4, false, 0.9f, MemorySource::TeamReport),
                  enemy_entry(5, false, 0.95f, MemorySource::Heard, NEVER_SEEN),
                  enemy_entry(7, false, 0.35f), checked};
  BotSituation s = gather_situation(world.champions[0], brain, tuning_at(1), world.scene());
  EXPECT_TRUE(s.has_lead);
  EXPECT_EQ(s.lead, 6);
  // Halving happens after the choice: enemies 7 and 6 tie at 0.35 and the later one wins, then
  // 0.35 / 2 = 0.175. Halving first would have made enemy 7 the lead.
  EXPECT_FLOAT_EQ(s.lead_confidence, 0.175f);
  EXPECT_EQ(score_bot_goals(s, BotMode::Work).size(), 1u) << "0.175 makes no Investigate";
  EXPECT_FALSE(s.has_target);

  // Exactly one enemy visible and nobody near: not outnumbered; two: outnumbered, unless a
  // living mate stands within 12 m.
  brain.memory = {enemy_entry(4, true, 1.0f)};
  s = gather_situation(world.champions[0], brain, tuning_at(1), world.scene());
  EXPECT_TRUE(s.has_target);
  EXPECT_EQ(s.target, 4);
  EXPECT_FLOAT_EQ(s.target_distance, 10.0f);
  EXPECT_FALSE(s.outnumbered);
  brain.memory.push_back(enemy_entry(5, true, 1.0f));
  EXPECT_TRUE(gather_situation(world.champions[0], brain, tuning_at(1), world.scene()).outnumbered);
  // Just inside 12 m, so the mate evens out two visible enemies. Knocking it out at the same spot
  // removes that support again.
  world.champions[1].position = {11.9f, 0.0f, 0.0f};
  EXPECT_FALSE(
      gather_situation(world.champions[0], brain, tuning_at(1), world.scene()).outnumbered);
  world.champions[1].knocked_out = true;
  EXPECT_TRUE(gather_situation(world.champions[0], brain, tuning_at(1), world.scene()).outnumbered);

  // Hazards: the first of the other team whose radius + 1.2 exceeds the horizontal distance.
  world.hazards = {
      {{4.0f, 5.0f, 0.0f}, 3.0f, 0}, {{4.3f, 0.0f, 0.0f}, 3.0f, 1}, {{0.0f, 3.0f, 4.0f}, 3.0f, 1}};
  s = gather_situation(world.champions[0], brain, tuning_at(1), world.scene());
  EXPECT_TRUE(s.in_danger);
  // Height is ignored for the distance but kept in the reported point.
  EXPECT_EQ(s.danger_point, glm::vec3(0.0f, 3.0f, 4.0f));
  // Removes the only hazard that qualified; the two left fail by team and by distance.
  world.hazards.pop_back();
  EXPECT_FALSE(gather_situation(world.champions[0], brain, tuning_at(1), world.scene()).in_danger);
}

TEST(GatherSituation, OwnFigures) {
  DecisionWorld world;
  sim::Champion champion = bot_champion(0, 0, glm::vec3(0.0f));
  champion.health = 40.0f;
  champion.ink = 5.0f;
  champion.stats.primary.ink_per_shot = 4.0f;
  champion.stats.handling = HandlingKind::Roller;
  // A Roller prefers half its shot speed, which gives the 6 expected below.
  champion.stats.primary.shot_speed = 12.0f;
  champion.stats.secondary_kind = catalogue::SecondaryKind::Pistol;
  world.champions = {champion};
  BotBrain brain;
  brain.aggression = -0.5f;
  brain.caution = 0.25f;
  // A hit counts as recent below 1.5 s; the second half of the test checks 1.5 itself.
  brain.since_hurt = 1.4f;
  const BotSituation s = gather_situation(champion, brain, tuning_at(2), world.scene());
  EXPECT_EQ(s.health, 40.0f);
  EXPECT_EQ(s.ink, 5.0f);
  EXPECT_FLOAT_EQ(s.preferred_range, 6.0f);
  EXPECT_EQ(s.aggression, -0.5f);
  EXPECT_EQ(s.caution, 0.25f);
  EXPECT_EQ(s.discipline, 0.8f);
  EXPECT_TRUE(s.ink_critical) << "5 < 1.5 x 4";
  EXPECT_TRUE(s.pistol_secondary);
  EXPECT_TRUE(s.short_range_weapon);
  EXPECT_TRUE(s.recently_hurt);
  EXPECT_FALSE(s.hunt_bonus);

  // From here on the copy inside the world is used; the local champion keeps its old values. Ink
  // is critical below the larger of 1.5 shots and 4, so a cheap shot of 1 leaves 4 as the limit,
  // and exactly 4 is not below it.
  world.champions[0].ink = 4.0f;
  world.champions[0].stats.primary.ink_per_shot = 1.0f;
  brain.since_hurt = 1.5f;
  const BotSituation t = gather_situation(world.champions[0], brain, tuning_at(2), world.scene());
  EXPECT_FALSE(t.ink_critical) << "4 is not below max(1.5, 4)";
  EXPECT_FALSE(t.recently_hurt);
}

// Knockout grants the bonus whatever the duty. In other modes it takes a hunt duty, which still
// counts while regrouping but is ignored once the member is unassigned, even if the old duty is
// still stored.
TEST(GatherSituation, HuntBonusInKnockoutOrOnAHuntDuty) {
  struct Case {
    const char* name;
    modes::GameMode mode;
    SquadMemberState state;
    SquadDuty duty;
    bool bonus;
  };
  const Case cases[] = {
      {"Knockout", modes::GameMode::Knockout, SquadMemberState::Unassigned, ContestDuty{}, true},
      {"hunt duty", modes::GameMode::Outposts, SquadMemberState::Active, HuntDuty{}, true},
      {"hunt duty, regrouping", modes::GameMode::Outposts, SquadMemberState::Regroup, HuntDuty{},
       true},
      {"stale hunt duty of an unassigned member", modes::GameMode::Outposts,
       SquadMemberState::Unassigned, HuntDuty{}, false},
      {"hold duty", modes::GameMode::Outposts, SquadMemberState::Active, HoldDuty{}, false},
  };
  for (const Case& c : cases) {
    DecisionWorld world;
    world.champions = {bot_champion(0, 0, glm::vec3(0.0f))};
    world.mode.mode = c.mode;
    world.member.state = c.state;
    world.member.duty = c.duty;
    EXPECT_EQ(
        gather_situation(world.champions[0], BotBrain{}, tuning_at(1), world.scene()).hunt_bonus,
        c.bonus)
        << c.name;
  }
}

TEST(DecideBotMode, DecidesWhenTheTimerRunsOutAndCountsModeTime) {
  DecisionWorld world;
  world.champions = {bot_champion(0, 0, glm::vec3(0.0f))};
  // Below 35 health Retreat is a candidate, and to replace Work it has to beat 48 + 9 = 57.
  world.champions[0].health = 20.0f;  // Retreat wins
  BotBrain brain;
  brain.decision_timer = 0.05f;
  BotStats stats;
  GameRng rng;
  const skill::BotTuning tuning = tuning_at(1);

  // 0.05 - 0.02 leaves 0.03 on the timer, so nothing is decided and no random number is drawn. The
  // frame is still booked under Work, at index 0.
  decide_bot_mode(world.champions[0], brain, tuning, world.scene(), rng, 0.02f, stats);
  EXPECT_EQ(brain.task.mode, BotMode::Work) << "timer still running";
  EXPECT_EQ(rng.state, GameRng{}.state);
  EXPECT_FLOAT_EQ(stats.mode_time[0], 0.02f);

  // 0.03 - 0.04 takes the timer past zero and triggers the decision.
  decide_bot_mode(world.champions[0], brain, tuning, world.scene(), rng, 0.04f, stats);
  EXPECT_EQ(brain.task.mode, BotMode::Retreat);
  // Starts from the same default state as rng did, so one draw here reproduces the one made by the
  // decision.
  GameRng expected;
  EXPECT_FLOAT_EQ(brain.decision_timer, (0.8f + 0.4f * expected.uniform()) * 0.25f);
  EXPECT_EQ(rng.state, expected.state) << "one draw per decision";
  // The draw scales the 0.25 interval by 0.8 up to just under 1.2, which gives 0.2 to 0.3. The
  // overshoot of 0.01 is not carried into the new timer.
  EXPECT_GE(brain.decision_timer, 0.2f);
  EXPECT_LT(brain.decision_timer, 0.3f);
  EXPECT_FLOAT_EQ(stats.mode_time[0], 0.02f);
  EXPECT_FLOAT_EQ(stats.mode_time[3], 0.04f) << "the frame counts for the new mode";
}

}  // namespace
}  // namespace quillmere::bots
