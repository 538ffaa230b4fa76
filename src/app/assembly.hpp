// The run-wide decisions the application makes before the engine exists:
// window size, launch-option overrides of the profile and whether the
// profile may be saved.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "profile/profile.hpp"
#include "profile/profile_storage.hpp"
#include "shared/launch_options.hpp"
#include "shared/room_setup.hpp"

namespace quillmere::app {

inline constexpr const char* WINDOW_TITLE = "Quillmere";
inline constexpr const char* WINDOW_CANVAS = "#game";

struct WindowSize {
  std::uint32_t width = 1280;
  std::uint32_t height = 720;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// From "--window" (fractions dropped, below 0 and NaN give 0, above the u32
// range gives its maximum), else 1280 x 720.
WindowSize window_size(const LaunchOptions& options);

// The smallest window the screens and the HUD can be laid out in.
inline constexpr WindowSize MIN_WINDOW{320, 180};

// The size the window opens at: window_size, or 1280 x 720 with a warning when "--window" cannot
// make a usable window: a side below MIN_WINDOW's or above the largest the engine opens (not a
// number, infinite or negative included), or a value that is not WIDTHxHEIGHT at all.
struct OpenedWindow {
  WindowSize size;
  std::optional<std::string> warning;
};
OpenedWindow opened_window(const LaunchOptions& options);

// The profile with "--level", "--reforges", "--weapon", "--secondary" and
// "--special" applied, in that order.
profile::Profile apply_profile_overrides(profile::Profile profile, const LaunchOptions& options);

// Options that change the profile for the run or make it unattended switch
// saving off.
bool saving_allowed(const LaunchOptions& options);

// The profile of this run and where it may be saved (no path: never saved).
struct RunProfile {
  profile::Profile profile;
  profile::ProfilePath path;
};
RunProfile load_run_profile(const LaunchOptions& options,
                            const std::optional<std::filesystem::path>& location);

// The warning for a "--duration" that no match can be played for (not a finite number of
// seconds above 0), whose matches take their mode's default length instead; none otherwise.
std::optional<std::string> duration_warning(const LaunchOptions& options);

// "--mode" when given, else Paint Control.
RoomSetup initial_room_setup(const LaunchOptions& options);

}  // namespace quillmere::app
