// Program entry. The game has no window yet: this runs the engine headless
// for one frame and exits, so the build and the start-up path stay exercised.
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/core/log.hpp"
#include "eng/transform/propagate.hpp"

int main() {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{}, eng::TransformPlugin{});
  app.add_systems(eng::Update,
                  eng::system(
                      [](eng::MessageWriter<eng::AppExit> exit) {
                        exit.write(eng::AppExit{0});
                      },
                      "exit_after_first_frame"));
  eng::log::logger("quillmere")->info("Quillmere started headless (no window in this build)");
  return app.run();
}
