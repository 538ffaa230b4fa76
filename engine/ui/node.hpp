// Components and resources of UI nodes other than the layout style and text:
// computed geometry, colours, gradients, z-order, visibility, rotation,
// images, and the global UI scale.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <vector>

#include "eng/transform/visibility.hpp"
#include "eng/ui/color.hpp"
#include "eng/ui/style.hpp"

namespace eng {

// Axis-aligned rectangle in physical pixels, min inclusive, max exclusive.
struct PixelRect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};

  static PixelRect unbounded() {
    const float inf = std::numeric_limits<float>::infinity();
    return PixelRect{{-inf, -inf}, {inf, inf}};
  }
  bool contains(glm::vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y;
  }
  bool is_empty() const { return !(max.x > min.x && max.y > min.y); }
  PixelRect intersect(const PixelRect& o) const {
    return PixelRect{glm::max(min, o.min), glm::min(max, o.max)};
  }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Written by the layout pass; everything in physical pixels of the window.
struct ComputedNode {
  glm::vec2 position{0.0f};  // top-left of the border box
  glm::vec2 size{0.0f};
  glm::vec4 border{0.0f};                   // left, right, top, bottom widths
  glm::vec4 padding{0.0f};                  // left, right, top, bottom
  PixelRect clip = PixelRect::unbounded();  // from clipping ancestors
  std::uint32_t stack_index = 0;            // paint order: higher draws later
  bool visible = true;                      // own and inherited visibility
  float px_scale = 1.0f;                    // physical pixels per logical px

  glm::vec2 center() const { return position + size * 0.5f; }
  PixelRect rect() const { return PixelRect{position, position + size}; }
  // Inside border and padding.
  PixelRect content_rect() const {
    return PixelRect{position + glm::vec2(border.x + padding.x, border.z + padding.z),
                     position + size - glm::vec2(border.y + padding.y, border.w + padding.w)};
  }
  friend bool operator==(const ComputedNode&, const ComputedNode&) = default;
};

struct BackgroundColor {
  Color color = TRANSPARENT;
  friend bool operator==(const BackgroundColor&, const BackgroundColor&) = default;
};

// Per side; the screens set all four to one value.
struct BorderColor {
  Color left = TRANSPARENT;
  Color right = TRANSPARENT;
  Color top = TRANSPARENT;
  Color bottom = TRANSPARENT;

  static BorderColor all(Color c) { return BorderColor{c, c, c, c}; }
  friend bool operator==(const BorderColor&, const BorderColor&) = default;
};

// Corner radii in px or % of the shorter side; applies to background and border.
struct BorderRadius {
  Val top_left = px(0.0f);
  Val top_right = px(0.0f);
  Val bottom_right = px(0.0f);
  Val bottom_left = px(0.0f);

  static BorderRadius all(Val v) { return BorderRadius{v, v, v, v}; }
  friend bool operator==(const BorderRadius&, const BorderRadius&) = default;
};

struct ColorStop {
  Color color;
  float position_percent = 0.0f;  // of the gradient radius
  float hint = 0.5f;              // midpoint towards the next stop; 0.5 is linear
};

// Centred, farthest-corner radial gradient.
struct RadialGradient {
  std::vector<ColorStop> stops;
};

// Drawn over the background colour, in order; may be empty.
struct BackgroundGradient {
  std::vector<RadialGradient> gradients;
};

// Order among siblings; ties keep spawn order.
struct ZIndex {
  std::int32_t value = 0;
};

// Visibility (eng/transform/visibility.hpp) on a node: Hidden hides it and its Inherited
// subtree from drawing and picking but keeps its layout space; Visible shows it anyway.

// Render-only rotation about the node centre, inherited by children.
struct UiTransform {
  float rotation = 0.0f;  // radians, clockwise on screen
};

// CPU RGBA8 sRGB pixels; bump revision after changing them so the renderer
// uploads the whole image again.
struct UiImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint64_t revision = 0;
};

// Shows the image stretched over the content box, untinted.
struct ImageNode {
  std::shared_ptr<UiImage> image;
};

// Global UI scale: physical px = logical px x window scale factor x value.
struct UiScale {
  float value = 1.0f;
};

// The surface the UI lays out on; kept in step with the primary window.
struct UiSurface {
  glm::vec2 physical_size{1280.0f, 720.0f};
  float scale_factor = 1.0f;
  bool cursor_grabbed = false;  // pointers do not interact while grabbed
};

}  // namespace eng
