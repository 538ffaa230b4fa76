// The team pings on show, the callout subtitle lines and the timers that pace the local player's
// pinging.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "shared/ping_kind.hpp"

namespace quillmere::callouts {

struct PingRecord {
  // Row of the arena's places holding the ping point.
  std::uint64_t place = 0;
  // Metres.
  glm::vec3 position{0.0f};
  float seconds_left = 0.0f;
  std::uint8_t slot = 0;
  PingKind kind = PingKind::Enemy;
};

struct CalloutLine {
  std::string text;
  glm::vec4 colour{1.0f};
  float seconds_left = 0.0f;
};

struct Pings {
  // At most one per slot, in the order placed.
  std::vector<PingRecord> active;
  // Oldest first, at most four.
  std::vector<CalloutLine> lines;
  // Seconds left of each ping the local player sent recently.
  std::vector<float> recent;
  // Seconds in which a second press counts as a double press; 0 when none is pending.
  float double_press = 0.0f;
};

}  // namespace quillmere::callouts
