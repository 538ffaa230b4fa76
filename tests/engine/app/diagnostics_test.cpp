// Frame-time diagnostics: bounded history, smoothing and the log line.
#include "eng/app/diagnostics.hpp"

#include <gtest/gtest.h>

#include "eng/app/minimal_plugins.hpp"
#include "eng/app/time_plugin.hpp"

namespace {

TEST(Diagnostic, HistoryIsBoundedAndSmoothingFollowsTheFactor) {
  eng::Diagnostic d;
  d.name = "fps";
  d.max_history = 3;
  d.smoothing = 0.5;
  // With no value added there is nothing to print, so no line comes back.
  EXPECT_FALSE(eng::diagnostic_line(d));
  for (double v : {10.0, 20.0, 30.0, 40.0}) d.add(v);
  EXPECT_EQ(d.history.size(), 3u);
  // The average covers the values still kept, 20, 30 and 40, while the smoothed value has taken in
  // all four.
  EXPECT_DOUBLE_EQ(*d.average(), 30.0);
  // 10 -> 15 -> 22.5 -> 31.25
  EXPECT_DOUBLE_EQ(*d.smoothed, 31.25);
  EXPECT_EQ(*eng::diagnostic_line(d), "fps: 31.25 (avg 30.00)");
}

TEST(FrameTimeDiagnostics, RecordsFromTheRealStepWithTheConfiguredHistory) {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{}, eng::FrameTimeDiagnosticsPlugin{{120, 2.0 / 121.0}},
                  eng::LogDiagnosticsPlugin{});
  // A step of 0.02 s is 50 frames per second and a frame time of 20 ms. As the input is constant,
  // smoothing does not move it.
  app.insert_resource(eng::TimeUpdateStrategy::manual(0.02));
  // More frames than the 120 configured, so the bound is reached and old values drop out.
  for (int i = 0; i < 200; ++i) app.update();
  auto* diagnostics = app.world().resource_mut<eng::Diagnostics>();
  const eng::Diagnostic* fps = diagnostics->find("fps");
  ASSERT_NE(fps, nullptr);
  EXPECT_EQ(fps->history.size(), 120u);
  EXPECT_NEAR(*fps->smoothed, 50.0, 1e-9);
  EXPECT_NEAR(*diagnostics->find("frame_time")->average(), 20.0, 1e-9);
}

}  // namespace
