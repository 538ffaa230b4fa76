// Parent/child links. The world keeps both sides in step; despawning an
// entity despawns its children first.
#pragma once

#include <vector>

#include "eng/ecs/entity.hpp"

namespace eng {

struct Parent {
  Entity entity;
};

struct Children {
  std::vector<Entity> entities;
};

}  // namespace eng
