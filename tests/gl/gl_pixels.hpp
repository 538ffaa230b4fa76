// Shared by the GL tests: reading the window's pixels back, by window
// position or by the world point a camera sees there, and a screenshot's pixels.
#pragma once

#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <optional>

#include "eng/asset/image.hpp"
#include "eng/ecs/world.hpp"
#include "eng/render/camera.hpp"
#include "eng/transform/transform.hpp"

namespace gltest {

using Rgb = glm::ivec3;

// The back buffer's pixel at (x, y), top-left origin, as 0-255 sRGB.
inline Rgb window_pixel(int x, int y, int window_height) {
  unsigned char p[4] = {};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, window_height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

// A decoded RGBA8 screenshot's pixel at (x, y), top-left origin.
inline Rgb image_pixel(const eng::Image& image, int x, int y) {
  const std::size_t i = (std::size_t(y) * image.width + std::size_t(x)) * 4;
  return {image.data[i], image.data[i + 1], image.data[i + 2]};
}

// The pixel `point` lands on through `camera`; none when it is out of view.
inline std::optional<Rgb> pixel_of(const eng::World& world, eng::Entity camera, glm::uvec2 window,
                                   glm::vec3 point) {
  const auto at =
      eng::world_to_viewport(*world.get<eng::Projection>(camera),
                             *world.get<eng::GlobalTransform>(camera), glm::vec2(window), point);
  if (!at) return std::nullopt;
  return window_pixel(int(at->x), int(at->y), int(window.y));
}

}  // namespace gltest
