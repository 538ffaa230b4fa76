// Where the profile file lives, loading it with recovery, and saving it without losing the old one.
#pragma once

#include <filesystem>
#include <optional>
#include <system_error>

#include "profile/profile.hpp"

namespace quillmere::profile {

// The path saves go to; absent when saving is off for the run.
struct ProfilePath {
  std::optional<std::filesystem::path> path;
};

// "{APPDATA}/Quillmere/profile.json"; none when APPDATA is unset or empty
// (an empty value would otherwise put the file in the working directory).
std::optional<std::filesystem::path> profile_path();

struct LoadedProfile {
  Profile profile;
  // False when a file is there that this run could not read or set aside:
  // saving over it would destroy the player's data, so the run must not save.
  bool may_save = true;
};

// Never fails: a missing file gives the default profile silently; a file
// that does not parse is logged, moved to "profile.corrupt.json" and replaced
// by the default profile; a good one is normalised to ten loadouts, version 2.
LoadedProfile load_profile(const std::filesystem::path& path);

// Writes "profile.tmp" beside the file, flushes it to disk and renames it
// over the file, so the old file stays whole until the new one is. Returns
// the error of the first step that failed, or an empty code.
std::error_code save_profile(const Profile& profile, const std::filesystem::path& path);

}  // namespace quillmere::profile
