// The window resource, the window plugin and the platform frame loop.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "eng/core/log.hpp"
#include "eng/ecs/messages.hpp"
#include "eng/input/input_event.hpp"
#include "eng/input/sdl_input.hpp"
#include "eng/window/gl_context.hpp"
#include "eng/window/window.hpp"

namespace eng {

// Opens the platform window with its GL context and drives the app frame by frame until it reports
// an exit code. WindowPlugin::build fits the requested size to the display, creates the window,
// stores GlContext and Window as resources and installs run_window_loop as the runner. Each turn
// of that loop turns SDL events into Window fields, messages and pending input, updates the app,
// applies changed title and cursor requests, then swaps. Window stores physical pixels, and
// logical sizes are derived from them through the scale factor. Both resources must exist before
// the loop starts and stay until it ends.
glm::uvec2 clamped_window_size(std::uint32_t width, std::uint32_t height) {
  return {std::clamp(width, 1u, MAX_WINDOW_EXTENT), std::clamp(height, 1u, MAX_WINDOW_EXTENT)};
}

// Asked for 3840x2160 on a usable 1920x1040, height is over by more (2.08 against 2.0), so height
// becomes 1040 and width 3840 * 1040 / 2160 = 1848.
glm::uvec2 fit_window_to_display(std::uint32_t width, std::uint32_t height, glm::uvec2 usable) {
  const glm::uvec2 asked{width, height};
  if (usable.x == 0 || usable.y == 0 || (width <= usable.x && height <= usable.y)) return asked;
  // The side over by the larger factor takes the area's extent; the other keeps the shape,
  // in whole pixels rounded down but never down to none.
  const std::uint64_t w = width, h = height;
  // Compares w / usable.x with h / usable.y by cross-multiplying, which avoids rounding. The
  // operands are 64-bit because a product of two 32-bit sides can overflow 32 bits. The side
  // chosen here is above zero, so it can serve as the divisor below.
  const bool wide = w * usable.y >= h * usable.x;
  const auto shaped = [](std::uint64_t side, std::uint64_t limit, std::uint64_t over,
                         std::uint64_t extent) {
    // A side asked as 0 stays 0 here; clamped_window_size is what turns it into 1. The clamp below
    // is for thin shapes: 10000x1 on 1000x1000 would otherwise round its height down to 0.
    if (side == 0) return 0u;
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(side * extent / over, 1, limit));
  };
  const glm::uvec2 fitted = wide ? glm::uvec2(usable.x, shaped(h, usable.y, w, usable.x))
                                 : glm::uvec2(shaped(w, usable.x, h, usable.y), usable.y);
  log::logger("eng::window")
      ->warn("window {}x{} does not fit the display's usable area of {}x{}: opening it at {}x{}",
             width, height, usable.x, usable.y, fitted.x, fitted.y);
  return fitted;
}

// The result is above zero whatever the fields hold, which size() relies on when it divides. An
// override of 0, a negative number, NaN or infinity is passed over.
float Window::scale_factor() const {
  if (scale_factor_override && std::isfinite(*scale_factor_override) &&
      *scale_factor_override > 0.0f) {
    return *scale_factor_override;
  }
  return backend_scale_factor > 0.0f ? backend_scale_factor : 1.0f;
}

glm::vec2 Window::size() const {
  return glm::vec2(static_cast<float>(physical_width), static_cast<float>(physical_height)) /
         scale_factor();
}

// The requested size is stored as physical pixels, as if one unit were one pixel. That stands for
// a headless app; build replaces it with the measured size through refresh_sizes.
Window window_from_settings(const WindowSettings& settings) {
  Window window;
  window.title = settings.title;
  const glm::uvec2 size = clamped_window_size(settings.width, settings.height);
  window.physical_width = size.x;
  window.physical_height = size.y;
  window.scale_factor_override = settings.scale_factor_override;
  window.focused = settings.focused;
  return window;
}

void add_window_messages(App& app) {
  app.add_message<WindowResized>().add_message<WindowFocused>().add_message<WindowCloseRequested>();
}

