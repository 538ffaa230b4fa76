// The combat systems on an idle frame: nothing fired, flew or went off, so none of the shared
// combat resources is marked changed for the readers that react to changes. The segment test
// through the level's box grid against a scan of every box.
#include "weapons/combat_context.hpp"

#include <gtest/gtest.h>

#include <random>

#include "abilities/device_behaviour.hpp"
#include "abilities/intel.hpp"
#include "abilities/specials.hpp"
#include "arena/arena_queries.hpp"
#include "catalogue/loadout_stats.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/core/time.hpp"
#include "support/event_consumer_fixture.hpp"
#include "weapons/firing.hpp"
#include "weapons/projectile_flight.hpp"

namespace quillmere::weapons {
namespace {

struct Changed {
  bool clock = false, bus = false, rng = false, marker = false, sfx = false, vfx = false,
       xp = false;
};

void probe_changes(eng::Res<sim::MatchClock> clock, eng::Res<net::EventBus> bus,
                   eng::Res<GameRng> rng, eng::Res<HitMarker> marker, eng::Res<audio::SfxQueue> sfx,
                   eng::Res<vfx::VfxQueue> vfx, eng::Res<sim::MatchXp> xp,
                   eng::ResMut<Changed> changed) {
  *changed = Changed{clock.is_changed(), bus.is_changed(), rng.is_changed(), marker.is_changed(),
                     sfx.is_changed(),   vfx.is_changed(), xp.is_changed()};
}

TEST(CombatParams, AnIdleFrameLeavesEveryCombatResourceUnchanged) {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{});
  app.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
  app.insert_resource(testing::floor_arena());
  sim::MatchClock clock = sim::match_start_clock(180.0f);
  clock.phase = sim::MatchPhase::Playing;
  app.insert_resource(clock);
  app.insert_resource(net::EventBus{});
  app.insert_resource(GameRng{7});
  app.insert_resource(HitMarker{});
  app.insert_resource(audio::SfxQueue{});
  app.insert_resource(vfx::VfxQueue{});
  app.insert_resource(sim::MatchXp{});
  app.insert_resource(abilities::Intel{});
  app.insert_resource(Changed{});
  for (std::uint8_t slot = 0; slot < 2; ++slot) {
    sim::Champion c;
    c.slot = slot;
    c.team = slot;
    c.position = {4.0f * slot, 0.0f, 0.0f};
    c.stats = catalogue::plain_loadout_stats(catalogue::LoadoutItems{slot, slot, slot});
    app.world().spawn(c, sim::Intent{});
  }
  // The four combat systems in the game's order, then the probe.
  app.add_systems(eng::Update, {
                                   eng::system<abilities::activate_specials>(),
                                   eng::system<abilities::update_abilities>(),
                                   eng::system<fire_weapons>(),
                                   eng::system<move_projectiles>(),
                                   eng::system<abilities::run_devices>(),
                                   eng::system<probe_changes>(),
                               });
  app.update();
  app.update();
  const Changed& changed = *app.world().resource<Changed>();
  EXPECT_FALSE(changed.clock);
  EXPECT_FALSE(changed.bus);
  EXPECT_FALSE(changed.rng);
  EXPECT_FALSE(changed.marker);
  EXPECT_FALSE(changed.sfx);
  EXPECT_FALSE(changed.vfx);
  EXPECT_FALSE(changed.xp);
}

// Every box in list order, with the same cheap bounds test and the same tie rule.
std::optional<SegmentHit> scan_segment(const std::vector<arena::BoxM>& boxes, glm::vec3 start,
                                       glm::vec3 delta) {
  const glm::vec3 lo = glm::min(start, start + delta);
  const glm::vec3 hi = glm::max(start, start + delta);
  const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
  std::optional<SegmentHit> nearest;
  for (const arena::BoxM& b : boxes) {
    if (!(b.min.x <= hi.x && lo.x <= b.max.x && b.min.y <= hi.y && lo.y <= b.max.y &&
          b.min.z <= hi.z && lo.z <= b.max.z)) {
      continue;
    }
    const auto hit = arena::ray_box_slab(start, delta, b.min, b.max);
    if (!hit || hit->t > 1.0f) continue;
    if (!nearest || hit->t * length < nearest->distance) {
      nearest = SegmentHit{hit->t * length, hit->normal};
    }
  }
  return nearest;
}

TEST(NearestSegmentHit, EqualsAScanOfEveryBoxForSeededSegments) {
  const arena::Arena arena = arena::build_arena_boxes();
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> x(-38.0f, 38.0f), y(-1.5f, 8.0f), z(-26.0f, 26.0f);
  std::uniform_real_distribution<float> step(-1.5f, 1.5f), far(-40.0f, 40.0f);
  for (int i = 0; i < 20000; ++i) {
    glm::vec3 start{x(rng), y(rng), z(rng)};
    // Whole metres put starts on the grid's lines and the boxes' faces.
    if (i % 3 == 0) start = glm::round(start);
    glm::vec3 delta;
    switch (i % 4) {
      case 0:
        delta = {step(rng), step(rng), step(rng)};
        break;
      case 1:
        delta = {0.0f, -14.0f, 0.0f};
        break;
      case 2:
        delta = {far(rng), step(rng), far(rng)};
        break;
      default:
        delta = {i % 8 == 3 ? 0.0f : step(rng), 0.0f, step(rng)};
        break;
    }
    const auto expected = scan_segment(arena.box_grid.boxes(), start, delta);
    const auto hit = nearest_segment_hit(arena.box_grid, start, delta);
    ASSERT_EQ(hit.has_value(), expected.has_value()) << "segment " << i;
    if (hit) {
      ASSERT_EQ(hit->distance, expected->distance) << "segment " << i;
      ASSERT_EQ(hit->normal, expected->normal) << "segment " << i;
    }
  }
}

// Entered at half way: the later box in the list reaches back into a cell met first, the earlier
// one does not; the earlier one still wins, as in the scan.
TEST(NearestSegmentHit, OfTwoBoxesEnteredTogetherTheEarlierInTheListWins) {
  const arena::BoxGrid grid(
      {{{0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 3.0f}}, {{-3.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 3.0f}}});
  const auto hit = nearest_segment_hit(grid, {-2.0f, 0.5f, 0.0f}, {4.0f, 0.0f, 4.0f});
  ASSERT_TRUE(hit);
  EXPECT_FLOAT_EQ(hit->distance, std::sqrt(8.0f));
  EXPECT_EQ(hit->normal, glm::vec3(-1.0f, 0.0f, 0.0f));
}

}  // namespace
}  // namespace quillmere::weapons
