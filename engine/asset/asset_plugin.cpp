// The asset plugin and the built-in loaders.
#include "eng/asset/asset_plugin.hpp"

#include <algorithm>

#include "eng/asset/audio_clip.hpp"
#include "eng/asset/image.hpp"
#include "eng/asset/shader_source.hpp"
#include "eng/core/log.hpp"
#include "eng/core/task_pool.hpp"

namespace eng {

namespace {

// An empty image means the decode failed, and the decoder's error text travels on to the warning
// in apply_loaded_assets.
LoadResult<Image> load_image(const LoadContext& ctx) {
  ImageDecodeResult r = decode_image(ctx.bytes);
  if (!r.image) return LoadResult<Image>::fail(std::move(r.error));
  return LoadResult<Image>::ok(std::move(*r.image));
}

LoadResult<AudioClip> load_wav(const LoadContext& ctx) {
  WavDecodeResult r = decode_wav(ctx.bytes);
  if (!r.clip) return LoadResult<AudioClip>::fail(std::move(r.error));
  return LoadResult<AudioClip>::ok(std::move(*r.clip));
}

// Takes the bytes as text without checking them, so it never fails. A ".wgsl" path sets only the
// language and ".vert" or ".frag" only the stage; a ".glsl" file keeps the ShaderSource defaults
// for both.
LoadResult<ShaderSource> load_shader(const LoadContext& ctx) {
  ShaderSource source;
  source.path = ctx.path;
  source.text.assign(ctx.bytes.begin(), ctx.bytes.end());
  if (ctx.path.ends_with(".wgsl")) source.language = ShaderLanguage::Wgsl;
  if (ctx.path.ends_with(".vert")) source.stage = ShaderStage::Vertex;
  if (ctx.path.ends_with(".frag")) source.stage = ShaderStage::Fragment;
  return LoadResult<ShaderSource>::ok(std::move(source));
}

}  // namespace

void apply_loaded_assets(World& world) {
  const AssetServer* server = world.resource<AssetServer>();
  const AssetStores* stores = world.resource<AssetStores>();
  if (server == nullptr || stores == nullptr) return;
  for (CompletedLoad& done : server->take_completed()) {
    // The applier moves the asset out of the object but leaves done.value pointing at it, so the
    // null checks below still tell success from failure.
    auto applier = stores->appliers.find(done.type);
    if (applier == stores->appliers.end()) {
      // Dropping the decoded value makes the code below log and record this load as a failure.
      done.value.reset();
      done.error = "asset type not registered";
    } else {
      applier->second(world, done);
    }
    if (!done.value) {
      log::logger("eng::asset")->warn("failed to load asset \"{}\": {}", done.path, done.error);
    }
    // Runs after the applier, so a state of Loaded means the asset has already been put in its
    // store.
    server->finish(done.id, done.value != nullptr);
  }
}

void AssetPlugin::build(App& app) {
  AssetServer server(settings.root.value_or(find_assets_root(settings.folder)));
  if (TaskPools* pools = app.world().resource_mut_quiet<TaskPools>()) {
    // The pools outlive every load: their destructor runs what is still queued.
    server.set_spawn(
        [pools](std::function<void()> task) { (void)pools->io.spawn(std::move(task)); });
  }
  // The server and AssetStores must be in the world before the register_asset_loader calls, which
  // look up both.
  app.insert_resource(std::move(server));
  app.init_resource<AssetStores>();
  app.add_systems(PreUpdate, system<apply_loaded_assets>().in_set(ASSET_EVENTS));
  register_asset_loader<Image>(app, {"png", "jpg", "jpeg"}, load_image);
  register_asset_loader<AudioClip>(app, {"wav"}, load_wav);
  register_asset_loader<ShaderSource>(app, {"wgsl", "glsl", "vert", "frag"}, load_shader);
}

}  // namespace eng