namespace {

// What has been applied to the platform window, so requests are sent only on change.
struct AppliedWindow {
  std::string title;
  CursorGrabMode grab = CursorGrabMode::None;
  bool cursor_visible = true;
};

template <class M>
void write_message(World& world, M message) {
  // Without a registered Messages<M> resource the message is dropped silently, so window code can
  // run before or without add_window_messages.
  if (auto* messages = world.resource_mut_quiet<Messages<M>>()) messages->write(std::move(message));
}

void refresh_sizes(Window& window, const GlContext& context) {
  const glm::ivec2 drawable = context.drawable_size();
  const glm::ivec2 units = context.window_size();
  // Negative sizes are raised to 0 before the cast, since -1 would turn into 4294967295. A zero
  // side then makes skips_drawing() true.
  window.physical_width = static_cast<std::uint32_t>(std::max(drawable.x, 0));
  window.physical_height = static_cast<std::uint32_t>(std::max(drawable.y, 0));
  // Taken from the widths alone: 2560 drawable pixels over 1280 window units give 2.0. With either
  // width at zero the scale is 1, which avoids both a division by zero and a zero scale.
  window.backend_scale_factor = units.x > 0 && drawable.x > 0
                                    ? static_cast<float>(drawable.x) / static_cast<float>(units.x)
                                    : 1.0f;
}

// Both messages go out together, so the close request announces an exit rather than asking for
// one. The app still gets its update for this turn before the loop looks at the exit code.
void request_close(World& world) {
  write_message(world, WindowCloseRequested{});
  write_message(world, AppExit{0});
}

void handle_window_event(World& world, const SDL_WindowEvent& e, std::vector<InputEvent>& input) {
  Window& window = *world.resource_mut_quiet<Window>();
  const GlContext& context = *world.resource<GlContext>();
  // The returned reference is dropped on purpose: the call is there to mark Window as changed,
  // which the quiet access above leaves out. Call it after the fields are written.
  auto changed = [&world] { world.resource_mut<Window>(); };
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    // Moving to another display can change the pixel density, so it is handled like a resize.
    // Sizes are refreshed first because the message carries the new logical size.
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      refresh_sizes(window, context);
      changed();
      write_message(world, WindowResized{window.width(), window.height()});
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      window.minimised = true;
      changed();
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      window.minimised = false;
      // The drawable area may have been empty while minimised, so it is measured again before
      // drawing resumes. No WindowResized is written from this case.
      refresh_sizes(window, context);
      changed();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      window.focused = e.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      changed();
      write_message(world, WindowFocused{window.focused});
      break;
    case SDL_WINDOWEVENT_LEAVE:
      input.emplace_back(CursorMoved{std::nullopt});
      break;
    case SDL_WINDOWEVENT_CLOSE:
      request_close(world);
      break;
    default:
      break;
  }
}

InputTarget input_target(const Window& window, const GlContext& context) {
  InputTarget target;
  target.logical_size = window.size();
  const glm::ivec2 units = context.window_size();
  // Converts SDL's window units to logical pixels. With 1280 units, 2560 physical pixels and an
  // override of 1, the logical width is 2560 and the factor 2. With no units the target keeps its
  // default factor.
  if (units.x > 0) target.window_to_logical = target.logical_size.x / static_cast<float>(units.x);
  return target;
}

void pump_events(World& world, GamepadDevices& devices) {
  std::vector<InputEvent> scratch;
  PendingInput* pending = world.resource_mut_quiet<PendingInput>();
  // The SDL queue has to be drained even when no PendingInput exists, since window and quit events
  // come through it too; input then goes to the scratch list and is discarded on return.
  std::vector<InputEvent>& input = pending != nullptr ? pending->events : scratch;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) {
      request_close(world);
    } else if (event.type == SDL_WINDOWEVENT) {
      handle_window_event(world, event.window, input);
    } else {
      // Rebuilt for every event because a resize handled earlier in the same drain changes the
      // conversion for the input that follows it.
      const InputTarget target =
          input_target(*world.resource<Window>(), *world.resource<GlContext>());
      pump_input_event(event, target, devices, input);
    }
  }
}

void apply_window_requests(const Window& window, const GlContext& context, AppliedWindow& applied) {
  if (window.title != applied.title) {
    SDL_SetWindowTitle(context.sdl_window(), window.title.c_str());
    applied.title = window.title;
  }
  if (window.cursor_grab_mode != applied.grab) {
    const bool locked = window.cursor_grab_mode == CursorGrabMode::Locked;
    const bool confined = window.cursor_grab_mode == CursorGrabMode::Confined;
    // Locked needs relative mode plus the grab, Confined the grab alone, None neither. If relative
    // mode is refused, the mode is still recorded as applied below, so the warning appears once
    // per change and not once per frame.
    if (SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) != 0) {
      log::logger("eng::window")->warn("cursor lock unavailable: {}", SDL_GetError());
    }
    SDL_SetWindowGrab(context.sdl_window(), locked || confined ? SDL_TRUE : SDL_FALSE);
    applied.grab = window.cursor_grab_mode;
  }
  if (window.cursor_visible != applied.cursor_visible) {
    SDL_ShowCursor(window.cursor_visible ? SDL_ENABLE : SDL_DISABLE);
    applied.cursor_visible = window.cursor_visible;
  }
}

