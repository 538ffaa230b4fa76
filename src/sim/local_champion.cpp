// The local-champion rule over a query and over plain lists.
#include "sim/local_champion.hpp"

namespace quillmere::sim {

const Champion* local_champion(const eng::Query<const Champion&>& champions) {
  for (auto [entity, champion] : champions) {
    // The query term is a reference, so this is the component's own address, good while the
    // component stays in place.
    if (champion.controller.is_local()) return &champion;
  }
  return nullptr;
}

// Points into the caller's list, so the result must not outlive it.
const Champion* local_champion(std::span<const Champion> champions) {
  for (const Champion& champion : champions) {
    if (champion.controller.is_local()) return &champion;
  }
  return nullptr;
}

// Entries are dereferenced unchecked, so the list must hold no null.
Champion* local_champion(std::span<Champion* const> champions) {
  for (Champion* champion : champions) {
    if (champion->controller.is_local()) return champion;
  }
  return nullptr;
}

}  // namespace quillmere::sim
