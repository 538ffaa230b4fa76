// Paint-event quantisation, stamps and seeds, blast fall-off and who a blast may hit.
#include "sim/paint_events.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>

#include "eng/app/app.hpp"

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
  const QuantCase cases[] = {
      {"toward zero", {-0.004f, 1.0f, 2.5f}, 0.5f, {0, 100, 250}, 50},
      {"huge radius", {0.0f, 0.0f, 0.0f}, 700.0f, {0, 0, 0}, 65535},
      {"negative radius", {0.0f, 0.0f, 0.0f}, -1.0f, {0, 0, 0}, 0},
      {"nan", {NaN, 0.0f, 0.0f}, NaN, {0, 0, 0}, 0},
      {"huge position", {3e7f, -3e7f, 21474836.0f}, 0.0f, {2147483647, -2147483647 - 1, 2147483647}, 0},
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
  for (int i = 0; i < 5; ++i) splat = paint_splat_event(clock, {}, 1.0f, 0, 3);
  EXPECT_EQ(clock.event_counter, 5);
  EXPECT_EQ(splat.seed, 5 * 31 + 3);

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
  const StampCase cases[] = {
      {12.3456f, 5, 197525},
      {0.0f, 21, 5},  // only the low 4 bits of the slot
      {-4.0f, 1, 1},
      {NaN, 2, 2},
      {5e9f, 0, 0xFFFFFFF0u},  // saturated milliseconds, shifted within 32 bits
  };
  for (const StampCase& c : cases) {
    MatchClock clock;
    clock.elapsed = c.elapsed;
    EXPECT_EQ(paint_splat_event(clock, {}, 1.0f, 0, c.slot).stamp, c.stamp) << c.elapsed;
  }
}

TEST(EmitPaintEvent, PushesTheSameSplatToBothLists) {
  MatchClock clock;
  net::EventBus bus;
  emit_paint_event(clock, bus, {1.0f, 0.0f, 0.0f}, 0.8f, 0, 4);
  ASSERT_EQ(bus.local.size(), 1u);
  ASSERT_EQ(bus.outgoing.size(), 1u);
  const auto& splat = std::get<paint::PaintSplat>(bus.local[0]);
  EXPECT_EQ(splat.x, 100);
  EXPECT_EQ(splat.radius, 80);
  EXPECT_EQ(std::get<paint::PaintSplat>(bus.outgoing[0]).seed, splat.seed);
}

ChampionHitBox box_at(glm::vec3 feet, std::uint8_t slot, std::uint8_t team, bool knocked_out = false) {
  Champion champion;
  champion.position = feet;
  champion.slot = slot;
  champion.team = team;
  champion.knocked_out = knocked_out;
  return hit_box_of(champion);
}

std::vector<net::Hit> hits_of(const net::EventBus& bus) {
  std::vector<net::Hit> hits;
  for (const net::SimEvent& e : bus.local) {
    if (const auto* hit = std::get_if<net::Hit>(&e)) hits.push_back(*hit);
  }
  return hits;
}

struct BlastFixture {
  MatchClock clock;
  net::EventBus bus;
  weapons::HitMarker marker;
  void blast(const Blast& b, const std::vector<ChampionHitBox>& boxes, bool marks = true) {
    emit_blast(clock, bus, marker, b, boxes, marks);
  }
};

TEST(EmitBlast, FallsOffWithDistanceToTheBoxCentre) {
  // Centres are 0.9 m above the feet; the blast sits at centre height.
  const glm::vec3 at{0.0f, 0.9f, 0.0f};
  const float radius = 2.0f;
  const float reach = radius + 0.4f;
  struct Case {
    float distance;
    bool hit;
    float share;
  };
  const Case cases[] = {{0.0f, true, 1.0f}, {reach * 0.5f, true, 0.7f}, {reach - 1e-4f, true, 0.4f},
                        {reach, false, 0.0f}, {reach + 1.0f, false, 0.0f}};
  for (const Case& c : cases) {
    BlastFixture f;
    f.blast({at, 50.0f, radius, 1.0f, 0, 2, profile::SlotKind::Secondary}, {box_at({c.distance, 0.0f, 0.0f}, 5, 1)});
    const auto hits = hits_of(f.bus);
    ASSERT_EQ(hits.size(), c.hit ? 1u : 0u) << c.distance;
    if (!c.hit) continue;
    EXPECT_NEAR(hits[0].damage, 50.0f * c.share, 1e-2f) << c.distance;
    EXPECT_EQ(hits[0].victim, 5);
    EXPECT_EQ(hits[0].attacker, 2);
    EXPECT_EQ(hits[0].source, profile::SlotKind::Secondary);
    EXPECT_TRUE(hits[0].blast);
  }
}

