// Whether entities are drawn: each says Inherited, Hidden or Visible, and the
// hierarchy turns that into one computed flag per entity after PostUpdate's
// propagation, so systems read last frame's value.
#pragma once

#include <cstdint>

#include "eng/app/schedule.hpp"
#include "eng/ecs/world.hpp"

namespace eng {

// Inherited follows the parent (visible at a root); Hidden hides the entity and,
// through Inherited, its subtree; Visible shows it whatever its ancestors say.
enum class Visibility : std::uint8_t { Inherited, Hidden, Visible };

// Computed: false when the entity is hidden by its own or an ancestor's Visibility.
struct InheritedVisibility {
  bool visible = true;
};

inline constexpr SystemSet VISIBILITY_PROPAGATE{"visibility_propagate"};

// Adds InheritedVisibility to every entity with a Transform that lacks one, then
// recomputes it down every hierarchy.
void propagate_visibility(World& world);

}  // namespace eng
