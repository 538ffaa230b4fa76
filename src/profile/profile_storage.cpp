// Loading the profile file with recovery from bad files, and saving it atomically.
#include "profile/profile_storage.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "eng/core/log.hpp"
#include "profile/profile_file.hpp"

namespace quillmere::profile {
namespace {

// Moves a profile between memory and disk through POSIX descriptors. Loading reads the whole file,
// parses it and normalises the result; each failure ends in a usable profile plus a flag saying
// whether the run may write to that path. Saving goes the other way: text is built first, written
// to a temporary sibling and flushed, then renamed into place. The low-level helpers report errors
// as std::error_code, which load_profile logs and save_profile returns.
constexpr const char* LOG_TARGET = "quillmere::profile";

// Call this straight after the failing system call, before another call can change errno. The
// generic category lets the result be compared with std::errc values, as load_profile does for a
// missing file.
std::error_code last_error() { return {errno, std::generic_category()}; }

// The whole file, or the error that stopped reading it.
struct FileBytes {
  // May hold the first part of the file when error is set, so check error before using it.
  std::string bytes;
  std::error_code error;
};

FileBytes read_file(const std::filesystem::path& path) {
  FileBytes file;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    file.error = last_error();
    return file;
  }
  char buffer[16384];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the call before any data arrived; nothing is lost by trying again.
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      file.error = last_error();  // a folder at the path fails here, not at open
      break;
    }
    if (count == 0) {
      break;
    }
    file.bytes.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  return file;
}

// write may accept fewer bytes than offered, so the loop drops what was taken and offers the rest:
// if 4096 of 5000 bytes go out, the next call gets 904.
std::error_code write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = ::write(fd, text.data(), text.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return last_error();
    }
    text.remove_prefix(static_cast<std::size_t>(count));
  }
  return {};
}

// Creates or truncates the file and makes its bytes durable before returning,
// so a crash after the rename can never leave a short file in place.
std::error_code write_durably(const std::filesystem::path& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    return last_error();
  }
  std::error_code error = write_all(fd, text);
  // Flushing is pointless after a failed write, and skipping it keeps the first error.
  if (!error && ::fsync(fd) != 0) {
    error = last_error();
  }
  // The descriptor is closed on every outcome, but a close error is reported only if nothing
  // failed earlier.
  if (::close(fd) != 0 && !error) {
    error = last_error();
  }
  return error;
}

std::filesystem::path sibling_with_extension(std::filesystem::path path,
                                             std::string_view extension) {
  // Replaces only the last extension, adding the dot: "profile.json" gives "profile.tmp" or
  // "profile.corrupt.json". The folder stays the same, so the later rename does not cross file
  // systems.
  path.replace_extension(extension);
  return path;
}

void normalise(Profile& profile) {
  if (profile.loadouts.size() > LOADOUT_COUNT) {
    profile.loadouts.resize(LOADOUT_COUNT);
  }
  if (profile.loadouts.size() < LOADOUT_COUNT) {
    // A list of n loadouts is completed by the ready-made loadouts n..9.
    std::vector<SavedLoadout> ready = default_loadouts();
    // With three saved loadouts, the ready-made ones at indexes 3 to 9 are appended and the saved
    // three keep their places.
    for (std::size_t i = profile.loadouts.size(); i < LOADOUT_COUNT; ++i) {
      profile.loadouts.push_back(std::move(ready[i]));
    }
  }
  // Taken after the list has its final size, because push_back may reallocate and leave an earlier
  // reference dangling.
  SavedLoadout& first = profile.loadouts.front();
  if (profile.primary) {
    first.primary = std::move(*profile.primary);
  }
  if (profile.secondary) {
    first.secondary = std::move(*profile.secondary);
  }
  if (profile.special) {
    first.special = std::move(*profile.special);
  }
  if (profile.perks) {
    first.perks = std::move(*profile.perks);
  }
  // The moved-from optionals still count as set, so they are cleared; otherwise a second pass
  // would overwrite the first loadout with leftovers.
  profile.primary.reset();
  profile.secondary.reset();
  profile.special.reset();
  profile.perks.reset();
  profile.version = 2;
}

}  // namespace

std::optional<std::filesystem::path> profile_path() {
  const char* appdata = std::getenv("APPDATA");
  if (appdata == nullptr || *appdata == '\0') {
    return std::nullopt;
  }
  return std::filesystem::path(appdata) / "Quillmere" / "profile.json";
}

LoadedProfile load_profile(const std::filesystem::path& path) {
  const auto log = eng::log::logger(LOG_TARGET);
  FileBytes file = read_file(path);
  // Not a fault, so nothing is logged, and may_save keeps its default of true.
  if (file.error == std::errc::no_such_file_or_directory) {
    return {};
  }
  if (file.error) {
    log->warn("could not read profile {}: {}", path.string(), file.error.message());
    return {.profile = default_profile(), .may_save = false};
  }
  ProfileReadResult read = read_profile_json(file.bytes);
  if (const auto* error = std::get_if<ProfileReadError>(&read)) {
    log->warn("could not read profile {}: {}", path.string(), error->text());
    std::error_code moved;
    const std::filesystem::path corrupt = sibling_with_extension(path, "corrupt.json");
    // Renaming replaces an existing file of that name, so the set-aside copy is that of the latest
    // bad file.
    std::filesystem::rename(path, corrupt, moved);
    if (moved) {
      // The next save would overwrite the only copy of the player's data.
      log->warn("could not move profile {} aside: {}", path.string(), moved.message());
      return {.profile = default_profile(), .may_save = false};
    }
    return {};
  }
  // The error alternative was ruled out above, so the get cannot throw for that case.
  Profile profile = std::get<Profile>(std::move(read));
  normalise(profile);
  return {.profile = std::move(profile), .may_save = true};
}

std::error_code save_profile(const Profile& profile, const std::filesystem::path& path) {
  const std::string text = write_profile_json(profile);
  std::error_code error;
  // A bare file name has no parent, and creating an empty path would fail. An existing folder is
  // not an error.
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
      return error;
    }
  }
  const std::filesystem::path temporary = sibling_with_extension(path, "tmp");
  // On failure the file at path is still untouched; a leftover temporary is truncated by the next
  // save.
  if ((error = write_durably(temporary, text))) {
    return error;
  }
  std::filesystem::rename(temporary, path, error);
  return error;
}

}  // namespace quillmere::profile
