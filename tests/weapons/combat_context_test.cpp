// The combat systems on an idle frame: nothing fired, flew or went off, so none of the shared
// combat resources is marked changed for the readers that react to changes.
#include "weapons/combat_context.hpp"

#include <gtest/gtest.h>

#include "abilities/device_behaviour.hpp"
#include "abilities/intel.hpp"
#include "abilities/specials.hpp"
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

}  // namespace
}  // namespace quillmere::weapons
