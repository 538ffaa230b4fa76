// Blast fall-off, who a blast may hit, and the combat parameters fetched as one.
#include "weapons/blast.hpp"

#include <gtest/gtest.h>

#include <variant>

#include "eng/app/app.hpp"

namespace quillmere::weapons {
namespace {

// Goes through the simulation's own conversion, so the boxes have the size and centre that a real
// champion would get.
sim::ChampionHitBox box_at(glm::vec3 feet, std::uint8_t slot, std::uint8_t team,
                           bool knocked_out = false) {
  sim::Champion champion;
  champion.position = feet;
  champion.slot = slot;
  champion.team = team;
  champion.knocked_out = knocked_out;
  return sim::hit_box_of(champion);
}

// Picks the hits out of the local events in the order they were emitted and skips the paint splats
// that share the list.
std::vector<net::Hit> hits_of(const net::EventBus& bus) {
  std::vector<net::Hit> hits;
  for (const net::SimEvent& e : bus.local) {
    if (const auto* hit = std::get_if<net::Hit>(&e)) hits.push_back(*hit);
  }
  return hits;
}

// Each fixture starts with an empty bus and an untouched marker, so a test can count from zero.
// The marks flag decides whether hits show on the marker.
struct BlastFixture {
  sim::MatchClock clock{.phase = sim::MatchPhase::Playing};
  net::EventBus bus;
  HitMarker marker;
  void blast(const Blast& b, const std::vector<sim::ChampionHitBox>& boxes, bool marks = true) {
    emit_blast(clock, bus, marker, b, boxes, marks);
  }
};

TEST(EmitBlast, FallsOffWithDistanceToTheBoxCentre) {
  // Centres are 0.9 m above the feet; the blast sits at centre height.
  const glm::vec3 at{0.0f, 0.9f, 0.0f};
  const float radius = 2.0f;
  // A blast reaches 0.4 m past its radius, measured to the box centre.
  const float reach = radius + 0.4f;
  struct Case {
    float distance;
    bool hit;
    float share;
  };
  // The share falls in a straight line from 1 at the centre to 0.4 at the edge: 1 - 0.6 * distance
  // / reach. With a reach of 2.4 m, 1.2 m away gives 0.7 and so 35 of the 50 damage. At exactly
  // the reach there is no hit.
  const Case cases[] = {{0.0f, true, 1.0f},
                        {reach * 0.5f, true, 0.7f},
                        {reach - 1e-4f, true, 0.4f},
                        {reach, false, 0.0f},
                        {reach + 1.0f, false, 0.0f}};
  for (const Case& c : cases) {
    BlastFixture f;
    // The values after the position are damage, blast radius, paint radius, team, attacker's slot
    // and source.
    f.blast({at, 50.0f, radius, 1.0f, 0, 2, catalogue::SlotKind::Secondary},
            {box_at({c.distance, 0.0f, 0.0f}, 5, 1)});
    const auto hits = hits_of(f.bus);
    ASSERT_EQ(hits.size(), c.hit ? 1u : 0u) << c.distance;
    if (!c.hit) continue;
    EXPECT_NEAR(hits[0].damage, 50.0f * c.share, 1e-2f) << c.distance;
    EXPECT_EQ(hits[0].victim, 5);
    EXPECT_EQ(hits[0].attacker, 2);
    EXPECT_EQ(hits[0].source, catalogue::SlotKind::Secondary);
    EXPECT_TRUE(hits[0].blast);
  }
}

TEST(EmitBlast, PaintsFirstAndNeverHitsItsOwnerTeamOrTheKnockedOut) {
  BlastFixture f;
  // Every box lies within the reach of 1.9 m, so whoever is spared is spared by the rules and not
  // by distance.
  const std::vector<sim::ChampionHitBox> boxes = {
      box_at({0.0f, 0.0f, 0.0f}, 2, 0),        // the owner
      box_at({0.5f, 0.0f, 0.0f}, 4, 0),        // a team mate
      box_at({0.0f, 0.0f, 0.5f}, 3, 1, true),  // a knocked-out enemy
      box_at({0.0f, 0.0f, -0.5f}, 7, 1),      box_at({0.5f, 0.0f, 0.5f}, 1, 1),
  };
  f.blast({{0.0f, 0.9f, 0.0f}, 30.0f, 1.5f, 2.5f, 0, 2, catalogue::SlotKind::Special}, boxes);
  ASSERT_EQ(f.bus.local.size(), 3u);
  // The splat comes before the hits, and its radius is the paint radius of 2.5 m in centimetres,
  // not the blast radius.
  const auto& splat = std::get<paint::PaintSplat>(f.bus.local[0]);
  EXPECT_EQ(splat.radius, 250);
  EXPECT_EQ(splat.team, 0);
  const auto hits = hits_of(f.bus);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].victim, 7);  // list order
  EXPECT_EQ(hits[1].victim, 1);
  // The splat and both hits are queued for sending as well as handled locally.
  EXPECT_EQ(f.bus.outgoing.size(), 3u);
  // The marker adds up the damage of all hits of one blast.
  EXPECT_NEAR(f.marker.strength, hits[0].damage + hits[1].damage, 1e-4f);
}

