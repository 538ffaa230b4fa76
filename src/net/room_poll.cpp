// The room poll and its receive table.
#include "net/room_poll.hpp"

#include <utility>
#include <variant>

#include "eng/core/log.hpp"
#include "modes/host_state.hpp"
#include "net/match_roster.hpp"
#include "net/match_sync.hpp"
#include "net/message_checks.hpp"
#include "net/peer_order.hpp"
#include "net/room_send.hpp"
#include "net/room_state.hpp"
#include "net/slot_takeover.hpp"
#include "ui/banner.hpp"
#include "weapons/remote_combat.hpp"

namespace quillmere::net {
namespace {

template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};

bool in_match(const RoomPoll& poll) { return poll.state == AppState::Match; }

// A match is running, or a start this frame has asked for one: events belong to it. Anything
// else would pile up in the lobby and replay another match's events in the next one.
bool takes_events(const RoomPoll& poll) {
  return in_match(poll) || poll.next.pending == AppState::Match;
}

// The host's reliable start is never resent, so one that comes while this match is ending is
// held and applied once the match has been left.
bool match_ending(const RoomPoll& poll) {
  return in_match(poll) && (poll.clock.phase == sim::MatchPhase::Finished ||
                            poll.clock.phase == sim::MatchPhase::Over || poll.clock.force_end);
}

void start_from(RoomPoll& poll, const MatchStart& start) {
  start_match_from_roster(poll.lobby, poll.setup, poll.bus, poll.next, *poll.lobby.own_id,
                          start.roster, start.length, start.mode);
}

void receive_match_start(RoomPoll& poll, const PeerId& sender, MatchStart start) {
  if (!poll.lobby.own_id) return;
  if (match_start_fault(start)) {
    log_dropped_packet(Channel::Reliable, sender);
    return;
  }
  if (match_ending(poll)) {
    poll.socket.held_start = std::move(start);
    return;
  }
  if (in_match(poll)) return;
  poll.socket.held_start.reset();
  start_from(poll, start);
}

void receive_host_state(RoomPoll& poll, const HostState& host) {
  if (!in_match(poll) || is_host(poll.lobby)) return;
  modes::HostState state{host.scores, {}, poll.clock.elapsed};
  for (const ZoneEntry& zone : host.zones) state.zones.push_back({zone.progress, zone.owner});
  modes::apply_host_state(poll.mode_state, poll.clock, state);
}

void receive_events(RoomPoll& poll, SimEvents events) {
  if (!takes_events(poll)) return;
  poll.bus.local.insert(poll.bus.local.end(), events.events.begin(), events.events.end());
}

void receive_combat(RoomPoll& poll, const Combat& combat) {
  if (!in_match(poll)) return;
  for (const CombatRecord& record : combat.records)
    weapons::apply_remote_combat(poll.commands, poll.sfx, poll.vfx, record);
}

void drain_channel(RoomPoll& poll, Channel channel) {
  for (eng::Packet& packet : poll.socket.link->receive(static_cast<std::size_t>(channel))) {
    const PeerId sender = peer_from_socket(packet.from);
    eng::codec::Result<NetMsg> msg = read_net_msg(packet.data);
    if (!msg) {
      log_dropped_packet(channel, sender);
      continue;
    }
    apply_net_msg(poll, sender, channel, std::move(*msg));
  }
}

LobbyInfo own_info(const Lobby& lobby) {
  const LobbyEntry& entry = *lobby.local_entry;
  return LobbyInfo{entry.primary, entry.secondary, entry.special, lobby.level, lobby.reforges};
}

void peer_connected(RoomPoll& poll, const PeerId& peer) {
  eng::log::logger("quillmere::net")->info("peer connected: {}", peer_text(peer));
  lobby_peer_connected(poll.lobby);
  if (poll.lobby.local_entry)
    send_to_peer(poll.socket, peer, Channel::Reliable, own_info(poll.lobby));
}

void take_over_slots(RoomPoll& poll, const std::optional<PeerId>& dropped,
                     const PeerId& new_owner) {
  if (!poll.champions || !poll.feed || !poll.names) return;
  handle_slot_takeover(poll.commands, *poll.champions, **poll.feed, *poll.names, dropped,
                       *poll.lobby.own_id, new_owner);
}

void peer_disconnected(RoomPoll& poll, const PeerId& peer) {
  eng::log::logger("quillmere::net")->info("peer disconnected: {}", peer_text(peer));
  lobby_member_left(poll.lobby, peer);
  if (const std::optional<PeerId> owner = disconnect_new_owner(poll.lobby))
    take_over_slots(poll, peer, *owner);
}

void discard_outgoing(EventBus& bus) {
  bus.outgoing.clear();
  bus.outgoing_combat.clear();
}

// Dropped by the room: every slot is this peer's now, as on a signalling loss, but the player
// is told plainly that this match is no longer the room's.
void room_lost(RoomPoll& poll) {
  eng::log::logger("quillmere::net")
      ->warn("lost the room: the other peers dropped this one; the match goes on here with bots");
  if (poll.feed)
    ui::set_banner(**poll.feed, std::string(ROOM_LOST_TEXT), TAKEOVER_BANNER_COLOUR,
                   ROOM_LOST_BANNER_SECONDS);
}

void signalling_lost(RoomPoll& poll, bool dropped) {
  if (!poll.lobby.error) {
    if (poll.lobby.own_id) take_over_slots(poll, std::nullopt, *poll.lobby.own_id);
    lobby_signalling_lost(poll.lobby, dropped ? ROOM_LOST_TEXT : SIGNALLING_LOST_TEXT);
    poll.clock.follower = false;
    if (dropped) room_lost(poll);
  }
  discard_outgoing(poll.bus);
}

void send_announcements(RoomPoll& poll) {
  Lobby& lobby = poll.lobby;
  if (is_host(lobby) && lobby.chosen_mode != lobby.sent_mode) {
    lobby.sent_mode = lobby.chosen_mode;
    if (const auto mode = modes::mode_from_byte(lobby.chosen_mode))
      broadcast_on_channel(poll.socket, Channel::Reliable, ChosenMode{*mode});
  }
  if (lobby.my_vote != NO_MODE && lobby.my_vote != lobby.sent_vote) {
    lobby.sent_vote = lobby.my_vote;
    if (const auto mode = modes::mode_from_byte(lobby.my_vote))
      broadcast_on_channel(poll.socket, Channel::Reliable, Vote{*mode});
  }
  if (lobby.local_entry && lobby.sent_entry != lobby.local_entry) {
    lobby.sent_entry = lobby.local_entry;
    broadcast_on_channel(poll.socket, Channel::Reliable, own_info(lobby));
  }
}

void send_outgoing(RoomPoll& poll) {
  if (!poll.bus.outgoing.empty()) {
    for (SimEvents& chunk : chunk_events(std::exchange(poll.bus.outgoing, {})))
      broadcast_on_channel(poll.socket, Channel::Reliable, std::move(chunk));
  }
  if (!poll.bus.outgoing_combat.empty()) {
    broadcast_on_channel(poll.socket, Channel::Unreliable,
                         Combat{std::exchange(poll.bus.outgoing_combat, {})});
  }
}

}  // namespace

