// Opening the SDL window with its OpenGL context.
#include "eng/window/gl_context.hpp"

#include <SDL.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "eng/window/window.hpp"

namespace eng {

namespace {

#if defined(_WIN32)
// Opens an SDL window with an OpenGL 3.3 core context and wraps both in GlContext, which owns
// them. create_gl_window tries attribute sets from most to least demanding and returns the first
// that yields both a window and a context, or the last SDL error. A GlContext also holds one
// initialisation of SDL's video subsystem, given back when it is destroyed. The version and
// renderer queries fetch their GL functions through SDL, so they need no GL loader.
#define ENG_GL_APIENTRY __stdcall
#else
#define ENG_GL_APIENTRY
#endif
using GlGetIntegerv = void(ENG_GL_APIENTRY*)(unsigned int, int*);
using GlGetString = const unsigned char*(ENG_GL_APIENTRY*)(unsigned int);
// Values of the GL enums of the same names, spelled out because no GL header is included here.
constexpr unsigned int GL_RENDERER_ENUM = 0x1F01;
constexpr unsigned int GL_MAJOR_VERSION_ENUM = 0x821B;
constexpr unsigned int GL_MINOR_VERSION_ENUM = 0x821C;
constexpr unsigned int GL_CONTEXT_PROFILE_MASK_ENUM = 0x9126;
constexpr int GL_CONTEXT_CORE_PROFILE_BIT_VALUE = 0x1;

// One set of optional features to ask for; msaa 0 means no multisampling.
struct Attempt {
  int msaa = 0;
  bool srgb = false;
};

// Must run before the window is created, since SDL chooses the pixel format then. The reset clears
// whatever an earlier attempt or other code had set.
void set_gl_attributes(const Attempt& attempt) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, attempt.srgb ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attempt.msaa > 1 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attempt.msaa > 1 ? attempt.msaa : 0);
}

// What we ask for first, then without MSAA, then without sRGB.
std::vector<Attempt> attempts(const WindowSettings& settings) {
  std::vector<Attempt> out;
  // Counts of 0 and 1 both mean off, and larger ones are capped at 16. A request for 64 gives
  // three attempts, with 16 samples, without MSAA, then without sRGB; a request for 1 gives only
  // the last two.
  const int msaa =
      settings.msaa_samples > 1 ? static_cast<int>(std::min(settings.msaa_samples, 16u)) : 0;
  if (msaa > 1) out.push_back({msaa, true});
  out.push_back({0, true});
  out.push_back({0, false});
  return out;
}

Uint32 window_flags(const WindowSettings& settings) {
  // With high DPI allowed, the drawable may have more pixels than the window has units, so
  // drawable_size() and window_size() can differ.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (!settings.decorated) flags |= SDL_WINDOW_BORDERLESS;
  flags |= settings.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (settings.focused && settings.visible) flags |= SDL_WINDOW_INPUT_FOCUS;
  return flags;
}

}  // namespace

// Takes over the window, the context and one video initialisation already made by the caller.
GlContext::GlContext(SDL_Window* window, void* context, int msaa_samples, bool srgb_capable)
    : window_(window),
      context_(context),
      msaa_samples_(msaa_samples),
      srgb_capable_(srgb_capable) {}

GlContext::~GlContext() { destroy(); }

// The source is left with null handles, so its destructor does nothing and the video subsystem is
// released only once.
GlContext::GlContext(GlContext&& other) noexcept
    : window_(std::exchange(other.window_, nullptr)),
      context_(std::exchange(other.context_, nullptr)),
      msaa_samples_(other.msaa_samples_),
      srgb_capable_(other.srgb_capable_) {}

GlContext& GlContext::operator=(GlContext&& other) noexcept {
  if (this != &other) {
    // Frees the handles held so far before they are overwritten; the self-assignment test keeps
    // this from destroying the ones being moved.
    destroy();
    window_ = std::exchange(other.window_, nullptr);
    context_ = std::exchange(other.context_, nullptr);
    msaa_samples_ = other.msaa_samples_;
    srgb_capable_ = other.srgb_capable_;
  }
  return *this;
}

// The context goes before the window it was created for. Clearing both pointers makes a repeated
// call harmless.
void GlContext::destroy() {
  if (context_ != nullptr) SDL_GL_DeleteContext(context_);
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // balances create_gl_window's init
  }
  context_ = nullptr;
  window_ = nullptr;
}

void GlContext::make_current() const { SDL_GL_MakeCurrent(window_, context_); }

void GlContext::swap() const { SDL_GL_SwapWindow(window_); }

glm::ivec2 GlContext::drawable_size() const {
  glm::ivec2 size{0};
  SDL_GL_GetDrawableSize(window_, &size.x, &size.y);
  return size;
}

glm::ivec2 GlContext::window_size() const {
  glm::ivec2 size{0};
  SDL_GetWindowSize(window_, &size.x, &size.y);
  return size;
}

// Leaves this context current as a side effect. If the function cannot be loaded, the result is
// version 0.0 and not core.
GlVersion GlContext::version() const {
  make_current();
  auto get = reinterpret_cast<GlGetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
  if (get == nullptr) return {};
  GlVersion v;
  int profile = 0;
  get(GL_MAJOR_VERSION_ENUM, &v.major);
  get(GL_MINOR_VERSION_ENUM, &v.minor);
  get(GL_CONTEXT_PROFILE_MASK_ENUM, &profile);
  v.core = (profile & GL_CONTEXT_CORE_PROFILE_BIT_VALUE) != 0;
  return v;
}

std::string GlContext::renderer() const {
  make_current();
  auto get = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
  // glGetString may return null, which std::string must not be built from.
  const unsigned char* name = get != nullptr ? get(GL_RENDERER_ENUM) : nullptr;
  return name != nullptr ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

GlWindowResult create_gl_window(const WindowSettings& settings) {
  GlWindowResult result;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    result.error = std::string("video init failed: ") + SDL_GetError();
    return result;
  }
  const glm::uvec2 size = clamped_window_size(settings.width, settings.height);
  for (const Attempt& attempt : attempts(settings)) {
    set_gl_attributes(attempt);
    SDL_Window* window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, static_cast<int>(size.x),
                                          static_cast<int>(size.y), window_flags(settings));
    if (window == nullptr) {
      // Each failure replaces the previous message, so the caller sees the last attempt's reason;
      // a success clears it.
      result.error = std::string("window creation failed: ") + SDL_GetError();
      continue;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
      result.error = std::string("OpenGL 3.3 core context creation failed: ") + SDL_GetError();
      // The pixel format is fixed with the window, so the next attempt needs a new one.
      SDL_DestroyWindow(window);
      continue;
    }
    int samples = 0;
    // Asks for the sample count actually granted, which can differ from the request.
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    result.context.emplace(window, context, samples, attempt.srgb);
    result.error.clear();
    return result;
  }
  // No GlContext exists to give back the initialisation made above, so it is balanced here.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return result;
}

}  // namespace eng
