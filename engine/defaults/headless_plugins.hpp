// The plugin set for runs without a window, GPU or sound device (tests, tools, the headless
// game): the same schedules and resources as a windowed run, with nothing feeding input and
// sounds timed but silent. The default runner runs frames until AppExit.
#pragma once

#include <utility>

#include "eng/app/app.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/window/window.hpp"

namespace eng {

class HeadlessPlugins final : public Plugin {
 public:
  HeadlessPlugins() = default;
  explicit HeadlessPlugins(WindowSettings w, AssetSettings a = {})
      : window(std::move(w)), assets(std::move(a)) {}
  // MinimalPlugins, TransformPlugin, InputPlugin, AssetPlugin, AudioPlugin (silent), ScenePlugin
  // (with the mesh, material and image stores, but nothing draws them), and a Window resource
  // sized from `window` that no platform window backs.
  void build(App& app) override;

  WindowSettings window;
  AssetSettings assets;
};

}  // namespace eng
