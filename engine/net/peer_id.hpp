// The 128-bit id the signalling service gives each peer of a room, and its text form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// 16 bytes, most significant first: ids compare as unsigned 128-bit numbers.
using PeerId = std::array<std::uint8_t, 16>;

// 32 lower-case hex digits.
std::string peer_id_text(const PeerId& id);

// Exactly 32 hex digits (either case); anything else is no id.
std::optional<PeerId> parse_peer_id(std::string_view text);

// The id of the two 64-bit halves, high first.
PeerId peer_id_from_halves(std::uint64_t high, std::uint64_t low);
std::uint64_t peer_id_high(const PeerId& id);

}  // namespace eng
