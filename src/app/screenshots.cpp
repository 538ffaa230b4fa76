// Scheduled and death screenshots.
#include "app/screenshots.hpp"

#include <algorithm>

namespace quillmere::app {
namespace {

// The comparison is strict: at exactly 1.8 s down nothing is due yet, and the shot falls in the
// first frame past it.
bool death_shot_due(const LaunchOptions& o, const deathcam::DeathRecap& recap) {
  return o.shot_on_death && recap.recap && recap.time_down > DEATH_SHOT_DELAY;
}

bool timed_shot_due(const LaunchOptions& o, float elapsed) {
  return std::any_of(o.shots.begin(), o.shots.end(),
                     [&](const ShotRequest& s) { return s.time <= elapsed; });
}

}  // namespace

std::vector<std::string> take_due_shots(LaunchOptions& o, float elapsed,
                                        const deathcam::DeathRecap& recap) {
  std::vector<std::string> due;
  if (death_shot_due(o, recap)) {
    due.push_back(std::move(*o.shot_on_death));
    // Moving the name out leaves the optional set, so without the reset the death shot would be
    // due again in the next frame.
    o.shot_on_death.reset();
  }
  // Shots not yet due keep their order. With shots at 2, 3 and 9 s and a frame at 3.1 s, the first
  // two are returned and only the 9 s one is kept.
  std::vector<ShotRequest> waiting;
  for (ShotRequest& shot : o.shots) {
    if (shot.time <= elapsed) {
      due.push_back(std::move(shot.name));
    } else {
      waiting.push_back(std::move(shot));
    }
  }
  o.shots = std::move(waiting);
  return due;
}

void take_scheduled_screenshots(eng::Res<eng::Time> time, eng::ResMut<LaunchOptions> options,
                                eng::Res<deathcam::DeathRecap> recap,
                                eng::MessageWriter<eng::ScreenshotRequest> requests) {
  const float elapsed = static_cast<float>(time->elapsed_secs());
  if (!death_shot_due(options.read(), *recap) && !timed_shot_due(options.read(), elapsed)) return;
  for (std::string& path : take_due_shots(*options, elapsed, *recap)) {
    requests.write(eng::ScreenshotRequest{std::move(path)});
  }
}

}  // namespace quillmere::app
