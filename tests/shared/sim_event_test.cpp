// The event kind byte is the variant's alternative index, which the wire relies on.
#include "shared/sim_event.hpp"

#include <gtest/gtest.h>

#include "shared/combat_record.hpp"
#include "shared/event_bus.hpp"

namespace quillmere::net {
namespace {

// Pins the numbering of simulation events and the way they are queued. Each event type is paired
// with its kind, so moving an alternative without its enumerator fails. The bus test pushes two
// events, finds them in both lists, then clears the bus.
TEST(SimEvent, KindByteFollowsTheDeclaredOrder) {
  const struct {
    SimEvent event;
    SimEventKind kind;
  } cases[] = {
      {Spawned{}, SimEventKind::Spawned},
      {paint::PaintSplat{}, SimEventKind::PaintSplat},
      {Hit{}, SimEventKind::Hit},
      {Knockout{}, SimEventKind::Knockout},
      {Status{}, SimEventKind::Status},
      {TeamEffect{}, SimEventKind::TeamEffect},
      {Cataclysm{}, SimEventKind::Cataclysm},
      {Ability{}, SimEventKind::Ability},
      {Core{}, SimEventKind::Core},
      {Ping{}, SimEventKind::Ping},
      {LoadoutChange{}, SimEventKind::LoadoutChange},
  };
  for (const auto& c : cases) EXPECT_EQ(event_kind(c.event), c.kind);
  // A new alternative without a row above would go unnoticed by the loop, but it changes this
  // count.
  EXPECT_EQ(std::variant_size_v<SimEvent>, 11u);
  EXPECT_EQ(CombatRecord(DeviceRecord{}).index(), 3u);
}

TEST(PushSimEvent, LandsOnTheLocalAndOutgoingListsInOrder) {
  EventBus bus;
  push_sim_event(bus, Spawned{1, 1, 9});
  push_sim_event(bus, Cataclysm{0});
  ASSERT_EQ(bus.local.size(), 2u);
  ASSERT_EQ(bus.outgoing.size(), 2u);
  EXPECT_EQ(std::get<Spawned>(bus.local[0]).spawn_index, 9);
  EXPECT_EQ(event_kind(bus.outgoing[1]), SimEventKind::Cataclysm);
  // A push does not fill the combat list in this test, so it gets a record by hand to show that
  // clearing empties it too.
  bus.outgoing_combat.push_back(ShotRecord{});
  clear_event_bus(bus);
  EXPECT_TRUE(bus.local.empty() && bus.outgoing.empty() && bus.outgoing_combat.empty());
}

}  // namespace
}  // namespace quillmere::net
