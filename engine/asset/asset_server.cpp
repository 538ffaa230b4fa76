// The asset server's bookkeeping and the load task.
#include "eng/asset/asset_server.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace eng {

namespace detail {

// Shared as const, so a running load keeps its loader alive while new registrations change the
// list.
struct LoaderEntry {
  TypeKey type;
  std::vector<std::string> extensions;
  AssetServer::ErasedLoader load;
};

struct AssetRecord {
  TypeKey type;
  std::string path;
  LoadState state = LoadState::Loading;
};

// Held by shared_ptr from the server and from each load task, so a task can still deliver its
// result after the server object has moved or gone. Once loads can run, the mutex guards every
// other field.
struct AssetServerState {
  std::mutex mutex;
  std::filesystem::path root;
  AssetServer::Spawn spawn;
  std::vector<std::shared_ptr<const LoaderEntry>> loaders;
  // The type is part of the key: one file requested as two asset types gets two ids and two loads.
  std::map<std::pair<TypeKey, std::string>, AssetId> by_path;
  std::map<AssetId, AssetRecord> records;
  std::vector<CompletedLoad> completed;
  std::uint64_t next_id = 0;
  // Loads started whose result is not yet in completed.
  std::size_t in_flight = 0;
};

}  // namespace detail

namespace {

// "ui/Icon.PNG" gives "png", "a.tar.gz" gives "gz" and a name without an extension gives an empty
// string. The lambda takes unsigned char because tolower is undefined for negative char values.
std::string lower_extension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  if (!ext.empty() && ext.front() == '.') ext.erase(ext.begin());
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// An empty file gives an empty vector, not nullopt, so it still reaches the loader. A directory is
// reported as "file not found".
std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path,
                                                   std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "file not found";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "file cannot be opened";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "read error";
    return std::nullopt;
  }
  return bytes;
}

// Reads and decodes; runs on the I/O pool.
CompletedLoad run_load(TypeKey type, AssetId id, std::string path, std::filesystem::path full_path,
                       std::shared_ptr<const detail::LoaderEntry> loader) {
  CompletedLoad done{type, id, path, nullptr, {}};
  if (!loader) {
    done.error = "no loader for \"." + lower_extension(path) + "\" files of this asset type";
    return done;
  }
  auto bytes = read_file(full_path, done.error);
  if (!bytes) return done;
  // ctx.bytes only views the local buffer, so a loader must copy whatever it keeps beyond this
  // call.
  const LoadContext ctx{path, full_path, *bytes};
  done.value = loader->load(ctx, done.error);
  // Gives every failed load some text for the log, even when the loader set none.
  if (!done.value && done.error.empty()) done.error = "loader failed";
  return done;
}

}  // namespace

std::filesystem::path find_assets_root(std::string_view folder) {
  std::error_code ec;
  if (char* base = SDL_GetBasePath()) {
    // Copies the base path, so SDL's string can be freed on the next line.
    const std::filesystem::path beside = std::filesystem::path(base) / folder;
    SDL_free(base);
    if (std::filesystem::is_directory(beside, ec)) return beside;
  }
  return std::filesystem::current_path(ec) / folder;
}

std::string normalize_asset_path(std::string_view path) {
  std::string text(path);
  // Must come before lexically_normal, which treats a backslash as an ordinary character on POSIX.
  // "ui\old\..\a.png" becomes "ui/old/../a.png" and then "ui/a.png". The work is purely textual:
  // the disk is not consulted and letter case is kept.
  std::replace(text.begin(), text.end(), '\\', '/');
  std::string out = std::filesystem::path(text).lexically_normal().generic_string();
  while (out.starts_with("./")) out.erase(0, 2);
  return out;
}

AssetServer::AssetServer() : AssetServer(find_assets_root()) {}

AssetServer::AssetServer(std::filesystem::path root)
    : state_(std::make_shared<detail::AssetServerState>()) {
  state_->root = std::move(root);
}

std::filesystem::path AssetServer::root() const {
  std::lock_guard lock(state_->mutex);
  return state_->root;
}

