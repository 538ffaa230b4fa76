// Specials and devices in a headless match with the event consumer: team effects reach the
// right champions, and a device's blast hurts only where it was deployed.
#include <gtest/gtest.h>

#include <string>

#include "abilities/device_behaviour.hpp"
#include "abilities/specials.hpp"
#include "catalogue/catalogue.hpp"
#include "support/weapons_runner.hpp"

namespace quillmere::testing {
namespace {

using catalogue::SpecialKind;

// The weapons runner already runs the game's whole simulation, specials and devices included.
class SpecialsRunner : public WeaponsRunner {
 public:
  // Slots 0 to 3 in play (teams 0, 1, 0, 1), with armour and no EMP.
  void start_four() {
    start_duel();
    for (std::uint8_t slot = 0; slot < 4; ++slot) {
      edit(slot, [&](sim::Champion& c, sim::Intent&) {
        c.knocked_out = false;
        c.position = {static_cast<float>(slot) * 2.0f - 3.0f, 0.0f, slot % 2 == 0 ? 0.0f : -8.0f};
        c.armour = 10.0f * static_cast<float>(slot + 1);
        c.emp = 0.0f;
        c.meter = 0.0f;
        c.shield_time = 0.0f;
      });
    }
  }

  void press_special(std::uint8_t slot, SpecialKind kind) {
    edit(slot, [&](sim::Champion& c, sim::Intent& i) {
      c.stats.special_kind = kind;
      for (const catalogue::SpecialDef& row : catalogue::SPECIALS) {
        if (row.kind == kind) c.stats.special = row.stats;
      }
      c.meter = 1.0f;
      i.special_pressed = true;
    });
  }
};

TEST(SpecialsInMatch, ArmorSetsTheOwnTeamsArmourWithoutAdding) {
  SpecialsRunner r;
  r.start_four();
  r.press_special(0, SpecialKind::Armor);
  r.step(2);
  EXPECT_EQ(r.champion(0).armour, 30.0f);
  EXPECT_EQ(r.champion(2).armour, 30.0f);
  EXPECT_EQ(r.champion(1).armour, 20.0f);
  EXPECT_EQ(r.champion(3).armour, 40.0f);
  EXPECT_EQ(r.champion(0).meter, 0.0f);
}

TEST(SpecialsInMatch, EmpReachesTheOtherTeamOnly) {
  SpecialsRunner r;
  r.start_four();
  r.press_special(1, SpecialKind::Emp);
  r.step(2);
  EXPECT_GT(r.champion(0).emp, 5.0f);
  EXPECT_GT(r.champion(2).emp, 5.0f);
  EXPECT_EQ(r.champion(1).emp, 0.0f);
  EXPECT_EQ(r.champion(3).emp, 0.0f);
}

// A Shell started in the spawn protection is the Shell's time from then on: acting once the
// protection would have been cut keeps it up, and a hit does no damage.
TEST(SpecialsInMatch, ShellStartedUnderSpawnProtectionSurvivesFiring) {
  SpecialsRunner r;
  r.start_duel();
  r.edit(0, [](sim::Champion& c, sim::Intent&) {
    c.shield_time = 2.5f;
    c.spawn_shield = true;
  });
  r.press_special(0, SpecialKind::Shell);
  r.step();
  r.edit(0, [](sim::Champion&, sim::Intent& i) { i.special_pressed = false; });
  // Below the 2.1 s at which acting ends a spawn shield.
  r.step(3 * 60);
  ASSERT_LT(r.champion(0).shield_time, 2.1f);
  r.edit(0, [](sim::Champion&, sim::Intent& i) { i.fire = true; });
  r.step();
  EXPECT_GT(r.champion(0).shield_time, 1.9f);
  EXPECT_FALSE(r.champion(0).spawn_shield);
  net::push_sim_event(r.runner().resource<net::EventBus>(),
                      net::Hit{0, 1, 30.0f, catalogue::SlotKind::Primary, false});
  r.step();
  EXPECT_EQ(r.champion(0).health, 100.0f);
}

struct StrikeCase {
  std::string name;
  bool live;
  bool hurts;
};

class StrikeInMatch : public ::testing::TestWithParam<StrikeCase> {};

TEST_P(StrikeInMatch, HurtsOnlyWhenDeployedHere) {
  SpecialsRunner r;
  r.start_four();
  const glm::vec3 at = r.champion(1).position;
  devices::Device strike;
  strike.position = at;
  strike.life = 0.2f;
  strike.radius = 3.4f;
  strike.damage = 60.0f;
  strike.kind = static_cast<std::uint8_t>(devices::DeviceKind::OrbitalStrike);
  strike.source = 2;
  strike.slot = GetParam().live ? 0 : 255;
  strike.live = GetParam().live;
  r.runner().world().spawn(strike, devices::device_start_transform(strike));
  r.step(20);
  EXPECT_EQ(r.champion(1).health < 100.0f, GetParam().hurts);
  eng::Query<const devices::Device&> devices(r.runner().world(), {});
  EXPECT_TRUE(devices.is_empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, StrikeInMatch,
                         ::testing::Values(StrikeCase{"live", true, true},
                                           StrikeCase{"replayed", false, false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quillmere::testing