int run_window_loop(App& app) {
  GamepadDevices devices;
  AppliedWindow applied;
  applied.title = app.world().resource<Window>()->title;
  for (;;) {
    pump_events(app.world(), devices);
    app.update();
    // Fetched again after the update, because systems run there may have replaced or removed the
    // resources.
    const Window* window = app.world().resource<Window>();
    const GlContext* context = app.world().resource<GlContext>();
    CHECK(window != nullptr && context != nullptr,
          "the window resources were removed while running");
    apply_window_requests(*window, *context, applied);
    // Checked before the swap, so the frame built during the exiting update is not presented.
    if (const auto code = app.exit_code()) return *code;
    // Without a swap nothing paces the loop, hence the wait of at most 16 ms. Passing null leaves
    // the event in the queue for the next pump_events.
    if (window->skips_drawing()) {
      SDL_WaitEventTimeout(nullptr,
                           16);  // nothing to show: wait for the restore instead of spinning
    } else {
      context->swap();
    }
  }
}

// The usable area of the first display, where a centred window opens; zero when unknown.
glm::uvec2 usable_display_area() {
  SDL_Rect area{};
  // A zero area makes fit_window_to_display return the size as asked, so a failed query never
  // shrinks the window.
  if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) return glm::uvec2(0);
  return {static_cast<std::uint32_t>(area.w), static_cast<std::uint32_t>(area.h)};
}

// The window as asked for, or first a hidden one without MSAA that the renderer's name may keep.
GlWindowResult open_window(const WindowSettings& settings) {
  if (!settings.wants_msaa || settings.msaa_samples <= 1) return create_gl_window(settings);
  WindowSettings single = settings;
  single.msaa_samples = 0;
  single.visible = false;
  GlWindowResult first = create_gl_window(single);
  // If even the plain window fails, the full request is tried once, and its result, error
  // included, is what the caller gets.
  if (!first.context) return create_gl_window(settings);
  if (settings.wants_msaa(first.context->renderer())) {
    // Opened before the first one closes, so the video subsystem stays up.
    GlWindowResult multisampled = create_gl_window(settings);
    // When the multisampled window cannot be made, the first one is still open and is used instead
    // of failing.
    if (multisampled.context) return multisampled;
  }
  // The first window was created hidden, so the visibility and focus that were asked for have to
  // be applied by hand.
  if (settings.visible) {
    SDL_ShowWindow(first.context->sdl_window());
    if (settings.focused) SDL_RaiseWindow(first.context->sdl_window());
  }
  return first;
}

}  // namespace

std::optional<std::string> open_hidden_gl_window(World& world, std::uint32_t width,
                                                 std::uint32_t height) {
  WindowSettings settings;
  settings.width = width;
  settings.height = height;
  settings.visible = false;
  settings.msaa_samples = 0;
  GlWindowResult result = create_gl_window(settings);
  if (!result.context) return result.error;
  world.insert_resource(std::move(*result.context));
  // Holds the requested size, not a measured one, since refresh_sizes is not called here. Messages
  // and the runner are left to the caller as well.
  world.insert_resource(window_from_settings(settings));
  return std::nullopt;
}

void WindowPlugin::build(App& app) {
  // A window larger than the desktop cannot be seen whole, and at many times its size a
  // software renderer takes seconds to draw one frame. Video stays up until the window holds
  // its own reference, so the display is opened once.
  const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // A copy, so the plugin's own settings keep the size that was asked for.
  WindowSettings fitted = settings;
  const glm::uvec2 size = fit_window_to_display(settings.width, settings.height,
                                                video ? usable_display_area() : glm::uvec2(0));
  fitted.width = size.x;
  fitted.height = size.y;
  GlWindowResult result = open_window(fitted);
  if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (!result.context) {
    const std::string message = "failed to open the window: " + result.error;
    CHECK(false, message.c_str());
  }
  GlContext& context = app.world().insert_resource(std::move(*result.context));
  // Acts on the current GL context, so it has to follow window creation. A driver that refuses is
  // only logged, and the loop runs with whatever interval is in force.
  if (SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0) != 0) {
    log::logger("eng::window")->debug("swap interval unsupported: {}", SDL_GetError());
  }
  Window window = window_from_settings(fitted);
  // Replaces the requested size with the real drawable one before the Window is logged and
  // inserted: 1280 asked on a display of density 2 becomes 2560 physical pixels.
  refresh_sizes(window, context);
  const GlVersion version = context.version();
  log::logger("eng::window")
      ->info("window {}x{} px, OpenGL {}.{}{}, MSAA {}x", window.physical_width,
             window.physical_height, version.major, version.minor, version.core ? " core" : "",
             context.msaa_samples());
  app.insert_resource(std::move(window));
  add_window_messages(app);
  app.set_runner(run_window_loop);
}

}  // namespace eng
