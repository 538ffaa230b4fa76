// The platform window with its current OpenGL 3.3 core context, as the renderer uses it.
#pragma once

#include <glm/vec2.hpp>
#include <optional>
#include <string>

struct SDL_Window;

namespace eng {

struct WindowSettings;

struct GlVersion {
  int major = 0;
  int minor = 0;
  bool core = false;
};

class GlContext {
 public:
  GlContext(SDL_Window* window, void* context, int msaa_samples, bool srgb_capable);
  ~GlContext();
  GlContext(GlContext&& other) noexcept;
  GlContext& operator=(GlContext&& other) noexcept;
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  SDL_Window* sdl_window() const { return window_; }
  void* sdl_context() const { return context_; }  // SDL_GLContext
  void make_current() const;
  void swap() const;
  // Framebuffer size in pixels.
  glm::ivec2 drawable_size() const;
  // The window's size in the platform's window units (mouse coordinates use these).
  glm::ivec2 window_size() const;
  int msaa_samples() const { return msaa_samples_; }
  bool srgb_capable() const { return srgb_capable_; }
  // As reported by the context itself.
  GlVersion version() const;
  // The GL_RENDERER string (empty when it cannot be read).
  std::string renderer() const;

 private:
  void destroy();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int msaa_samples_ = 0;
  bool srgb_capable_ = false;
};

// Opens the window and its context; MSAA, then sRGB, are dropped when the platform refuses
// them. On failure the error names the platform's reason.
struct GlWindowResult {
  std::optional<GlContext> context;
  std::string error;
};
GlWindowResult create_gl_window(const WindowSettings& settings);

}  // namespace eng
