// The store of one asset type, with the events (added, modified, removed, failed to load)
// that the asset plugin turns into AssetEvent<T> messages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "eng/asset/handle.hpp"

namespace eng {

enum class AssetEventKind : std::uint8_t { Added, Modified, Removed, LoadFailed };

template <class T>
struct AssetEvent {
  AssetEventKind kind;
  Handle<T> handle;
  friend bool operator==(const AssetEvent&, const AssetEvent&) = default;
};

template <class T>
class Assets {
 public:
  // A runtime asset (made by code, not loaded from a file).
  Handle<T> add(T asset) {
    const Handle<T> handle{AssetId{RUNTIME_ASSET_ID_BIT | ++next_runtime_}};
    insert(handle, std::move(asset));
    return handle;
  }
  // Stores under `handle`: Added when new, Modified when it replaces an asset.
  void insert(Handle<T> handle, T asset) {
    auto [it, fresh] = items_.insert_or_assign(handle.id.value, std::move(asset));
    (void)it;
    push(fresh ? AssetEventKind::Added : AssetEventKind::Modified, handle);
  }
  const T* get(Handle<T> handle) const {
    auto it = items_.find(handle.id.value);
    return it == items_.end() ? nullptr : &it->second;
  }
  // Write access: the asset counts as modified (the renderer re-uploads it).
  T* get_mut(Handle<T> handle) {
    auto it = items_.find(handle.id.value);
    if (it == items_.end()) return nullptr;
    push(AssetEventKind::Modified, handle);
    return &it->second;
  }
  // Write access that sends no event: for a consumer trimming what it has already taken
  // (the renderer freeing uploaded pixels), never for changes others must see.
  T* get_mut_untracked(Handle<T> handle) {
    auto it = items_.find(handle.id.value);
    return it == items_.end() ? nullptr : &it->second;
  }
  std::optional<T> remove(Handle<T> handle) {
    auto it = items_.find(handle.id.value);
    if (it == items_.end()) return std::nullopt;
    std::optional<T> out(std::move(it->second));
    items_.erase(it);
    push(AssetEventKind::Removed, handle);
    return out;
  }
  bool contains(Handle<T> handle) const { return items_.contains(handle.id.value); }
  std::size_t len() const { return items_.size(); }
  bool is_empty() const { return items_.empty(); }

  // Calls fn(handle, asset) in id order.
  template <class F>
  void for_each(F&& fn) const {
    for (const auto& [id, asset] : items_) fn(Handle<T>{AssetId{id}}, asset);
  }

  // Reported by the asset server when a load of `handle` failed.
  void load_failed(Handle<T> handle) { push(AssetEventKind::LoadFailed, handle); }

  // The events since the last call, oldest first.
  std::vector<AssetEvent<T>> take_events() { return std::exchange(events_, {}); }

 private:
  void push(AssetEventKind kind, Handle<T> handle) {
    // One Modified per asset until the events are taken, and none right after Added.
    if (kind == AssetEventKind::Modified) {
      const bool pending = std::any_of(events_.begin(), events_.end(), [&](const AssetEvent<T>& e) {
        return e.handle == handle &&
               (e.kind == AssetEventKind::Modified || e.kind == AssetEventKind::Added);
      });
      if (pending) return;
    }
    events_.push_back(AssetEvent<T>{kind, handle});
  }

  std::map<std::uint64_t, T> items_;  // ordered: iteration is deterministic
  std::vector<AssetEvent<T>> events_;
  std::uint64_t next_runtime_ = 0;
};

}  // namespace eng
