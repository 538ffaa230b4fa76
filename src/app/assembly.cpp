// Start-up decisions of the application assembly.
#include "app/assembly.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "catalogue/catalogue.hpp"
#include "eng/window/window.hpp"
#include "sim/practice_setup.hpp"

namespace quillmere::app {
namespace {

// Turns launch options into start-up values: window size, run profile, save path and first room.
// Window sides go through whole_pixels, which drops fractions and clamps, before opened_window
// compares them with the allowed range. load_run_profile loads or defaults the profile, applies
// the overrides, and hands out a save path only if the loaded file and the options both permit it.
std::uint32_t whole_pixels(float value) {
  if (!(value > 0.0f)) return 0;  // negative and NaN
  // Converting a float outside the u32 range is undefined, so it is caught here. The literal
  // rounds to 4294967296 as a float, and every float below that fits.
  if (value >= 4294967295.0f) return 4294967295u;
  return static_cast<std::uint32_t>(value);
}

// The least experience of level max(1, min(n, 55)).
std::uint32_t xp_for_level_option(std::uint32_t n) {
  // 0 is handled apart because 0 - 1 would wrap. Level 3 gives k = 2 and 800 * 2 + 60 * 2 * 1 =
  // 1720.
  const std::uint32_t k = n == 0 ? 0 : std::min<std::uint32_t>(n, 55) - 1;
  return 800 * k + 60 * k * (k == 0 ? 0 : k - 1);
}

}  // namespace

WindowSize window_size(const LaunchOptions& options) {
  if (!options.window) return WindowSize{};
  return WindowSize{whole_pixels(options.window->first), whole_pixels(options.window->second)};
}

OpenedWindow opened_window(const LaunchOptions& options) {
  const WindowSize fallback;
  if (!options.window) return {fallback, std::nullopt};
  const WindowSize asked = window_size(options);
  const bool usable = asked.width >= MIN_WINDOW.width && asked.height >= MIN_WINDOW.height &&
                      asked.width <= eng::MAX_WINDOW_EXTENT &&
                      asked.height <= eng::MAX_WINDOW_EXTENT;
  if (usable) return {asked, std::nullopt};
  // The message shows the numbers as typed, not the truncated ones: 319.9 becomes 319, is refused,
  // and is reported as 319.9.
  return {fallback,
          fmt::format("--window {}x{} is not a window size (each side a number of pixels from "
                      "{}x{} to {}x{}): the window opens at {}x{}",
                      options.window->first, options.window->second, MIN_WINDOW.width,
                      MIN_WINDOW.height, eng::MAX_WINDOW_EXTENT, eng::MAX_WINDOW_EXTENT,
                      fallback.width, fallback.height)};
}

profile::Profile apply_profile_overrides(profile::Profile p, const LaunchOptions& o) {
  if (o.level) {
    // A given level starts from the default profile, so this must come before the other overrides
    // or it would wipe them out.
    p = profile::default_profile();
    p.xp = xp_for_level_option(*o.level);
  }
  if (o.reforges) {
    p.reforges = *o.reforges;
    p.tokens = *o.reforges;
  }
  // The empty check also protects size() - 1 below from wrapping.
  if ((o.weapon || o.secondary || o.special) && !p.loadouts.empty()) {
    const std::size_t last = p.loadouts.size() - 1;
    // A stored index past the end selects the last loadout: 7 with five loadouts gives 4.
    profile::SavedLoadout& active =
        p.loadouts[static_cast<std::size_t>(std::min<std::uint64_t>(p.active, last))];
    if (o.weapon) active.primary = catalogue::primary_def(*o.weapon).id;
    if (o.secondary) active.secondary = catalogue::secondary_def(*o.secondary).id;
    if (o.special) active.special = catalogue::special_def(*o.special).id;
  }
  return p;
}

bool saving_allowed(const LaunchOptions& o) {
  // The optional options count by being present, not by value, so "--level 0" also turns saving
  // off.
  return !(o.bot_pilot || o.no_save || o.auto_exit || o.full_meter || o.level || o.reforges ||
           o.weapon || o.secondary || o.special);
}

RunProfile load_run_profile(const LaunchOptions& options,
                            const std::optional<std::filesystem::path>& location) {
  RunProfile run;
  bool may_save = false;
  if (location) {
    profile::LoadedProfile loaded = profile::load_profile(*location);
    run.profile = std::move(loaded.profile);
    may_save = loaded.may_save;
  } else {
    run.profile = profile::default_profile();
  }
  run.profile = apply_profile_overrides(std::move(run.profile), options);
  // Otherwise the path keeps its default.
  if (location && may_save && saving_allowed(options)) run.path.path = *location;
  return run;
}

std::optional<std::string> duration_warning(const LaunchOptions& options) {
  if (!options.duration || sim::usable_match_length(*options.duration)) return std::nullopt;
  return fmt::format(
      "--duration {} is not a finite number of seconds above 0: matches take their mode's default "
      "length",
      *options.duration);
}

RoomSetup initial_room_setup(const LaunchOptions& options) {
  RoomSetup room;
  // Mode 0 also stands in for a mode name that was not recognised, since mode_byte gives NOT_GIVEN
  // for it.
  room.mode = options.mode == NOT_GIVEN ? 0 : options.mode;
  return room;
}

}  // namespace quillmere::app
