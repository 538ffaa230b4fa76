// libFuzzer entry point for the profile reader: no input may crash it, and
// whatever it accepts must survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "profile/profile_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere::profile;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ProfileReadResult first = read_profile_json(bytes);
  auto* profile = std::get_if<Profile>(&first);
  if (profile == nullptr) {
    return 0;
  }
  // The writer never writes the legacy fields; the loader would have moved them.
  profile->primary.reset();
  profile->secondary.reset();
  profile->special.reset();
  profile->perks.reset();
  const std::string text = write_profile_json(*profile);
  const ProfileReadResult second = read_profile_json(text);
  const auto* again = std::get_if<Profile>(&second);
  if (again == nullptr || !(*again == *profile) || write_profile_json(*again) != text) {
    __builtin_trap();
  }
  return 0;
}