TEST(EmitBlast, WithoutDamageOnlyPaintsAndWithoutTheFlagLeavesTheMarker) {
  BlastFixture f;
  // The enemy stands right at the blast, so zero damage is the sole reason that no hit is emitted.
  f.blast({{0.0f, 0.9f, 0.0f}, 0.0f, 3.0f, 1.0f, 0, 2, catalogue::SlotKind::Primary},
          {box_at({}, 5, 1)});
  EXPECT_EQ(f.bus.local.size(), 1u);
  EXPECT_TRUE(hits_of(f.bus).empty());

  BlastFixture g;
  // The hit is still emitted; just the marker stays as it was.
  g.blast({{0.0f, 0.9f, 0.0f}, 10.0f, 3.0f, 1.0f, 0, 2, catalogue::SlotKind::Primary},
          {box_at({}, 5, 1)}, false);
  EXPECT_EQ(hits_of(g.bus).size(), 1u);
  EXPECT_EQ(g.marker.timer, 0.0f);
  EXPECT_EQ(g.marker.strength, 0.0f);
}

TEST(CombatParams, IsFetchedAsOneSystemParameter) {
  eng::App app;
  // The system's combined parameter draws on these resources, so they are inserted before the
  // update that runs it.
  app.insert_resource(arena::Arena{});
  app.insert_resource(sim::MatchClock{.phase = sim::MatchPhase::Playing});
  app.insert_resource(net::EventBus{});
  app.insert_resource(GameRng{});
  app.insert_resource(HitMarker{});
  app.insert_resource(audio::SfxQueue{});
  app.insert_resource(vfx::VfxQueue{});
  app.insert_resource(sim::MatchXp{});
  app.add_systems(eng::Update, eng::system(
                                   [](CombatParams params) {
                                     emit_paint_event(params, {0.0f, 0.0f, 0.0f}, 1.0f, 1, 6);
                                     // The box centre is 0.9 m above the blast, within the reach
                                     // of 1.4 m, so the enemy of team 0 is hit.
                                     emit_blast(params, {}, 10.0f, 1.0f, 1.0f, 1, 6,
                                                catalogue::SlotKind::Primary, {box_at({}, 0, 0)},
                                                true);
                                   },
                                   "emit_test_paint"));
  app.update();
  // Two splats and one hit make three events, yet the counter stands at 2: the hit does not
  // advance it.
  EXPECT_EQ(app.world().resource<sim::MatchClock>()->event_counter, 2);
  EXPECT_EQ(app.world().resource<net::EventBus>()->local.size(), 3u);
  EXPECT_EQ(app.world().resource<HitMarker>()->timer, HIT_MARKER_SECONDS);
}

}  // namespace
}  // namespace quillmere::weapons
