// The headless plugin set.
#include "eng/defaults/headless_plugins.hpp"

#include "eng/app/minimal_plugins.hpp"
#include "eng/audio/audio.hpp"
#include "eng/input/input_plugin.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/propagate.hpp"

namespace eng {

// Installs the windowless plugins, then adds the window resource and its messages directly, since
// this set has no WindowPlugin and code may still expect a window.
void HeadlessPlugins::build(App& app) {
  app.add_plugins(MinimalPlugins{}, TransformPlugin{}, InputPlugin{}, AssetPlugin{assets},
                  AudioPlugin{AudioOutputMode::Silent}, ScenePlugin{});
  app.insert_resource(window_from_settings(window));
  add_window_messages(app);
}

}  // namespace eng
