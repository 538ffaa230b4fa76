// The system that writes the profile file after the profile changed.
#include "profile/profile_storage_systems.hpp"

#include "eng/core/log.hpp"

namespace quillmere::profile {

void save_profile_on_change(eng::Res<Profile> profile, eng::Res<ProfilePath> path) {
  // The profile as loaded or defaulted is already what the file holds.
  if (!profile.is_changed() || profile.is_added() || !path->path) {
    return;
  }
  if (const std::error_code error = save_profile(*profile, *path->path)) {
    eng::log::logger("quillmere::profile")->warn("could not save profile: {}", error.message());
  }
}

}  // namespace quillmere::profile
