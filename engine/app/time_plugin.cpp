// Frame time from the wall clock or from a fixed manual step.
#include "eng/app/time_plugin.hpp"

namespace eng {

void update_time(ResMut<Time> time, Res<TimeUpdateStrategy> strategy,
                 Local<LastFrameInstant> last) {
  double step = 0.0;
  if (strategy->kind == TimeUpdateStrategy::Kind::ManualDuration) {
    step = strategy->manual_step;
  } else {
    const auto now = std::chrono::steady_clock::now();
    if (last->at) step = std::chrono::duration<double>(now - *last->at).count();
    last->at = now;
  }
  time->advance(step);
}

void TimePlugin::build(App& app) {
  app.init_resource<Time>();
  app.init_resource<TimeUpdateStrategy>();
  app.init_resource<FixedTime>();
  app.add_systems(First, system<update_time>());
}

}  // namespace eng
