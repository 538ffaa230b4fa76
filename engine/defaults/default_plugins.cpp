// The windowed plugin set, in dependency order.
#include "eng/defaults/default_plugins.hpp"

#include "eng/app/minimal_plugins.hpp"
#include "eng/audio/audio.hpp"
#include "eng/input/input_plugin.hpp"
#include "eng/render/render_plugin.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/ui/ui_plugin.hpp"
#include "eng/ui/ui_renderer.hpp"

namespace eng {

void DefaultPlugins::build(App& app) {
  app.add_plugins(MinimalPlugins{}, TransformPlugin{}, InputPlugin{}, WindowPlugin{window},
                  AssetPlugin{assets}, AudioPlugin{}, RenderPlugin{}, ScenePlugin{}, UiPlugin{},
                  UiRenderPlugin{});
}

}  // namespace eng
