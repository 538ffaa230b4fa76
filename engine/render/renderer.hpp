// The renderer: GPU copies of assets, the HDR scene pass of the active 3-D
// camera, the tonemapping resolve to the window, overlay passes and
// screenshots. One resource, driven once per frame by render_frame in Last.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eng/app/schedule.hpp"
#include "eng/asset/handle.hpp"
#include "eng/ecs/world.hpp"

namespace eng {

// What the renderer draws into: the window's default framebuffer in pixels.
// The window fills it each frame; nothing is drawn while skip_drawing is set
// (no window, or a minimised one).
struct RenderSurface {
  glm::uvec2 size{0};
  bool skip_drawing = true;
};

// Passes drawn into the window after the 3-D scene is resolved, lowest z
// first (the UI draws from here). The scene itself sits at RENDER_ORDER_SCENE.
inline constexpr float RENDER_ORDER_SCENE = 0.0f;
struct OverlayPass {
  std::string name;
  float z = 0.0f;
  std::function<void(World&, glm::uvec2 framebuffer_size)> draw;
};
struct OverlayPasses {
  std::vector<OverlayPass> passes;
  // Keeps passes ordered by z; equal z keeps insertion order.
  void add(OverlayPass pass);
};

struct RenderStats {
  std::size_t drawn = 0;
  std::size_t culled = 0;
  std::size_t batches = 0;
  std::size_t point_lights = 0;
  std::size_t shadow_triangles = 0;  // drawn into shadow maps this frame
  // CPU time of the last frame: choosing the camera, lights and draws (cull,
  // sort, instance data), and the whole frame with its GL calls.
  double prepare_seconds = 0.0;
  double frame_seconds = 0.0;
};

inline constexpr SystemSet RENDER_FRAME{"render_frame"};

struct Image;
struct RenderState;  // GL objects and per-frame scratch, in renderer.cpp

class Renderer {
 public:
  Renderer();
  Renderer(Renderer&&) noexcept;
  Renderer& operator=(Renderer&&) noexcept;
  ~Renderer();

  // Reads the messages not seen yet: asset events mark GPU copies for
  // re-upload, screenshot requests wait for the next drawn frame.
  void collect_messages(World& world);
  // Forgets waiting screenshot requests, with a warning for each.
  void drop_screenshot_requests();
  // Draws one frame into the current GL context's default framebuffer.
  void draw_frame(World& world, glm::uvec2 size);
  // Builds every variant of the standard material and the other programs now;
  // one message per program that failed (empty when all compiled and linked).
  std::vector<std::string> compile_all_programs();
  const RenderStats& stats() const;
  // The image's texture is on the GPU (uploaded at least once, when a draw
  // first needed it); materials that sample it wait until then.
  bool image_on_gpu(Handle<Image> handle) const;

 private:
  std::unique_ptr<RenderState> state_;
};

// Last: draws the frame when the surface can be drawn, then clears gizmos.
void render_frame(World& world);

}  // namespace eng
