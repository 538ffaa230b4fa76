// The profile's JSON text: the writer's exact layout and the reader's rules and error texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "profile/profile.hpp"

namespace quillmere::profile {

// Why a read failed and where reading stopped (line and column count from 1;
// column 0 means nothing of that line was read yet).
struct ProfileReadError {
  std::string message;
  std::size_t line = 1;
  std::size_t column = 0;

  // The message followed by " at line {} column {}".
  std::string text() const;
  bool operator==(const ProfileReadError&) const = default;
};

using ProfileReadResult = std::variant<Profile, ProfileReadError>;

// Two-space pretty print, keys in the record's order, no legacy keys, no final line break.
std::string write_profile_json(const Profile& profile);

// Never throws; a profile comes back exactly as read (legacy fields and all),
// the loader normalises it.
ProfileReadResult read_profile_json(std::string_view bytes);

}  // namespace quillmere::profile
