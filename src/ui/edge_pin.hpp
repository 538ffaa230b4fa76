// Screen markers over world points (team pings, the deathcam's killer) that stay on screen: a
// point the camera cannot show is pinned to the border of an inner rectangle in its direction,
// never hidden and never drawn mirrored.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

#include "eng/render/camera.hpp"
#include "eng/transform/transform.hpp"
#include "eng/window/window.hpp"

namespace quillmere::ui {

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

// The marker point of a world point seen through a camera, in layout units.
glm::vec2 marker_point(const eng::Projection& projection, const eng::GlobalTransform& camera,
                       const eng::Window* window, float ui_scale, glm::vec3 point,
                       glm::vec2 margin);

}  // namespace quillmere::ui
