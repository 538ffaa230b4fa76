// Screenshots the command line asks for: at given times after start-up, and
// once 1.8 s after the local champion is first knocked out.
#pragma once

#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/render/screenshot.hpp"
#include "shared/death_recap.hpp"
#include "shared/launch_options.hpp"

namespace quillmere::app {

inline constexpr float DEATH_SHOT_DELAY = 1.8f;

// Takes the due requests out of the options, in order: the death shot first,
// then every timed shot whose time is at most `elapsed`.
std::vector<std::string> take_due_shots(LaunchOptions& options, float elapsed,
                                        const deathcam::DeathRecap& recap);

// Mutable access to the options only in a frame that serves a request.
void take_scheduled_screenshots(eng::Res<eng::Time> time, eng::ResMut<LaunchOptions> options,
                                eng::Res<deathcam::DeathRecap> recap,
                                eng::MessageWriter<eng::ScreenshotRequest> requests);

}  // namespace quillmere::app
