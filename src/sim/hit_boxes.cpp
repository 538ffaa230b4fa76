// Hit boxes of champions.
#include "sim/hit_boxes.hpp"

namespace quillmere::sim {

// The position is the feet, so the box grows upward only: feet at y = 2 give 2 to 3.8 standing and
// 2 to 2.5 submerged.
ChampionHitBox hit_box_of(const Champion& champion) {
  const glm::vec3 p = champion.position;
  const float height = champion.submerged ? SUBMERGED_HIT_BOX_HEIGHT : HIT_BOX_HEIGHT;
  return ChampionHitBox{{p.x - HIT_BOX_HALF_WIDTH, p.y, p.z - HIT_BOX_HALF_WIDTH},
                        {p.x + HIT_BOX_HALF_WIDTH, p.y + height, p.z + HIT_BOX_HALF_WIDTH},
                        champion.slot,
                        champion.team,
                        champion.knocked_out};
}

}  // namespace quillmere::sim