void apply_net_msg(RoomPoll& poll, const PeerId& sender, Channel channel, NetMsg msg) {
  if (message_channel(msg) != channel) return;
  std::visit(Overloaded{
                 [&](const LobbyInfo& info) { lobby_member_announced(poll.lobby, sender, info); },
                 [&](MatchStart& start) { receive_match_start(poll, sender, std::move(start)); },
                 [&](const ChosenMode& chosen) {
                   poll.lobby.chosen_mode = static_cast<std::uint8_t>(chosen.mode);
                 },
                 [&](const Vote& vote) {
                   if (in_match(poll) && poll.clock.phase == sim::MatchPhase::Playing) return;
                   lobby_vote_received(poll.lobby, sender, vote.mode);
                 },
                 [&](const HostState& host) { receive_host_state(poll, host); },
                 [&](SimEvents& events) { receive_events(poll, std::move(events)); },
                 [&](const Snapshots& snapshots) {
                   if (poll.champions) receive_snapshots(*poll.champions, sender, snapshots);
                 },
                 [&](const Combat& combat) { receive_combat(poll, combat); },
                 [&](const Clock& clock) {
                   receive_clock(poll.clock, clock, in_match(poll), is_host(poll.lobby));
                 },
                 [&](const MatchEnd& end) {
                   modes::apply_host_match_end(poll.mode_state, poll.clock,
                                               match_end_scores(end, poll.mode_state.scores));
                 },
                 [](const auto&) {},
             },
             msg);
}

std::vector<SimEvents> chunk_events(std::vector<SimEvent> events) {
  std::vector<SimEvents> chunks;
  for (std::size_t at = 0; at < events.size(); at += EVENTS_PER_MESSAGE) {
    const std::size_t end = std::min(events.size(), at + EVENTS_PER_MESSAGE);
    chunks.push_back(SimEvents{{events.begin() + static_cast<std::ptrdiff_t>(at),
                                events.begin() + static_cast<std::ptrdiff_t>(end)}});
  }
  return chunks;
}

void poll_net_socket(eng::ResMut<RoomSocket> socket, eng::ResMut<Lobby> lobby,
                     eng::ResMut<MatchSetup> setup, eng::ResMut<EventBus> bus,
                     eng::Res<eng::State<AppState>> state,
                     eng::ResMut<eng::NextState<AppState>> next, eng::ResMut<sim::MatchClock> clock,
                     eng::ResMut<modes::ModeState> mode_state, eng::ResMut<audio::SfxQueue> sfx,
                     eng::ResMut<vfx::VfxQueue> vfx, eng::Option<eng::ResMut<ui::KillFeed>> feed,
                     eng::Option<eng::Res<ChampionNames>> names,
                     eng::Query<sim::Champion&> champions, eng::Commands commands) {
  RoomPoll poll{*socket,     *lobby,   *setup, *bus, state->current, *next, *clock,
                *mode_state, commands, *sfx,   *vfx};
  poll.champions = &champions;
  poll.feed = feed ? &feed.res() : nullptr;
  poll.names = names ? &*names : nullptr;
  if (!poll.lobby.own_id) {
    if (const auto id = poll.socket.link->own_id()) poll.lobby.own_id = peer_from_socket(*id);
  }
  const eng::PeerChanges changes = poll.socket.link->peer_changes();
  if (changes.signalling_lost) {
    signalling_lost(poll, changes.room_lost);
    return;
  }
  for (const eng::PeerChange& change : changes.changes) {
    const PeerId peer = peer_from_socket(change.peer);
    if (change.state == eng::PeerState::Connected) {
      peer_connected(poll, peer);
    } else {
      peer_disconnected(poll, peer);
    }
  }
  if (poll.socket.held_start && !in_match(poll) && poll.lobby.own_id) {
    const MatchStart held = *std::exchange(poll.socket.held_start, std::nullopt);
    start_from(poll, held);
  }
  drain_channel(poll, Channel::Reliable);
  drain_channel(poll, Channel::Unreliable);
  poll.clock.follower = !is_host(poll.lobby);
  send_announcements(poll);
  send_outgoing(poll);
}

}  // namespace quillmere::net
