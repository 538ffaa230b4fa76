// Loading assets by path from the assets folder: typed handles (the same path gives the same
// handle), loaders chosen by file extension, reading and decoding off the main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "eng/asset/handle.hpp"
#include "eng/ecs/type_key.hpp"

namespace eng {

enum class LoadState : std::uint8_t { NotLoaded, Loading, Loaded, Failed };

struct LoadContext {
  std::string path;  // as requested, normalised
  std::filesystem::path full_path;
  std::span<const std::uint8_t> bytes;
};

template <class T>
struct LoadResult {
  std::optional<T> value;
  std::string error;

  static LoadResult ok(T v) { return LoadResult{std::move(v), {}}; }
  static LoadResult fail(std::string message) {
    return LoadResult{std::nullopt, std::move(message)};
  }
};

// A finished load waiting to be stored by the asset plugin's PreUpdate system.
struct CompletedLoad {
  TypeKey type = nullptr;
  AssetId id;
  std::string path;
  std::shared_ptr<void> value;  // holds the T; null when the load failed
  std::string error;
};

namespace detail {
struct AssetServerState;
}

// "assets" beside the executable, else in the working directory; the working-directory path
// when neither exists.
std::filesystem::path find_assets_root(std::string_view folder = "assets");

// "a/./b/../c.png" and "a/c.png" name the same asset.
std::string normalize_asset_path(std::string_view path);

class AssetServer {
 public:
  using Spawn = std::function<void(std::function<void()>)>;
  using ErasedLoader = std::function<std::shared_ptr<void>(const LoadContext&, std::string& error)>;

  AssetServer();  // root from find_assets_root()
  explicit AssetServer(std::filesystem::path root);

  std::filesystem::path root() const;
  void set_root(std::filesystem::path root);
  // Where reads and decodes run; without one they run at once on the caller's thread.
  void set_spawn(Spawn spawn);

  // Starts loading `path` (relative to the root) unless this path was asked for before as a T.
  // The asset appears in Assets<T> in a later frame's PreUpdate; failures are logged there.
  template <class T>
  Handle<T> load(std::string_view path) const {
    return Handle<T>{load_erased(type_key<T>(), path)};
  }

  // Loader for assets of type T from files with these extensions (lower case, no dot).
  template <class T>
  void register_loader(std::vector<std::string> extensions,
                       std::function<LoadResult<T>(const LoadContext&)> loader) {
    register_erased(type_key<T>(), std::move(extensions),
                    [loader = std::move(loader)](const LoadContext& ctx,
                                                 std::string& error) -> std::shared_ptr<void> {
                      LoadResult<T> r = loader(ctx);
                      if (!r.value) {
                        error = std::move(r.error);
                        return nullptr;
                      }
                      return std::make_shared<T>(std::move(*r.value));
                    });
  }

  LoadState load_state(AssetId id) const;
  template <class T>
  LoadState load_state(Handle<T> handle) const {
    return load_state(handle.id);
  }
  std::optional<std::string> path_of(AssetId id) const;
  // No load is reading, decoding or waiting to be stored.
  bool is_idle() const;

  // For the asset plugin: takes the finished loads and records their outcome.
  std::vector<CompletedLoad> take_completed() const;
  void finish(AssetId id, bool loaded) const;

 private:
  AssetId load_erased(TypeKey type, std::string_view path) const;
  void register_erased(TypeKey type, std::vector<std::string> extensions, ErasedLoader loader);

  std::shared_ptr<detail::AssetServerState> state_;
};

}  // namespace eng
