// Frame time: a real clock that follows the wall clock and a virtual clock for
// the game, which can be paused, slowed and has its step clamped so that a
// long stall does not become one giant step.
#pragma once

#include <algorithm>

namespace eng {

struct Clock {
  double delta = 0.0;    // seconds since the previous frame
  double elapsed = 0.0;  // seconds since start
};

struct Time {
  Clock real;
  Clock virt;
  double relative_speed = 1.0;
  bool paused = false;
  double max_delta = 0.25;
  unsigned long long frame = 0;

  // The game's step, in seconds.
  float delta_secs() const { return static_cast<float>(virt.delta); }
  double elapsed_secs() const { return virt.elapsed; }
  float real_delta_secs() const { return static_cast<float>(real.delta); }
  double real_elapsed_secs() const { return real.elapsed; }

  // Moves both clocks on by one frame of real_delta seconds.
  void advance(double real_delta) {
    real_delta = std::max(real_delta, 0.0);
    real.delta = real_delta;
    real.elapsed += real_delta;
    virt.delta = paused ? 0.0 : std::min(real_delta, max_delta) * relative_speed;
    virt.elapsed += virt.delta;
    ++frame;
  }
};

// Where the frame delta comes from: the wall clock, or a fixed step per frame
// so tests and recorded runs replay exactly.
struct TimeUpdateStrategy {
  enum class Kind { Automatic, ManualDuration };
  Kind kind = Kind::Automatic;
  double manual_step = 0.0;

  static TimeUpdateStrategy manual(double step_seconds) {
    return TimeUpdateStrategy{Kind::ManualDuration, step_seconds};
  }
};

// The fixed-step loop: FixedUpdate runs once per whole step of game time.
struct FixedTime {
  double step = 1.0 / 64.0;
  double accumulated = 0.0;
  float step_secs() const { return static_cast<float>(step); }
};

}  // namespace eng
