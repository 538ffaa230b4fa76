// The camera offsets: their decay, the shake of heavy hits with its ceiling, and the kick of
// the local champion's shots.
#include "vfx/camera_fx_decay.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillmere::vfx {
namespace {

constexpr float FRAME = 1.0f / 60.0f;

TEST(StepCameraFx, OffsetsDecayWithOrWithoutALocalChampion) {
  CameraFx fx{1.0f, 0.1f, 0.2f};
  SeenChampion seen{80.0f, 0.3f};
  step_camera_fx(fx, seen, nullptr, FRAME);
  EXPECT_FLOAT_EQ(fx.shake, 1.0f - 2.4f * FRAME);
  EXPECT_FLOAT_EQ(fx.kick, 0.1f * (1.0f - 14.0f * FRAME));
  EXPECT_FLOAT_EQ(fx.dip, 0.2f * (1.0f - 9.0f * FRAME));
  // Without a local champion the remembered values stay.
  EXPECT_EQ(seen.health, 80.0f);
  EXPECT_EQ(seen.fire_cooldown, 0.3f);
  // A long frame ends them, never overshooting past 0.
  step_camera_fx(fx, seen, nullptr, 0.5f);
  EXPECT_EQ(fx.shake, 0.0f);
  EXPECT_EQ(fx.kick, 0.0f);
  EXPECT_EQ(fx.dip, 0.0f);
}

TEST(StepCameraFx, HitsOfMoreThanFiveHealthShakeUpToTheCeiling) {
  struct Case {
    std::string name;
    float shake_before;
    float loss;
    float shake_after;
  };
  const Case cases[] = {
      {"exactly 5", 0.0f, 5.0f, 0.0f},
      {"5.5", 0.0f, 5.5f, 0.8f},
      {"onto a shaking view", 1.0f, 20.0f, 1.5f},
  };
  for (const Case& c : cases) {
    CameraFx fx{c.shake_before, 0.0f, 0.0f};
    SeenChampion seen{100.0f, 0.0f};
    sim::Champion local;
    local.health = 100.0f - c.loss;
    step_camera_fx(fx, seen, &local, 0.0f);
    EXPECT_FLOAT_EQ(fx.shake, c.shake_after) << c.name;
    EXPECT_EQ(seen.health, local.health) << c.name;
  }
  // Repeated hits never pass 1.5.
  CameraFx fx;
  SeenChampion seen{100.0f, 0.0f};
  sim::Champion local;
  for (int hit = 0; hit < 8; ++hit) {
    local.health -= 10.0f;
    step_camera_fx(fx, seen, &local, FRAME);
    EXPECT_LE(fx.shake, 1.5f);
  }
  EXPECT_FLOAT_EQ(fx.shake, 1.5f);
}

TEST(StepCameraFx, EachShotKicksTheViewAndShakesItALittle) {
  CameraFx fx;
  SeenChampion seen{100.0f, 0.0f};
  sim::Champion local;
  local.fire_cooldown = 0.1f;  // a shot since the last frame
  step_camera_fx(fx, seen, &local, 0.0f);
  EXPECT_FLOAT_EQ(fx.kick, 0.006f);
  EXPECT_FLOAT_EQ(fx.shake, 0.05f);
  local.fire_cooldown = 0.08f;  // counting down: no shot
  step_camera_fx(fx, seen, &local, 0.0f);
  EXPECT_FLOAT_EQ(fx.kick, 0.006f);
  EXPECT_EQ(seen.fire_cooldown, 0.08f);
}

}  // namespace
}  // namespace quillmere::vfx
