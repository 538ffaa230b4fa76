// The asset plugin: the AssetServer resource, one Assets<T> store per asset type, the
// built-in loaders (PNG and JPEG images, WAV sounds, shader text) and the PreUpdate system
// that stores finished loads and sends AssetEvent<T> messages.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/schedule.hpp"
#include "eng/asset/asset_server.hpp"
#include "eng/asset/assets.hpp"
#include "eng/ecs/messages.hpp"

namespace eng {

// In PreUpdate: finished loads are stored and their events sent. Systems that react to asset
// events the same frame order themselves after it.
inline constexpr SystemSet ASSET_EVENTS{"asset_events"};

struct AssetSettings {
  std::string folder = "assets";
  std::optional<std::filesystem::path> root;  // replaces the search for `folder`
  // Accepted for the shell's settings; the server neither processes assets nor reads meta files.
  std::string processed_folder = "imported_assets/Default";
  bool read_meta_files = false;
};

// Per asset type: how a finished load is put into its store.
struct AssetStores {
  std::unordered_map<TypeKey, std::function<void(World&, CompletedLoad&)>> appliers;
};

// Stores finished loads (logging failures at WARN) into their Assets<T>.
void apply_loaded_assets(World& world);

// Moves the store's pending events into AssetEvent<T> messages.
template <class T>
void flush_asset_events(World& world) {
  auto* assets = world.resource_mut_quiet<Assets<T>>();
  auto* messages = world.resource_mut_quiet<Messages<AssetEvent<T>>>();
  if (assets == nullptr || messages == nullptr) return;
  for (const AssetEvent<T>& e : assets->take_events()) messages->write(e);
}

// Registers asset type T: its store, its event message and its event flush (in PreUpdate
// after loads are stored, and again in PostUpdate so Last sees this frame's changes).
template <class T>
void init_asset(App& app) {
  if (app.world().has_resource<Assets<T>>()) return;
  CHECK(app.world().has_resource<AssetStores>(), "init_asset needs AssetPlugin first");
  app.insert_resource(Assets<T>{});
  app.add_message<AssetEvent<T>>();
  app.world().resource_mut<AssetStores>()->appliers[type_key<T>()] = [](World& world,
                                                                        CompletedLoad& done) {
    Assets<T>& assets = *world.resource_mut<Assets<T>>();
    const Handle<T> handle{done.id};
    if (done.value)
      assets.insert(handle, std::move(*static_cast<T*>(done.value.get())));
    else
      assets.load_failed(handle);
  };
  const std::string name = "flush_asset_events<" + std::string(type_name<T>()) + ">";
  app.add_systems(
      PreUpdate,
      system(flush_asset_events<T>, name).in_set(ASSET_EVENTS).after("eng::apply_loaded_assets"));
  app.add_systems(PostUpdate, system(flush_asset_events<T>, name));
}

// init_asset<T> plus a loader for the extensions (lower case, no dot).
template <class T>
void register_asset_loader(App& app, std::vector<std::string> extensions,
                           std::function<LoadResult<T>(const LoadContext&)> loader) {
  init_asset<T>(app);
  app.world().resource_mut<AssetServer>()->register_loader<T>(std::move(extensions),
                                                              std::move(loader));
}

class AssetPlugin final : public Plugin {
 public:
  AssetPlugin() = default;
  explicit AssetPlugin(AssetSettings s) : settings(std::move(s)) {}
  void build(App& app) override;

  AssetSettings settings;
};

}  // namespace eng
