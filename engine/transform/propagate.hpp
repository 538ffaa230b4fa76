// Turns local transforms into global ones down the hierarchy, in PostUpdate.
// Systems that move things for this frame's drawing order themselves before
// the TRANSFORM_PROPAGATE set.
#pragma once

#include "eng/app/app.hpp"
#include "eng/app/schedule.hpp"
#include "eng/ecs/world.hpp"

namespace eng {

inline constexpr SystemSet TRANSFORM_PROPAGATE{"transform_propagate"};

// Adds a GlobalTransform to every entity that has a Transform but none, then
// recomputes the global transform of every entity whose own transform, parent
// link or ancestor changed since the last run.
void propagate_transforms(World& world);

// Transform propagation, then visibility propagation (eng/transform/visibility.hpp).
class TransformPlugin final : public Plugin {
 public:
  void build(App& app) override;
};

}  // namespace eng
