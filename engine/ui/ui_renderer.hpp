// Draws the laid-out UI with OpenGL 3.3 core over whatever the frame already
// holds: rounded boxes with per-side borders, radial gradients, images and
// text, in paint order, with clip rectangles and rotation about node centres.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "eng/app/app.hpp"
#include "eng/ecs/world.hpp"

namespace eng {

struct UiImage;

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

 private:
  UiRenderer() = default;
  struct ImageTexture {
    std::uint32_t texture = 0;
    std::uint64_t revision = 0;
    glm::uvec2 size{0};
  };
  std::uint32_t texture_for(const UiImage& image);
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

// Exclusive system for Last: draws the UI after the 3-D frame.
void draw_ui(World& world);

// Adds draw_ui; needs a current GL context when Last runs.
class UiRenderPlugin final : public Plugin {
 public:
  void build(App& app) override;
};

}  // namespace eng
