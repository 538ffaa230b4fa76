// Render plugin registration and the window-to-surface hand-over.
#include "eng/render/render_plugin.hpp"

#include <algorithm>

#include "eng/asset/asset_plugin.hpp"
#include "eng/core/log.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/gizmos.hpp"
#include "eng/render/light.hpp"
#include "eng/render/material.hpp"
#include "eng/render/quality.hpp"
#include "eng/render/screenshot.hpp"

namespace eng {

void sync_render_surface(Option<Res<GlContext>> context, Option<Res<Window>> window,
                         ResMut<RenderSurface> surface) {
  if (!context) return;
  const glm::ivec2 drawable = context->drawable_size();
  RenderSurface next;
  // Negative drawable sizes are raised to 0 before the unsigned conversion; otherwise -1 would
  // become 4294967295 and slip past the zero test that sets skip_drawing.
  next.size = glm::uvec2(std::max(drawable.x, 0), std::max(drawable.y, 0));
  next.skip_drawing = next.size.x == 0 || next.size.y == 0 || (window && window->skips_drawing());
  // Compares through read() and assigns only on a difference, so a frame with the same size and
  // skip state leaves the resource unwritten.
  if (surface.read().size != next.size || surface.read().skip_drawing != next.skip_drawing)
    *surface = next;
}

void RenderPlugin::build(App& app) {
  // The stores send their events through the asset plugin.
  init_asset<Mesh>(app);
  init_asset<StandardMaterial>(app);
  init_asset<Image>(app);
  app.init_resource<ClearColor>();
  app.init_resource<AmbientLight>();
  app.init_resource<Gizmos>();
  app.init_resource<OverlayPasses>();
  app.init_resource<RenderSurface>();
  // A quality set before the plugin (a test's) wins over the environment.
  if (!app.world().has_resource<RenderQuality>())
    app.insert_resource(render_quality_from_env().value_or(RenderQuality{}));
  // Inserted unconditionally, unlike the quality above, so a Renderer put in the world before the
  // plugin is replaced.
  app.insert_resource(Renderer{});
  app.add_message<ScreenshotRequest>();
  // The surface is synced ahead of render_frame in the same schedule, so a resized or minimised
  // window takes effect in that very frame instead of one frame late.
  app.add_systems(
         Last, {system<sync_render_surface>(), system<render_frame>().after<sync_render_surface>()})
      .in_set(RENDER_FRAME);
}

}  // namespace eng
