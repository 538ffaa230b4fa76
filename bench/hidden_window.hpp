// A hidden GL window for benchmarks that draw, handed to the app's world as
// its context and window (no MSAA, so the figures measure our passes).
#pragma once

#include <string>
#include <utility>

#include "eng/ecs/world.hpp"
#include "eng/window/gl_context.hpp"
#include "eng/window/window.hpp"

namespace bench {

// False, with the reason in `error`, where no GL context can be made.
inline bool open_hidden_window(eng::World& world, int width, int height, std::string& error) {
  eng::WindowSettings settings;
  settings.width = width;
  settings.height = height;
  settings.visible = false;
  settings.msaa_samples = 0;
  eng::GlWindowResult window = eng::create_gl_window(settings);
  if (!window.context) {
    error = window.error;
    return false;
  }
  world.insert_resource(std::move(*window.context));
  world.insert_resource(eng::window_from_settings(settings));
  return true;
}

}  // namespace bench
