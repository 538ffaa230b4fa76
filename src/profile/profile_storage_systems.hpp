// The system that writes the profile file after the profile changed.
#pragma once

#include "eng/app/system_param.hpp"
#include "profile/profile.hpp"
#include "profile/profile_storage.hpp"

namespace quillmere::profile {

// At most one save per frame, only after a change, never for the profile as
// first inserted, and only while saving is on (ProfilePath holds a path).
void save_profile_on_change(eng::Res<Profile> profile, eng::Res<ProfilePath> path);

}  // namespace quillmere::profile
