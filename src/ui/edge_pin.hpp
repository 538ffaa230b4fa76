// Screen markers over world points (team pings, the deathcam's killer) that stay on screen: a
// point the camera cannot show is pinned to the border of an inner rectangle in its direction,
// never hidden and never drawn mirrored, and kept clear of the HUD's panels on the way.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <vector>

#include "eng/ecs/query.hpp"
#include "eng/render/camera.hpp"
#include "eng/transform/transform.hpp"
#include "eng/ui/node.hpp"
#include "eng/window/window.hpp"

namespace quillmere::ui {

// A HUD panel that markers pinned to the screen's edge keep clear of.
struct MarkerKeepOut {};

// A rectangle in layout units.
struct ScreenRect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
};

// Layout units of a screen without a window.
inline constexpr glm::vec2 HEADLESS_SCREEN{1280.0f, 720.0f};

// The screen in layout units: the window's logical size over the UI scale.
glm::vec2 layout_screen_size(const eng::Window* window, float ui_scale);

// `projected` is the point's viewport position in layout units (none when the projection failed)
// and `camera_space` the point in the camera's frame (forward is -z). The projected point stands
// when it is in front and within `margin` of every side; otherwise the marker goes from the
// centre along the camera-space direction (x, -y) to the first side of the inner rectangle.
glm::vec2 pinned_marker_point(std::optional<glm::vec2> projected, glm::vec3 camera_space,
                              glm::vec2 screen, glm::vec2 margin);

// A pinned marker whose `box` (its extent around its point) overlaps a panel slides from the
// border toward the screen's centre, keeping its direction, to the first spot a little clear of
// every panel. A panel the box would overlap even at the centre is no hindrance: no slide clears
// it.
glm::vec2 clear_of_panels(glm::vec2 at, glm::vec2 screen, ScreenRect box,
                          std::span<const ScreenRect> panels);

// The keep-out panels shown in the last layout, in layout units; empty ones are left out.
using KeepOutPanels = eng::Query<const eng::ComputedNode&, eng::With<MarkerKeepOut>>;
std::vector<ScreenRect> keep_out_rects(const KeepOutPanels& panels);

// The marker point of a world point seen through a camera, in layout units; pinned to the edge,
// the marker's `box` keeps clear of `panels`.
glm::vec2 marker_point(const eng::Projection& projection, const eng::GlobalTransform& camera,
                       const eng::Window* window, float ui_scale, glm::vec3 point, glm::vec2 margin,
                       ScreenRect box, std::span<const ScreenRect> panels);

}  // namespace quillmere::ui
