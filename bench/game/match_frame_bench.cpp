// A whole match frame as the program draws it: the game's own app in a 1280x720 window, practice
// against bots with the bot pilot (eight champions running, shooting and painting), the HUD,
// minimap, effects and the stadium, in the render preset the program chooses for this GL
// renderer. Stepped at 1/60 s and waiting for the driver each frame. Needs a display; skipped
// where the match does not start.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.hpp"
#include "app/run_app.hpp"
#include "eng/app/state.hpp"
#include "eng/asset/asset_server.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/renderer.hpp"
#include "eng/window/gl_context.hpp"
#include "shared/app_state.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"

namespace {

namespace q = quillmere;

// build/<dir>/bench/game_bench -> build/<dir>, where the program finds its assets.
std::filesystem::path build_dir() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

void step(eng::App& app) {
  app.update();
  app.world().resource<eng::GlContext>()->swap();
  glFinish();
}

// The program's app in a match that is being played, its assets loaded; none when it never got
// there.
std::optional<eng::App> playing_match() {
  std::ostringstream ignored;
  const std::vector<std::string> args{"--practice", "--bot-pilot", "--no-save", "--duration",
                                      "600",        "--window",    "1280x720"};
  std::optional<eng::App> app(
      std::in_place,
      q::app::build_app(q::app::parse_launch_options(args, ignored), q::app::Platform::Windowed));
  app->insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
  const auto& server = *app->world().resource<eng::AssetServer>();
  for (int i = 0; i < 3000; ++i) {
    step(*app);
    const q::sim::MatchClock* clock = app->world().resource<q::sim::MatchClock>();
    if (i > 10 && server.is_idle() && clock->phase == q::sim::MatchPhase::Playing) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (app->world().resource<q::sim::MatchClock>()->phase != q::sim::MatchPhase::Playing)
    return std::nullopt;
  // Two seconds of play: the champions have left their lines and the first paint is down.
  for (int i = 0; i < 120; ++i) step(*app);
  return app;
}

void match_frame_720p(benchmark::State& state) {
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(build_dir());
  std::optional<eng::App> app = playing_match();
  std::filesystem::current_path(saved);
  if (!app) {
    state.SkipWithError("the practice match did not start");
    return;
  }
  for (auto _ : state) step(*app);
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  eng::Query<const q::sim::Champion&> champions(app->world(), {});
  state.counters["champions"] = double(champions.count());
  const eng::RenderStats& stats = app->world().resource<eng::Renderer>()->stats();
  state.counters["drawn"] = double(stats.drawn);
}
BENCHMARK(match_frame_720p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
