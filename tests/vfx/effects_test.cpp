// The effect rules without a world: the budgets' cut of a frame's requests and the draws they
// take, a droplet's fall and shape, and who emits wakes and muzzle drips.
#include "vfx/effects.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>
#include <string>

namespace quillmere::vfx {
namespace {

// A fixed seed lets a second generator replay the draws and work out the expected values.
constexpr std::uint32_t SEED = 0x1234567u;

// The generator as it stands after the given number of draws. Comparing its state with the one
// used by the code under test checks how many draws were taken, including those for requests that
// were dropped.
GameRng advanced(std::uint32_t draws) {
  GameRng rng{SEED};
  for (std::uint32_t i = 0; i < draws; ++i) rng.next();
  return rng;
}

DropletBurst burst(std::uint32_t count, float speed = 4.0f, float size = 0.1f) {
  return DropletBurst{{1, 2, 3}, count, speed, size, 1};
}

TEST(TakeQueuedEffects, BudgetsCutTheFrameAndTheListsAreAlwaysEmptied) {
  struct Case {
    std::string name;
    // The queue's lists are given in the order bursts, flashes, sprays.
    VfxQueue queue;
    // What is already alive before the take: flashes first, then droplets.
    LiveEffects live;
    std::size_t flashes, lit, droplets;
    // A flash takes one draw, a spray three and a burst droplet six. Flashes cut by the cap still
    // draw, so six requests with two kept cost 6; droplets cut by the budget do not, so 20 kept
    // out of 30 cost 120.
    std::uint32_t draws;
  };
  const std::vector<FlashRequest> six_flashes(6, FlashRequest{{0, 1, 0}, 0});
  // The droplet budget is 320 in all. With 316 alive, four of six sprays fit and the burst after
  // them gets nothing. Lights are counted against live flashes too: one alive leaves four of the
  // five lights, and 62 alive leave none.
  const Case cases[] = {
      {"a burst of 30 over 300 live droplets",
       {{burst(30), burst(5)}, {}, {}},
       {0, 300},
       0,
       0,
       20,
       20 * 6},
      {"an empty burst draws nothing", {{burst(0)}, {}, {}}, {0, 0}, 0, 0, 0, 0},
      {"six flashes: five lit", {{}, six_flashes, {}}, {0, 0}, 6, 5, 0, 6},
      {"a live flash takes a light", {{}, six_flashes, {}}, {1, 0}, 6, 4, 0, 6},
      {"flashes past the live cap are dropped, each still drawn",
       {{}, six_flashes, {}},
       {62, 0},
       2,
       0,
       0,
       6},
      {"sprays stop at the droplet budget",
       {{burst(3)}, {}, {6, SprayRequest{}}},
       {0, 316},
       0,
       0,
       4,
       4 * 3},
      {"sprays first, then bursts",
       {{burst(2)}, {}, {3, SprayRequest{}}},
       {0, 0},
       0,
       0,
       5,
       3 * 3 + 2 * 6},
  };
  // One kept list through every case, as the system keeps it: each take replaces what it held.
  EffectSpawns spawns;
  for (const Case& c : cases) {
    // The take empties the queue it is given, so each case works on a copy.
    VfxQueue queue = c.queue;
    // Restarted for each case, because the expected state is counted from the seed.
    GameRng rng{SEED};
    take_queued_effects(queue, rng, c.live, spawns);
    EXPECT_EQ(spawns.flashes.size(), c.flashes) << c.name;
    std::size_t lit = 0;
    for (const FlashSpawn& f : spawns.flashes) lit += f.lit ? 1 : 0;
    EXPECT_EQ(lit, c.lit) << c.name;
    EXPECT_EQ(spawns.droplets.size(), c.droplets) << c.name;
    EXPECT_EQ(rng.state, advanced(c.draws).state) << c.name;
    EXPECT_TRUE(queue.bursts.empty() && queue.flashes.empty() && queue.sprays.empty()) << c.name;
  }
}

TEST(TakeQueuedEffects, ShapesComeFromTheDrawsInOrder) {
  VfxQueue queue;
  queue.flashes.push_back({{0, 1, 0}, 1});
  queue.sprays.push_back({{2, 1.2f, 0}, 0});
  queue.bursts.push_back(burst(1, 5.0f, 0.2f));
  GameRng rng{SEED};
  EffectSpawns spawns;
  take_queued_effects(queue, rng, {}, spawns);
  // Replays the same sequence beside the code under test. The reads below must keep its order: one
  // draw for the flash, three for the spray, then six for the burst droplet.
  GameRng draws{SEED};
  EXPECT_FLOAT_EQ(spawns.flashes.at(0).scale, 0.07f + 0.06f * draws.uniform());
  EXPECT_EQ(spawns.flashes[0].team, 1);

  // Declarators in one statement are evaluated from left to right, so the three draws keep their
  // order; as arguments of one call they might not.
  const float s1 = draws.uniform(), s2 = draws.uniform(), s3 = draws.uniform();
  const DropletSpawn& drip = spawns.droplets.at(0);
  EXPECT_EQ(drip.position, glm::vec3(2, 1.2f, 0));
  EXPECT_FLOAT_EQ(drip.droplet.size, 0.05f + 0.035f * s1);
  // A draw from 0 to 1 becomes a sideways speed between -0.35 and 0.35 m/s. The downward speed and
  // the life of a drip are fixed and take no draw.
  EXPECT_FLOAT_EQ(drip.droplet.velocity.x, 0.35f * (2 * s2 - 1));
  EXPECT_FLOAT_EQ(drip.droplet.velocity.y, -0.6f);
  EXPECT_FLOAT_EQ(drip.droplet.velocity.z, 0.35f * (2 * s3 - 1));
  EXPECT_FLOAT_EQ(drip.droplet.life, 0.33f);

  // All six are drawn first because they are used out of order: 0 to 2 give the direction, 3 the
  // size, 4 the speed and 5 the life.
  float u[6];
  for (float& d : u) d = draws.uniform();
  const DropletSpawn& thrown = spawns.droplets.at(1);
  // The vertical part runs from 0.2 to 1.4, so a burst throws upwards and the vector to normalise
  // cannot be zero.
  const glm::vec3 direction =
      glm::normalize(glm::vec3(2 * u[0] - 1, 0.2f + 1.2f * u[1], 2 * u[2] - 1));
  // The speed varies from 0.4 to 1.2 times the burst's, here 2 to 6 m/s.
  const glm::vec3 velocity = direction * 5.0f * (0.4f + 0.8f * u[4]);
  EXPECT_NEAR(glm::distance(thrown.droplet.velocity, velocity), 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(thrown.droplet.size, 0.2f * (0.3f + 0.7f * u[3]));
  EXPECT_FLOAT_EQ(thrown.droplet.life, 0.4f + 0.45f * u[5]);
  EXPECT_EQ(thrown.team, 1);
}

TEST(StepDroplet, ShrinksInItsLastHalfSecondAndStretchesAlongItsFlight) {
  const float dt = 0.01f;
  // One step of dt is added to the life so that 0.2 s are left once the step has been taken.
  Droplet droplet{{3, 0, 4}, 0.2f + dt, 0.1f};
  eng::Transform transform = eng::Transform::from_xyz(0, 2, 0);
  ASSERT_TRUE(step_droplet(droplet, transform, dt));
  // 0.2 s left: 40 % of its size; stretched by 6 % per m/s along +Y turned onto the flight.
  const float speed = glm::length(droplet.velocity);
  EXPECT_NEAR(droplet.velocity.y, -19.2f * dt, 1e-6f);
  // 2 * 0.2 s gives 0.4, times the size of 0.1.
  EXPECT_NEAR(transform.scale.x, 0.04f, 1e-6f);
  // At about 5 m/s the stretch is 1.3, which makes the droplet 0.052 long.
  EXPECT_NEAR(transform.scale.y, 0.04f * (1 + 0.06f * speed), 1e-6f);
  EXPECT_NEAR(glm::distance(transform.rotation * glm::vec3(0, 1, 0), droplet.velocity / speed),
              0.0f, 1e-5f);
  // Gravity is applied before the move, so the position advances by the new velocity: after this
  // first step the droplet is already 0.00192 m lower.
  EXPECT_NEAR(glm::distance(transform.translation, glm::vec3(0, 2, 0) + droplet.velocity * dt),
              0.0f, 1e-6f);
}

TEST(StepDroplet, ASprayDropFromTheFloorFallsBelowItJustBeforeItsLifeRunsOut) {
  // The drip of a champion standing at height 0 starts 1.2 m up, falling at 0.6 m/s.
  Droplet droplet{{0, -0.6f, 0}, 0.33f, 0.06f};
  eng::Transform transform = eng::Transform::from_xyz(0, 1.2f, 0);
  // After 31 steps the drop has fallen about 1.14 m and is still 0.06 m up; one more step takes it
  // to about -0.006 m.
  for (int step = 1; step <= 31; ++step) ASSERT_TRUE(step_droplet(droplet, transform, 0.01f));
  EXPECT_GT(transform.translation.y, 0.0f);
  ASSERT_TRUE(step_droplet(droplet, transform, 0.01f));  // 0.32 s: under the floor
  EXPECT_LT(transform.translation.y, 0.0f);
  EXPECT_GT(droplet.life, 0.005f);
  const glm::vec3 below = transform.translation;
  // The step that carried it below 0 still returned true. This next one reports its end and leaves
  // the transform as it was.
  EXPECT_FALSE(step_droplet(droplet, transform, 0.01f));
  EXPECT_EQ(transform.translation, below);
}

TEST(DropletRotation, TurnsUpOntoTheFlight) {
  struct Case {
    std::string name;
    glm::vec3 velocity;
    glm::quat rotation;
  };
  // Cosine and sine of 45 degrees, the half angle of a quarter turn.
  const float half = std::numbers::sqrt2_v<float> / 2;
  // Quaternions are written w first. At rest there is no direction to turn to, so the identity is
  // expected; straight down has no single turning axis, and z is the one chosen.
  const Case cases[] = {
      {"at rest", {0, 0, 0}, {1, 0, 0, 0}},
      {"straight up", {0, 5, 0}, {1, 0, 0, 0}},
      {"straight down: half turn about z", {0, -5, 0}, {0, 0, 0, 1}},
      {"along +x", {2, 0, 0}, {half, 0, 0, -half}},
  };
  for (const Case& c : cases) {
    const glm::quat q = droplet_rotation(c.velocity);
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(q, c.rotation)), 1.0f, 1e-5f) << c.name;
  }
}

TEST(EmissionDue, ALongFrameEmitsOnceAndSetsTheTimer) {
  EmitTimer timer;
  EXPECT_TRUE(emission_due(timer, 0.2f, 0.07f));
  // The timer restarts at the full interval and the overshoot of the long frame is not carried
  // over. The next 0.05 s leave 0.02 s, and the 0.05 s after that make it due again.
  EXPECT_FLOAT_EQ(timer.left, 0.07f);
  EXPECT_FALSE(emission_due(timer, 0.05f, 0.07f));
  EXPECT_TRUE(emission_due(timer, 0.05f, 0.07f));
}

sim::Champion swimmer(float speed) {
  sim::Champion c;
  c.position = {1, 0, 2};
  // The upward 3 m/s must not count: with it, a swimmer at 4 m/s would reach 5 m/s in all and pass
  // the speed limit that the test expects it to miss.
  c.velocity = {0, 3, -speed};
  c.submerged = true;
  c.swimming = true;
  c.team = 1;
  return c;
}

TEST(SwimWake, OnlyFastVisibleSwimmersLeaveOne) {
  sim::Champion phantom = swimmer(6);
  phantom.stats.perks.flags = catalogue::perk_flag(catalogue::PerkFlag::NoSwimRipple);
  sim::Champion diving = swimmer(6);
  diving.swimming = false;  // dived outside its own paint
  sim::Champion down = swimmer(6);
  down.knocked_out = true;
  // The limit itself is not fast enough; 4.1 m/s below is.
  EXPECT_FALSE(swim_wake(swimmer(4.0f)));
  EXPECT_FALSE(swim_wake(phantom));
  EXPECT_FALSE(swim_wake(diving));
  EXPECT_FALSE(swim_wake(down));
  const std::optional<DropletBurst> wake = swim_wake(swimmer(4.1f));
  ASSERT_TRUE(wake);
  EXPECT_EQ(wake->position, glm::vec3(1, 0.1f, 2));
  EXPECT_EQ(wake->count, 2u);
  EXPECT_EQ(wake->speed, 2.6f);
  EXPECT_EQ(wake->size, 0.06f);
  EXPECT_EQ(wake->team, 1);
}

TEST(MuzzleSpray, DripsBelowTheMuzzleOfAChampionFiringWithInk) {
  struct Case {
    std::string name;
    Controller controller;
    float yaw;
    float ink;
    bool diving;
    bool down;
    std::optional<glm::vec3> at;
  };
  const float quarter = std::numbers::pi_v<float> / 2;
  // The muzzle offset turns with the yaw: 0.35 m to the right, 0.5 m ahead and 1.2 m up. Facing
  // -z, right is +x, giving 10.35 and -0.5; after a quarter turn to face -x, right is -z, giving
  // 9.5 and -0.35. A remote champion drips even at zero ink, while the local one needs enough of
  // it.
  const Case cases[] = {
      {"facing -z", Controller::bot(), 0, 50, false, false, glm::vec3(10.35f, 1.2f, -0.5f)},
      {"facing -x", Controller::local(), quarter, 50, false, false, glm::vec3(9.5f, 1.2f, -0.35f)},
      {"out of ink", Controller::local(), 0, 0.5f, false, false, std::nullopt},
      {"a peer's champion, whatever its ink", Controller::remote({}), 0, 0, false, false,
       glm::vec3(10.35f, 1.2f, -0.5f)},
      {"diving", Controller::bot(), 0, 50, true, false, std::nullopt},
      {"knocked out", Controller::bot(), 0, 50, false, true, std::nullopt},
  };
  for (const Case& c : cases) {
    sim::Champion champion;
    champion.controller = c.controller;
    champion.position = {10, 0, 0};
    champion.yaw = c.yaw;
    champion.ink = c.ink;
    champion.firing = true;
    champion.submerged = c.diving;
    champion.knocked_out = c.down;
    const std::optional<SprayRequest> spray = muzzle_spray(champion);
    // Stops here on a mismatch, so the expected position is read only when there is one.
    ASSERT_EQ(spray.has_value(), c.at.has_value()) << c.name;
    if (spray) {
      EXPECT_NEAR(glm::distance(spray->position, *c.at), 0.0f, 1e-5f) << c.name;
    }
  }
  sim::Champion idle;
  EXPECT_FALSE(muzzle_spray(idle));
}

}  // namespace
}  // namespace quillmere::vfx
