// Writing and reading messages. Records go through the engine's codec; lists are read here so
// that a forged count never reserves more than the packet can hold, and the roster converts
// peer ids to their numbers.
#include "net/net_msg.hpp"

#include <utility>

#include "net/peer_order.hpp"
#include "net/wire_fields.hpp"
#include "weapons/combat_record_codec.hpp"

namespace quillmere::net {
namespace {

namespace codec = eng::codec;

// --- writing ---

template <class T>
void put(codec::Writer& w, const T& record) {
  codec::encode(w, record);
}

template <class T>
void put_list(codec::Writer& w, const std::vector<T>& items) {
  w.write_leb128(static_cast<std::uint64_t>(items.size()));
  for (const T& item : items) codec::encode(w, item);
}

void put(codec::Writer& w, const RosterEntry& e) {
  w.write_leb128(peer_number(e.peer));
  const std::uint8_t bytes[] = {e.player_index, e.team,      e.team_index,
                                e.primary,      e.secondary, e.special};
  w.write_bytes(bytes, sizeof bytes);
  w.write_leb128(e.reforges);
}

void put(codec::Writer& w, const MatchStart& m) {
  w.write_leb128(static_cast<std::uint64_t>(m.roster.size()));
  for (const RosterEntry& e : m.roster) put(w, e);
  codec::encode(w, m.length);
  codec::encode(w, m.mode);
}

void put(codec::Writer& w, const SimEvents& m) { put_list(w, m.events); }
void put(codec::Writer& w, const Snapshots& m) { put_list(w, m.snapshots); }
void put(codec::Writer& w, const Combat& m) { put_list(w, m.records); }

// --- reading ---

template <class T>
codec::Status take(codec::Reader& r, T& record) {
  return codec::decode(r, record);
}

codec::Status take(codec::Reader& r, RosterEntry& e) {
  codec::u128 number = 0;
  if (codec::Status s = r.read_leb128<128>(number); !s) return s;
  e.peer = peer_from_number(number);
  for (std::uint8_t* byte :
       {&e.player_index, &e.team, &e.team_index, &e.primary, &e.secondary, &e.special}) {
    if (codec::Status s = r.read_byte(*byte); !s) return s;
  }
  return r.read_leb128<32>(e.reforges);
}

codec::Status take(codec::Reader& r, CombatRecord& record) {
  return weapons::decode_combat_record(r, record);
}

// A count, then the items one after another; the first failing item fails the list.
template <class T>
codec::Status take_list(codec::Reader& r, std::vector<T>& items) {
  std::uint64_t count = 0;
  if (codec::Status s = r.read_leb128<64>(count); !s) return s;
  items.reserve(detail::list_reservation(count, r.remaining(), detail::RESERVE_LIMIT<T>));
  // Every item takes at least one byte, so a count beyond the packet ends in Truncated.
  for (std::uint64_t i = 0; i < count; ++i) {
    if (codec::Status s = take(r, items.emplace_back()); !s) return s;
  }
  return {};
}

codec::Status take(codec::Reader& r, MatchStart& m) {
  codec::Status s;
  (void)((s = take_list(r, m.roster)) && (s = codec::decode(r, m.length)) &&
         (s = codec::decode(r, m.mode)));
  return s;
}

codec::Status take(codec::Reader& r, SimEvents& m) { return take_list(r, m.events); }
codec::Status take(codec::Reader& r, Snapshots& m) { return take_list(r, m.snapshots); }
codec::Status take(codec::Reader& r, Combat& m) { return take_list(r, m.records); }

template <std::size_t... I>
codec::Status take_variant(codec::Reader& r, NetMsg& msg, std::uint32_t tag,
                           std::index_sequence<I...>) {
  codec::Status status = codec::Error::UnknownTag;
  (void)((tag == I ? (status = take(r, msg.emplace<I>()), true) : false) || ...);
  return status;
}

constexpr Channel CHANNELS[NET_MSG_TAGS] = {
    Channel::Reliable,    // LobbyInfo
    Channel::Reliable,    // MatchStart
    Channel::Reliable,    // ChosenMode
    Channel::Reliable,    // Vote
    Channel::Unreliable,  // HostState
    Channel::Reliable,    // SimEvents
    Channel::Unreliable,  // Snapshots
    Channel::Unreliable,  // Combat
    Channel::Unreliable,  // Clock
    Channel::Reliable,    // MatchEnd
};

}  // namespace

Channel message_channel(const NetMsg& msg) { return CHANNELS[msg.index()]; }

void write_net_msg(const NetMsg& msg, std::vector<std::uint8_t>& out) {
  codec::Writer w(out);
  w.write_leb128(static_cast<std::uint32_t>(msg.index()));
  std::visit([&w](const auto& m) { put(w, m); }, msg);
}

eng::codec::Result<NetMsg> read_net_msg(std::span<const std::uint8_t> packet) {
  codec::Reader r(packet);
  std::uint32_t tag = 0;
  if (codec::Status s = r.read_leb128<32>(tag); !s) return s.error();
  NetMsg msg;
  if (codec::Status s = take_variant(r, msg, tag, std::make_index_sequence<NET_MSG_TAGS>{}); !s) {
    return s.error();
  }
  return msg;
}

}  // namespace quillmere::net
