// Keeps the Time resource up to date at the start of every frame.
#pragma once

#include <chrono>
#include <optional>

#include "eng/app/app.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"

namespace eng {

struct LastFrameInstant {
  std::optional<std::chrono::steady_clock::time_point> at;
};

// Advances Time by the wall clock or by the manual step; the first automatic
// frame has a zero step.
void update_time(ResMut<Time> time, Res<TimeUpdateStrategy> strategy, Local<LastFrameInstant> last);

class TimePlugin final : public Plugin {
 public:
  void build(App& app) override;
};

}  // namespace eng
