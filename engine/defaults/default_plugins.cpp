// The windowed plugin set, in dependency order.
#include "eng/defaults/default_plugins.hpp"

#include "eng/anim/animation.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/audio/audio.hpp"
#include "eng/input/input_plugin.hpp"
#include "eng/render/quality.hpp"
#include "eng/render/render_plugin.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/ui/ui_plugin.hpp"
#include "eng/ui/ui_renderer.hpp"
#include "eng/window/gl_context.hpp"

namespace eng {

void DefaultPlugins::build(App& app) {
  // The environment's quality wins; without one the GL renderer decides, so a
  // machine with no graphics card starts in the preset made for it.
  const std::optional<RenderQuality> chosen = render_quality_from_env();
  WindowSettings settings = window;
  if (chosen && !chosen->msaa) settings.msaa_samples = 0;
  if (!chosen) {
    settings.wants_msaa = [](std::string_view gl_renderer) {
      return !names_software_rasterizer(gl_renderer);
    };
  }
  app.add_plugins(MinimalPlugins{}, TransformPlugin{}, InputPlugin{}, WindowPlugin{settings});
  app.insert_resource(chosen ? *chosen
                             : render_quality_for(app.world().resource<GlContext>()->renderer()));
  app.add_plugins(AssetPlugin{assets}, AudioPlugin{}, RenderPlugin{}, ScenePlugin{},
                  AnimationPlugin{}, UiPlugin{}, UiRenderPlugin{});
}

}  // namespace eng
