// The primary window: its settings, the Window resource game code reads and writes (sizes,
// scale factor, focus, cursor requests), its messages and the plugin that opens it.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "eng/app/app.hpp"

namespace eng {

enum class CursorGrabMode : std::uint8_t { None, Confined, Locked };

struct WindowSettings {
  std::string title = "App";
  std::uint32_t width = 1280;  // logical pixels; 0 is taken as 1
  std::uint32_t height = 720;
  std::string canvas;                          // page element on the web; no effect on desktop
  bool fit_canvas_to_parent = false;           // web only
  bool prefers_home_indicator_hidden = false;  // mobile only
  bool prefers_status_bar_hidden = false;      // mobile only
  bool resizable = true;
  bool decorated = true;
  bool visible = true;
  bool focused = true;
  bool vsync = true;
  std::uint32_t msaa_samples = 4;  // falls back to none where unsupported
  // Where set, a hidden window without MSAA opens first and this is asked with its GL
  // renderer's name: true opens the multisampled one asked for, false shows the first (a CPU
  // rasterizer pays for every sample, and opening a window there costs it far more).
  std::function<bool(std::string_view gl_renderer)> wants_msaa;
  std::optional<float> scale_factor_override;
};

// Requests above this are clamped: window systems and GL cap sizes far below 2^32.
inline constexpr std::uint32_t MAX_WINDOW_EXTENT = 16384;

// The requested size in pixels, each side clamped to 1..MAX_WINDOW_EXTENT.
glm::uvec2 clamped_window_size(std::uint32_t width, std::uint32_t height);

// The size a window of width x height opens at on a display whose usable area (the desktop
// without its task bars) is `usable`: as asked when it fits; else scaled down, shape kept, to
// fit, with one warning in the log. An area with a zero side is unknown and changes nothing.
glm::uvec2 fit_window_to_display(std::uint32_t width, std::uint32_t height, glm::uvec2 usable);

struct Window {
  std::string title;
  std::uint32_t physical_width = 1;
  std::uint32_t physical_height = 1;
  float backend_scale_factor = 1.0f;  // from the platform (drawable pixels per window unit)
  std::optional<float> scale_factor_override;
  bool focused = true;
  bool minimised = false;  // the renderer skips drawing while set
  // Requests, applied to the platform window when they change.
  CursorGrabMode cursor_grab_mode = CursorGrabMode::None;
  bool cursor_visible = true;

  // The override when it is a usable value (finite, above 0), else the platform's.
  float scale_factor() const;
  glm::uvec2 physical_size() const { return {physical_width, physical_height}; }
  // Physical size / scale factor.
  glm::vec2 size() const;
  float width() const { return size().x; }
  float height() const { return size().y; }
  // Nothing can be drawn: minimised or no drawable area.
  bool skips_drawing() const { return minimised || physical_width == 0 || physical_height == 0; }
};

// The Window a headless app or a freshly opened window starts with.
Window window_from_settings(const WindowSettings& settings);

// Opens a hidden window of width x height (no MSAA) without the window plugin's frame
// loop and hands its GlContext and Window to `world`, for code that draws and reads
// frames back itself (GL tests, benchmarks). The reason when no context can be made.
std::optional<std::string> open_hidden_gl_window(World& world, std::uint32_t width,
                                                 std::uint32_t height);

// Messages, sizes in logical pixels.
struct WindowResized {
  float width = 0.0f;
  float height = 0.0f;
};
struct WindowFocused {
  bool focused = false;
};
struct WindowCloseRequested {};

// Registers the window messages (shared by the windowed and headless sets).
void add_window_messages(App& app);

// Opens the SDL window with an OpenGL 3.3 core context (resource GlContext), inserts Window
// and sets the runner to the platform frame loop: events, app.update(), swap unless minimised.
// A failed window or context creation stops the program with the platform's reason.
class WindowPlugin final : public Plugin {
 public:
  WindowPlugin() = default;
  explicit WindowPlugin(WindowSettings s) : settings(std::move(s)) {}
  void build(App& app) override;

  WindowSettings settings;
};

}  // namespace eng
