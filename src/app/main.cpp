// Program entry: parses the command line, then runs the engine. The game has
// no window yet, so the run is headless and ends after its first frame.
#include <iostream>
#include <string>
#include <vector>

#include "launch/launch_options.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/core/log.hpp"
#include "eng/transform/propagate.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  quillmere::LaunchOptions options = quillmere::parse_launch_options(args, std::cerr);

  eng::App app;
  app.add_plugins(eng::MinimalPlugins{}, eng::TransformPlugin{});
  app.insert_resource(std::move(options));
  app.add_systems(eng::Update,
                  eng::system(
                      [](eng::MessageWriter<eng::AppExit> exit) {
                        exit.write(eng::AppExit{0});
                      },
                      "exit_after_first_frame"));
  eng::log::logger("quillmere")->info("Quillmere started headless (no window in this build)");
  app.run();
  return 0;
}
