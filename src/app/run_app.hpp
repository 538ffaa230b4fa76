// The application assembly: builds the arena, the paint grid and the
// profile, then the engine application with every game resource and system,
// and runs its frame loop.
#pragma once

#include "eng/app/app.hpp"
#include "shared/launch_options.hpp"

namespace quillmere {

// Windowed runs open the game window; headless ones (tests, tools) have the
// same schedules and resources without a window, GPU or sound device.
enum class Platform { Windowed, Headless };

eng::App build_app(LaunchOptions options, Platform platform);

// Builds the windowed application and runs it until the window closes.
void run_app(LaunchOptions options);

}  // namespace quillmere
