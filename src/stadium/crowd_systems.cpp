// The crowd mood's reader.
#include "stadium/crowd_systems.hpp"

namespace quillmere::stadium {

void read_crowd_excitement(eng::MessageReader<events::CrowdExcitement> excitement,
                           eng::ResMut<CrowdMood> mood) {
  if (excitement.is_empty()) return;
  excitement.read([&](const events::CrowdExcitement& e) { raise_crowd_mood(*mood, e.amount); });
}

}  // namespace quillmere::stadium
