// Draws the laid-out UI with OpenGL 3.3 core over whatever the frame already
// holds: rounded boxes with per-side borders, radial gradients, images and
// text, in paint order, with clip rectangles and rotation about node centres.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/ecs/world.hpp"

namespace eng {

struct UiImage;
struct ComputedNode;

class UiRenderer {
 public:
  // Compiles the programs in the current context; the error carries the
  // compiler's log.
  static std::optional<UiRenderer> create(std::string* error);
  UiRenderer(UiRenderer&&) noexcept;
  UiRenderer& operator=(UiRenderer&&) noexcept;
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;
  // Leaves GL objects alone: the context may already be gone. Call release()
  // while it is current to free them earlier.
  ~UiRenderer() = default;
  void release();

  // Draws every visible node into the bound framebuffer of the given size.
  void draw(World& world, glm::ivec2 framebuffer_size);

  struct BoxUniforms;

 private:
  UiRenderer() = default;
  struct ImageTexture {
    std::uint32_t texture = 0;
    std::uint64_t revision = 0;
    glm::uvec2 size{0};
  };
  std::uint32_t texture_for(const UiImage& image);
  void draw_box_layers(World& world, Entity e, const ComputedNode& cn, const BoxUniforms& bu);
  void draw_text(World& world, Entity e, const ComputedNode& cn, const glm::mat3& m,
                 glm::vec2 viewport);
  void upload_atlas(World& world);

  std::uint32_t box_program_ = 0;
  std::uint32_t glyph_program_ = 0;
  std::uint32_t quad_vao_ = 0, quad_vbo_ = 0;
  std::uint32_t glyph_vao_ = 0, glyph_vbo_ = 0;
  std::uint32_t atlas_texture_ = 0;
  std::uint64_t atlas_revision_ = 0;
  std::unordered_map<const UiImage*, ImageTexture> images_;
  std::vector<float> glyph_vertices_;
};

// Holds the renderer once a GL context exists.
struct UiRenderState {
  std::optional<UiRenderer> renderer;
  bool failed = false;
};

// Place of the UI among the render core's overlay passes: after the
// resolved 3-D scene, before screenshots are taken.
inline constexpr float UI_RENDER_ORDER = 100.0f;

// Draws the UI into the bound framebuffer, creating the renderer on first use.
void draw_ui_overlay(World& world, glm::uvec2 framebuffer_size);

// Exclusive system for Last, used when no render core is present: draws the
// UI over whatever the frame holds, sized by UiSurface.
void draw_ui(World& world);

// With the render core (RenderPlugin added first) the UI becomes one of its
// overlay passes; otherwise draw_ui runs in Last. Needs a GL context.
class UiRenderPlugin final : public Plugin {
 public:
  void build(App& app) override;
};

}  // namespace eng