TEST(EmitBlast, PaintsFirstAndNeverHitsItsOwnerTeamOrTheKnockedOut) {
  BlastFixture f;
  const std::vector<ChampionHitBox> boxes = {
      box_at({0.0f, 0.0f, 0.0f}, 2, 0),        // the owner
      box_at({0.5f, 0.0f, 0.0f}, 4, 0),        // a team mate
      box_at({0.0f, 0.0f, 0.5f}, 3, 1, true),  // a knocked-out enemy
      box_at({0.0f, 0.0f, -0.5f}, 7, 1),
      box_at({0.5f, 0.0f, 0.5f}, 1, 1),
  };
  f.blast({{0.0f, 0.9f, 0.0f}, 30.0f, 1.5f, 2.5f, 0, 2, profile::SlotKind::Special}, boxes);
  ASSERT_EQ(f.bus.local.size(), 3u);
  const auto& splat = std::get<paint::PaintSplat>(f.bus.local[0]);
  EXPECT_EQ(splat.radius, 250);
  EXPECT_EQ(splat.team, 0);
  const auto hits = hits_of(f.bus);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].victim, 7);  // list order
  EXPECT_EQ(hits[1].victim, 1);
  EXPECT_EQ(f.bus.outgoing.size(), 3u);
  EXPECT_NEAR(f.marker.strength, hits[0].damage + hits[1].damage, 1e-4f);
}

TEST(EmitBlast, WithoutDamageOnlyPaintsAndWithoutTheFlagLeavesTheMarker) {
  BlastFixture f;
  f.blast({{0.0f, 0.9f, 0.0f}, 0.0f, 3.0f, 1.0f, 0, 2, profile::SlotKind::Primary}, {box_at({}, 5, 1)});
  EXPECT_EQ(f.bus.local.size(), 1u);
  EXPECT_TRUE(hits_of(f.bus).empty());

  BlastFixture g;
  g.blast({{0.0f, 0.9f, 0.0f}, 10.0f, 3.0f, 1.0f, 0, 2, profile::SlotKind::Primary}, {box_at({}, 5, 1)}, false);
  EXPECT_EQ(hits_of(g.bus).size(), 1u);
  EXPECT_EQ(g.marker.timer, 0.0f);
  EXPECT_EQ(g.marker.strength, 0.0f);
}

TEST(CombatParams, IsFetchedAsOneSystemParameter) {
  eng::App app;
  app.insert_resource(arena::Arena{});
  app.insert_resource(MatchClock{});
  app.insert_resource(net::EventBus{});
  app.insert_resource(GameRng{});
  app.insert_resource(weapons::HitMarker{});
  app.insert_resource(audio::SfxQueue{});
  app.insert_resource(vfx::VfxQueue{});
  app.insert_resource(MatchXp{});
  app.add_systems(eng::Update, eng::system(
                                   [](CombatParams params) {
                                     emit_paint_event(params, {0.0f, 0.0f, 0.0f}, 1.0f, 1, 6);
                                     emit_blast(params, {}, 10.0f, 1.0f, 1.0f, 1, 6, profile::SlotKind::Primary,
                                                {box_at({}, 0, 0)}, true);
                                   },
                                   "emit_test_paint"));
  app.update();
  EXPECT_EQ(app.world().resource<MatchClock>()->event_counter, 2);
  EXPECT_EQ(app.world().resource<net::EventBus>()->local.size(), 3u);
  EXPECT_EQ(app.world().resource<weapons::HitMarker>()->timer, weapons::HIT_MARKER_SECONDS);
}

}  // namespace
}  // namespace quillmere::sim
