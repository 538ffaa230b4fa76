// Frame time: manual steps, clamping, pause and the fixed-step loop.
#include <gtest/gtest.h>

#include "eng/app/app.hpp"
#include "eng/app/time_plugin.hpp"

namespace {

TEST(TimeClock, VirtualClockClampsScalesAndPauses) {
  eng::Time t;
  t.advance(0.1);
  EXPECT_DOUBLE_EQ(t.virt.delta, 0.1);
  t.advance(2.0);  // a stall: real time sees it, game time is clamped
  EXPECT_DOUBLE_EQ(t.real.delta, 2.0);
  EXPECT_DOUBLE_EQ(t.virt.delta, 0.25);
  t.relative_speed = 0.5;
  t.advance(0.1);
  EXPECT_DOUBLE_EQ(t.virt.delta, 0.05);
  t.paused = true;
  t.advance(0.1);
  EXPECT_DOUBLE_EQ(t.virt.delta, 0.0);
  EXPECT_DOUBLE_EQ(t.real.elapsed, 2.3);
  EXPECT_DOUBLE_EQ(t.virt.elapsed, 0.4);
  t.advance(-1.0);  // a clock going backwards never gives a negative step
  EXPECT_DOUBLE_EQ(t.real.delta, 0.0);
}

TEST(TimePluginManual, EveryFrameAdvancesByTheStep) {
  eng::App app;
  app.add_plugin(eng::TimePlugin{});
  app.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
  for (int i = 0; i < 60; ++i) app.update();
  EXPECT_NEAR(app.world().resource<eng::Time>()->elapsed_secs(), 1.0, 1e-9);
  EXPECT_EQ(app.world().resource<eng::Time>()->frame, 60u);
}

TEST(FixedLoop, RunsOncePerWholeStepOfGameTime) {
  eng::App app;
  app.add_plugin(eng::TimePlugin{});
  app.insert_resource(eng::TimeUpdateStrategy::manual(0.025));
  app.insert_resource(eng::FixedTime{0.01});
  struct Ticks {
    int n = 0;
  };
  app.insert_resource(Ticks{});
  app.add_systems(eng::FixedUpdate, eng::system([](eng::ResMut<Ticks> t) { ++t->n; }, "tick"));
  app.update();  // 0.025 s: two steps, 0.005 left over
  EXPECT_EQ(app.world().resource<Ticks>()->n, 2);
  app.update();  // 0.030 s: three steps
  EXPECT_EQ(app.world().resource<Ticks>()->n, 5);
}

}  // namespace
