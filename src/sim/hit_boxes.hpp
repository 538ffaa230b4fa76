// The box by which every combat test sees a champion, and the enemy filter over a tick's boxes.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <tuple>
#include <vector>

#include "sim/champion.hpp"

namespace quillmere::sim {

inline constexpr float HIT_BOX_HALF_WIDTH = 0.4f;
inline constexpr float HIT_BOX_HEIGHT = 1.8f;
inline constexpr float SUBMERGED_HIT_BOX_HEIGHT = 0.5f;

struct ChampionHitBox {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
  std::uint8_t slot = 0;
  std::uint8_t team = 0;
  bool knocked_out = false;
};

ChampionHitBox hit_box_of(const Champion& champion);

inline glm::vec3 hit_box_centre(const ChampionHitBox& box) { return (box.min + box.max) * 0.5f; }

// Enemies of a team: the other team's boxes that are not knocked out.
inline bool is_enemy(const ChampionHitBox& box, std::uint8_t team) {
  return box.team != team && !box.knocked_out;
}

// One box per champion in query order over `boxes`' contents, so a system that keeps the list
// between frames allocates only while the roster grows; the champion must be the query's first
// term.
template <class ChampionQuery>
void collect_hit_boxes(const ChampionQuery& champions, std::vector<ChampionHitBox>& boxes) {
  boxes.clear();
  for (auto&& item : champions) boxes.push_back(hit_box_of(std::get<1>(item)));
}

}  // namespace quillmere::sim
