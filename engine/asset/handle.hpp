// Typed asset handles: a small id, cheap to copy and compare. Handles never own the asset;
// it lives in Assets<T> until removed.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace eng {

// 0 is no asset. The asset server counts up from 1; Assets<T>::add uses ids with the top bit
// set, so the two never meet.
struct AssetId {
  std::uint64_t value = 0;
  bool is_valid() const { return value != 0; }
  friend auto operator<=>(AssetId, AssetId) = default;
};

inline constexpr std::uint64_t RUNTIME_ASSET_ID_BIT = std::uint64_t{1} << 63;

template <class T>
struct Handle {
  AssetId id;
  bool is_valid() const { return id.is_valid(); }
  friend auto operator<=>(Handle, Handle) = default;
};

}  // namespace eng

template <>
struct std::hash<eng::AssetId> {
  std::size_t operator()(eng::AssetId id) const noexcept {
    return std::hash<std::uint64_t>{}(id.value);
  }
};

template <class T>
struct std::hash<eng::Handle<T>> {
  std::size_t operator()(eng::Handle<T> h) const noexcept {
    return std::hash<eng::AssetId>{}(h.id);
  }
};
