// Storing a team ping where the HUD and the minimap show it, with its radio-call subtitle line.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>

#include "callouts/pings.hpp"

namespace quillmere::callouts {

struct PingKindRow {
  // Log id.
  std::string_view id;
  // Screen marker label.
  std::string_view label;
  // The place's display name fills the "{}".
  std::string_view subtitle;
  // sRGB with opacity.
  glm::vec4 colour{1.0f};
  // Seconds the ping stays active.
  float life = 0.0f;
};

// Indexed by PingKind.
inline constexpr std::array<PingKindRow, 6> PING_KINDS{{
    {"enemy", "ENEMY", "Enemy, {}!", {1.0f, 0.27f, 0.22f, 1.0f}, 4.0f},
    {"push", "PUSH", "Push {}.", {1.0f, 0.62f, 0.15f, 1.0f}, 6.0f},
    {"hold", "HOLD", "Hold {}.", {0.25f, 0.75f, 1.0f, 1.0f}, 6.0f},
    {"core", "CORE", "Core at {}.", {1.0f, 0.86f, 0.3f, 1.0f}, 6.0f},
    {"moving", "MOVING", "Moving to {}.", {0.45f, 0.95f, 0.55f, 1.0f}, 6.0f},
    {"backup", "BACKUP", "Need backup, {}!", {1.0f, 0.4f, 0.8f, 1.0f}, 6.0f},
}};

inline constexpr std::size_t CALLOUT_LINES = 4;
inline constexpr float CALLOUT_LINE_SECONDS = 5.0f;

// Precondition: kind is one of the six kinds.
const PingKindRow& ping_kind_row(PingKind kind);

// The kind's subtitle with the place's display name filled in.
std::string callout_text(PingKind kind, std::string_view place_name);

// Replaces the sender's earlier ping and adds "{sender}: {subtitle}" as the newest callout line.
void place_ping(Pings& pings, std::uint8_t slot, std::string_view sender_name, PingKind kind,
                glm::vec3 position);

}  // namespace quillmere::callouts
