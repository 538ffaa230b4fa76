// The command line of one run as the systems read it: one field per option.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere {

struct ShotRequest {
  std::string name;   // file path; the extension picks the format
  float time = 0.0f;  // seconds since start-up at or after which it is taken
  friend bool operator==(const ShotRequest&, const ShotRequest&) = default;
};

// A relay server for the peer connection. No option fills it.
struct TurnRelay {
  std::string url;
  std::string user;
  std::string credential;
  friend bool operator==(const TurnRelay&, const TurnRelay&) = default;
};

inline constexpr std::uint8_t NOT_GIVEN = 255;
inline constexpr std::string_view DEFAULT_SIGNAL = "ws://127.0.0.1:3536";

struct LaunchOptions {
  std::optional<std::uint64_t> auto_start;
  std::string signal{DEFAULT_SIGNAL};
  std::vector<ShotRequest> shots;
  std::optional<TurnRelay> turn_relay;
  std::optional<std::string> room;
  std::optional<std::string> shot_on_death;
  std::optional<std::string> armory_view;
  std::optional<float> duration;
  std::optional<std::uint32_t> level;
  std::optional<std::uint32_t> reforges;
  std::optional<std::array<float, 6>> camera;  // eye x, y, z, target x, y, z
  std::optional<std::pair<float, float>> window;
  std::uint32_t rematches = 0;
  std::optional<std::uint8_t> weapon;
  std::optional<std::uint8_t> secondary;
  std::optional<std::uint8_t> special;
  bool bot_pilot = false;
  bool practice = false;
  bool auto_exit = false;
  bool full_meter = false;
  bool armory = false;
  bool no_save = false;
  bool overview = false;
  bool touch_ui = false;
  bool map_open = false;
  bool options = false;
  bool paused = false;
  bool cycle_loadouts = false;
  bool bot_debug = false;
  bool fps = false;
  std::uint8_t bot_skill = NOT_GIVEN;
  std::uint8_t bot_skill_enemy = NOT_GIVEN;
  std::uint8_t mode = NOT_GIVEN;
  std::uint8_t vote = NOT_GIVEN;

  friend bool operator==(const LaunchOptions&, const LaunchOptions&) = default;
};

}  // namespace quillmere
