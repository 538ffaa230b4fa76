// The render plugin: asset stores, light and gizmo resources, screenshot
// messages, and the frame drawn in Last after transforms are propagated.
#pragma once

#include "eng/app/app.hpp"
#include "eng/app/system_param.hpp"
#include "eng/render/renderer.hpp"
#include "eng/window/gl_context.hpp"
#include "eng/window/window.hpp"

namespace eng {

// Last, before the frame: the surface follows the window's drawable size and
// minimised state. Without a GL context (headless) the surface is left as set.
void sync_render_surface(Option<Res<GlContext>> context, Option<Res<Window>> window,
                         ResMut<RenderSurface> surface);

// Needs AssetPlugin added before it.
class RenderPlugin final : public Plugin {
 public:
  void build(App& app) override;
};

}  // namespace eng
