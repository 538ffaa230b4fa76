// The application assembly: builds the arena, the paint grid and the
// profile, then the engine application with every game resource and system,
// and runs its frame loop.
#pragma once

#include "app/assembly.hpp"
#include "arena/arena.hpp"
#include "bots/nav_graph.hpp"
#include "eng/app/app.hpp"
#include "paint/paint_grid.hpp"
#include "shared/launch_options.hpp"

namespace quillmere::app {

// Windowed runs open the game window; headless ones (tests, tools) have the
// same schedules and resources without a window, GPU or sound device.
enum class Platform { Windowed, Headless };

// The plugins of the platform: the engine's defaults for a window, or its headless set with the
// UI and screenshot requests; frame-time diagnostics with "--fps"; then the paint material.
void add_platform(eng::App& app, const LaunchOptions& options, Platform platform);

// Every game resource at its start value, in the assembly's order, with the navigation graph
// built from the arena; then the game's messages and the order of its named sets
// (prepare_game_schedules), which every registration of the sets relies on.
void insert_game_resources(eng::App& app, LaunchOptions options, arena::Arena arena,
                           paint::PaintGrid grid, RunProfile run);
// The same with a graph built beforehand: the program builds it before its window opens, so a
// broken graph stops it first.
void insert_game_resources(eng::App& app, LaunchOptions options, arena::Arena arena,
                           bots::NavGraph nav, paint::PaintGrid grid, RunProfile run);

eng::App build_app(LaunchOptions options, Platform platform);

// Builds the windowed application and runs it until the window closes.
void run_app(LaunchOptions options);

}  // namespace quillmere::app
