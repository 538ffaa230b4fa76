// The messages peers of a room exchange, one per packet, and their byte layout: no envelope,
// version or length around them, so both sides must agree on every field's order and kind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <variant>
#include <vector>

#include "eng/codec/codec.hpp"
#include "shared/combat_record.hpp"
#include "shared/game_mode.hpp"
#include "shared/peer_id.hpp"
#include "shared/peer_snapshot.hpp"
#include "shared/sim_event.hpp"

namespace quillmere::net {

// Field order in every record below is the wire order.

// One player of the roster a match starts from.
struct RosterEntry {
  // Travels as the id's 128-bit number.
  PeerId peer;
  // The champion slot 0..7: the player's place in the roster sorted by peer id.
  std::uint8_t player_index = 0;
  std::uint8_t team = 0;
  // 0..3, counted in roster order within the team.
  std::uint8_t team_index = 0;
  // Catalogue rows.
  std::uint8_t primary = 0;
  std::uint8_t secondary = 0;
  std::uint8_t special = 0;
  std::uint32_t reforges = 0;
};

// One capture zone as the host sees it.
struct ZoneEntry {
  float progress = 0.0f;
  std::optional<std::uint8_t> owner;
  static constexpr auto codec_fields(auto& z) { return std::tie(z.progress, z.owner); }
};

// The sender's announced loadout, level and Reforge count.
struct LobbyInfo {
  std::uint8_t primary = 0;
  std::uint8_t secondary = 0;
  std::uint8_t special = 0;
  std::uint32_t level = 0;
  std::uint32_t reforges = 0;
  static constexpr auto codec_fields(auto& m) {
    return std::tie(m.primary, m.secondary, m.special, m.level, m.reforges);
  }
};

struct MatchStart {
  std::vector<RosterEntry> roster;
  // Seconds.
  float length = 0.0f;
  modes::GameMode mode = modes::GameMode::PaintControl;
};

// The host's current choice for the next match.
struct ChosenMode {
  modes::GameMode mode = modes::GameMode::PaintControl;
  static constexpr auto codec_fields(auto& m) { return std::tie(m.mode); }
};

// The sender's vote for the next match.
struct Vote {
  modes::GameMode mode = modes::GameMode::PaintControl;
  static constexpr auto codec_fields(auto& m) { return std::tie(m.mode); }
};

struct HostState {
  // Team 0, team 1.
  std::array<float, 2> scores{};
  // In the mode's zone order.
  std::vector<ZoneEntry> zones;
  static constexpr auto codec_fields(auto& m) {
    return std::tie(m.scores[0], m.scores[1], m.zones);
  }
};

struct SimEvents {
  std::vector<SimEvent> events;
};

struct Snapshots {
  std::vector<PeerSnapshot> snapshots;
};

struct Combat {
  std::vector<CombatRecord> records;
};

// The host's elapsed match time, seconds.
struct Clock {
  float elapsed = 0.0f;
  static constexpr auto codec_fields(auto& m) { return std::tie(m.elapsed); }
};

struct MatchEnd {
  // Final scores of team 0 and team 1.
  std::array<float, 2> scores{};
  static constexpr auto codec_fields(auto& m) { return std::tie(m.scores[0], m.scores[1]); }
};

// The alternative index is the tag, the first byte of every packet: keep the order.
using NetMsg = std::variant<LobbyInfo, MatchStart, ChosenMode, Vote, HostState, SimEvents,
                            Snapshots, Combat, Clock, MatchEnd>;

inline constexpr std::size_t NET_MSG_TAGS = std::variant_size_v<NetMsg>;

// Data channel 0 is reliable and ordered, 1 unreliable.
enum class Channel : std::uint8_t { Reliable = 0, Unreliable = 1 };

// The one channel each message travels and is acted on; on the other it is ignored.
Channel message_channel(const NetMsg& msg);

// Appends the message's bytes to `out`. Every message has an encoding, so this cannot fail.
void write_net_msg(const NetMsg& msg, std::vector<std::uint8_t>& out);

// Decodes one message from the start of a packet; bytes after it are left unread. Failures are
// Truncated (end of input), BadNumber, BadBool, BadOptional and UnknownTag (tag or enumeration
// index out of range); nothing of a failed packet is returned.
eng::codec::Result<NetMsg> read_net_msg(std::span<const std::uint8_t> packet);

namespace detail {

// The most elements a list decode reserves up front: what fits in 1 MiB.
template <class T>
inline constexpr std::size_t RESERVE_LIMIT = (std::size_t{1} << 20) / sizeof(T);

// Room reserved for a list of `count` elements with `bytes_left` bytes of packet after its
// count: nothing when the count cannot be true, so a forged count cannot make us allocate.
constexpr std::size_t list_reservation(std::uint64_t count, std::size_t bytes_left,
                                       std::size_t limit) {
  if (count > bytes_left) return 0;
  return count < limit ? static_cast<std::size_t>(count) : limit;
}

}  // namespace detail

}  // namespace quillmere::net