// Affects only paths first requested afterwards; a load already started keeps the full path it was
// given.
void AssetServer::set_root(std::filesystem::path root) {
  std::lock_guard lock(state_->mutex);
  state_->root = std::move(root);
}

void AssetServer::set_spawn(Spawn spawn) {
  std::lock_guard lock(state_->mutex);
  state_->spawn = std::move(spawn);
}

void AssetServer::register_erased(TypeKey type, std::vector<std::string> extensions,
                                  ErasedLoader loader) {
  std::lock_guard lock(state_->mutex);
  // Later registrations win, so an area can replace a default loader.
  state_->loaders.insert(state_->loaders.begin(),
                         std::make_shared<const detail::LoaderEntry>(
                             detail::LoaderEntry{type, std::move(extensions), std::move(loader)}));
}

// Reserves the id and copies what the task needs under the lock, then reads and decodes outside
// it. Two threads asking for the same path and type therefore share one load.
AssetId AssetServer::load_erased(TypeKey type, std::string_view requested) const {
  const std::string path = normalize_asset_path(requested);
  std::shared_ptr<const detail::LoaderEntry> loader;
  std::filesystem::path full_path;
  AssetId id;
  Spawn spawn;
  {
    std::lock_guard lock(state_->mutex);
    auto [it, fresh] = state_->by_path.try_emplace({type, path}, AssetId{});
    // Entries stay in by_path whatever the outcome, so asking again for a failed path returns the
    // same id and does not retry.
    if (!fresh) return it->second;
    // Incremented before use, so the first id is 1.
    id = AssetId{++state_->next_id};
    it->second = id;
    state_->records.emplace(id, detail::AssetRecord{type, path, LoadState::Loading});
    const std::string ext = lower_extension(path);
    // The newest registration comes first, so the first match wins. With no match, loader stays
    // null and run_load turns that into an error.
    for (const auto& entry : state_->loaders) {
      if (entry->type == type && std::find(entry->extensions.begin(), entry->extensions.end(),
                                           ext) != entry->extensions.end()) {
        loader = entry;
        break;
      }
    }
    full_path = state_->root / path;
    spawn = state_->spawn;
    // Counted before the task is handed over, so is_idle is already false while it waits in a
    // queue.
    ++state_->in_flight;
  }
  auto task = [state = state_, type, id, path, full_path, loader] {
    CompletedLoad done = run_load(type, id, path, full_path, loader);
    // Locked only after decoding. Pushing the result and lowering the count under one lock leaves
    // no moment when is_idle could miss this load.
    std::lock_guard lock(state->mutex);
    state->completed.push_back(std::move(done));
    --state->in_flight;
  };
  // The lock must be released by now: without a spawn function the task runs right here and takes
  // the same non-recursive mutex.
  if (spawn)
    spawn(std::move(task));
  else
    task();
  return id;
}

// Stays Loading after decoding ends, until finish is called. Ids this server did not hand out,
// such as those made by Assets<T>::add, give NotLoaded.
LoadState AssetServer::load_state(AssetId id) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->records.find(id);
  return it == state_->records.end() ? LoadState::NotLoaded : it->second.state;
}

std::optional<std::string> AssetServer::path_of(AssetId id) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->records.find(id);
  if (it == state_->records.end()) return std::nullopt;
  return it->second.path;
}

bool AssetServer::is_idle() const {
  std::lock_guard lock(state_->mutex);
  return state_->in_flight == 0 && state_->completed.empty();
}

// Empties the list in one step, so the caller can store assets without holding the lock. is_idle
// can then be true before finish has recorded the outcomes.
std::vector<CompletedLoad> AssetServer::take_completed() const {
  std::lock_guard lock(state_->mutex);
  return std::exchange(state_->completed, {});
}

void AssetServer::finish(AssetId id, bool loaded) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->records.find(id);
  if (it != state_->records.end())
    it->second.state = loaded ? LoadState::Loaded : LoadState::Failed;
}

}  // namespace eng
