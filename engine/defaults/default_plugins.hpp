// The plugin set of a windowed run: everything HeadlessPlugins has, plus the
// platform window, sound output, the 3-D renderer and the UI with its pass.
#pragma once

#include "eng/app/app.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/window/window.hpp"

namespace eng {

class DefaultPlugins final : public Plugin {
 public:
  DefaultPlugins() = default;
  explicit DefaultPlugins(WindowSettings w, AssetSettings a = {})
      : window(std::move(w)), assets(std::move(a)) {}
  void build(App& app) override;

  WindowSettings window;
  AssetSettings assets;
};

}  // namespace eng
