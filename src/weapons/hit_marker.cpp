// The hit marker's per-frame step.
#include "weapons/hit_marker.hpp"

namespace quillmere::weapons {

void tick_hit_marker(eng::Res<eng::Time> time, eng::ResMut<HitMarker> marker) {
  step_hit_marker(*marker, time->delta_secs());
}

}  // namespace quillmere::weapons
