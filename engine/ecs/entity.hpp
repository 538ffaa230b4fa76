// Entity ids: an index into the world's slots plus a generation, so an id kept
// after its entity was despawned never names the entity that reuses the slot.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <limits>

namespace eng {

struct Entity {
  std::uint32_t index = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t generation = 0;

  static constexpr Entity null() { return Entity{}; }
  constexpr bool is_null() const { return index == std::numeric_limits<std::uint32_t>::max(); }
  constexpr std::uint64_t bits() const {
    return (static_cast<std::uint64_t>(generation) << 32) | index;
  }

  friend constexpr bool operator==(Entity, Entity) = default;
  friend constexpr auto operator<=>(Entity a, Entity b) { return a.bits() <=> b.bits(); }
};

}  // namespace eng

template <>
struct std::hash<eng::Entity> {
  std::size_t operator()(eng::Entity e) const noexcept {
    return std::hash<std::uint64_t>{}(e.bits());
  }
};
