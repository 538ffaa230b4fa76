// The room poll and its receive table.
#include "net/room_poll.hpp"

#include <algorithm>
#include <cmath>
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
  return in_match(poll) || poll.next.read().pending == AppState::Match;
}

// The host's reliable start is never resent, so one that comes while this match is ending is
// held and applied once the match has been left.
bool match_ending(const RoomPoll& poll) {
  const sim::MatchClock& clock = poll.clock.read();
  return in_match(poll) && (clock.phase == sim::MatchPhase::Finished ||
                            clock.phase == sim::MatchPhase::Over || clock.force_end);
}

void start_from(RoomPoll& poll, const MatchStart& start) {
  const PeerId own_id = *poll.lobby.read().own_id;
  start_match_from_roster(poll.lobby.write(), poll.setup.write(), poll.bus.write(),
                          poll.next.write(), own_id, start.roster, start.length, start.mode);
}

std::vector<PeerId> roster_peers(const MatchStart& start) {
  std::vector<PeerId> peers;
  for (const RosterEntry& entry : start.roster) peers.push_back(entry.peer);
  return peers;
}

void receive_match_start(RoomPoll& poll, const PeerId& sender, MatchStart start) {
  const Lobby& lobby = poll.lobby.read();
  if (!lobby.own_id) return;
  if (match_start_fault(start)) {
    log_dropped_packet(Channel::Reliable, sender);
    return;
  }
  const bool hosts = names_host(lobby, sender);
  if (!hosts && !start_of_new_host(lobby, sender, roster_peers(start))) {
    warn_not_host("MatchStart", sender);
    return;
  }
  if (in_match(poll) && !match_ending(poll)) return;
  if (!hosts || match_ending(poll)) {
    RoomSocket& socket = poll.socket.write();
    socket.held_start = std::move(start);
    socket.held_from = hosts ? std::nullopt : std::optional<PeerId>(sender);
    return;
  }
  if (poll.socket.read().held_start || poll.socket.read().held_from) {
    poll.socket.write().held_start.reset();
    poll.socket.write().held_from.reset();
  }
  start_from(poll, start);
}

// A held start applies once the match is left and, for a new host's, once this view names it.
bool held_start_ready(const RoomPoll& poll) {
  const RoomSocket& socket = poll.socket.read();
  if (!socket.held_start || in_match(poll) || !poll.lobby.read().own_id) return false;
  return !socket.held_from || names_host(poll.lobby.read(), *socket.held_from);
}

void receive_host_state(RoomPoll& poll, const PeerId& sender, HostState host) {
  if (!in_match(poll) || is_host(poll.lobby.read())) return;
  if (!from_view_host(poll.lobby.read(), sender, "HostState")) return;
  // A score that is not a number keeps ours; anything else the check refuses drops it all.
  for (std::size_t team = 0; team < host.scores.size(); ++team) {
    if (std::isnan(host.scores[team])) host.scores[team] = poll.mode_state.read().scores[team];
  }
  if (const std::optional<MessageFault> fault = host_state_fault(host)) {
    eng::log::logger("quillmere::net")
        ->warn("dropping HostState from {}: {}", peer_text(sender), message_fault_name(*fault));
    return;
  }
  modes::HostState state{host.scores, {}, poll.clock.read().elapsed};
  for (const ZoneEntry& zone : host.zones) state.zones.push_back({zone.progress, zone.owner});
  modes::apply_host_state(poll.mode_state.write(), poll.clock.write(), state);
}

// Who drives each slot: the champions once they exist (take-overs change them), before that
// the roster the match starts from.
std::vector<SlotOwner> slot_owners(RoomPoll& poll) {
  std::vector<SlotOwner> owners;
  if (poll.champions) {
    for (auto&& item : *poll.champions) {
      const sim::Champion& c = std::get<1>(item);
      owners.push_back({c.slot, c.team, c.controller});
    }
  }
  if (owners.empty()) {
    for (const SlotRecord& record : poll.setup.read().slots)
      owners.push_back({record.slot, record.team, record.controller});
  }
  return owners;
}

// Applies what the sender's frame budget allows of its held events; the rest waits.
void admit_held(RoomPoll& poll, HeldEvents& held) {
  const std::vector<SimEvent> kept = admit_events(held.events, poll.ledger.of(held.sender),
                                                  slots_driven_by(slot_owners(poll), held.sender));
  if (kept.empty()) return;
  std::vector<SimEvent>& local = poll.bus.write().local;
  local.insert(local.end(), kept.begin(), kept.end());
}

// Events held from earlier frames go first, each sender's in the order it sent them; none
// outlives the match it was sent in.
void admit_held_events(RoomPoll& poll) {
  if (poll.socket.read().held_events.empty()) return;
  std::vector<HeldEvents>& held = poll.socket.write().held_events;
  if (!takes_events(poll)) held.clear();
  for (HeldEvents& entry : held) admit_held(poll, entry);
  std::erase_if(held, [](const HeldEvents& entry) { return entry.events.empty(); });
}

void receive_events(RoomPoll& poll, const PeerId& sender, SimEvents events) {
  if (!takes_events(poll)) return;
  std::vector<HeldEvents>& held = poll.socket.write().held_events;
  auto it = std::find_if(held.begin(), held.end(),
                         [&](const HeldEvents& entry) { return entry.sender == sender; });
  if (it == held.end()) it = held.insert(held.end(), HeldEvents{sender, {}});
  it->events.insert(it->events.end(), events.events.begin(), events.events.end());
  admit_held(poll, *it);
  if (it->events.empty()) held.erase(it);
}

void receive_combat(RoomPoll& poll, const PeerId& sender, Combat combat) {
  if (!in_match(poll)) return;
  const std::vector<CombatRecord> kept =
      admit_records(std::move(combat.records), poll.ledger.of(sender),
                    slots_driven_by(slot_owners(poll), sender));
  for (const CombatRecord& record : kept)
    weapons::apply_remote_combat(poll.commands, poll.sfx.write(), poll.vfx.write(), record);
}

void drain_channel(RoomPoll& poll, Channel channel) {
  for (eng::Packet& packet : poll.socket.read().link->receive(static_cast<std::size_t>(channel))) {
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
  lobby_peer_connected(poll.lobby.write());
  if (poll.lobby.read().local_entry)
    send_to_peer(poll.socket.write(), peer, Channel::Reliable, own_info(poll.lobby.read()));
}

void take_over_slots(RoomPoll& poll, const std::optional<PeerId>& dropped,
                     const PeerId& new_owner) {
  if (!poll.champions || !poll.names) return;
  handle_slot_takeover(poll.commands, *poll.champions, *poll.banners, *poll.names, dropped,
                       *poll.lobby.read().own_id, new_owner);
}

void peer_disconnected(RoomPoll& poll, const PeerId& peer) {
  eng::log::logger("quillmere::net")->info("peer disconnected: {}", peer_text(peer));
  lobby_member_left(poll.lobby.write(), peer);
  if (const std::optional<PeerId> owner = disconnect_new_owner(poll.lobby.read()))
    take_over_slots(poll, peer, *owner);
}

void apply_peer_changes(RoomPoll& poll, const eng::PeerChanges& changes) {
  for (const eng::PeerChange& change : changes.changes) {
    const PeerId peer = peer_from_socket(change.peer);
    if (change.state == eng::PeerState::Connected) {
      peer_connected(poll, peer);
    } else {
      peer_disconnected(poll, peer);
    }
  }
}

void discard_outgoing(PollRes<EventBus>& bus) {
  if (bus.read().outgoing.empty() && bus.read().outgoing_combat.empty()) return;
  bus.write().outgoing.clear();
  bus.write().outgoing_combat.clear();
}

// Dropped by the room: every slot is this peer's now, as on a signalling loss, but the player
// is told plainly that this match is no longer the room's.
void room_lost(RoomPoll& poll) {
  eng::log::logger("quillmere::net")
      ->warn("lost the room: the other peers dropped this one; the match goes on here with bots");
  poll.banners->write(ui::BannerRequest{std::string(ROOM_LOST_TEXT), TAKEOVER_BANNER_COLOUR,
                                        ROOM_LOST_BANNER_SECONDS});
}

void signalling_lost(RoomPoll& poll, bool dropped) {
  if (!poll.lobby.read().error) {
    if (const std::optional<PeerId> own_id = poll.lobby.read().own_id)
      take_over_slots(poll, std::nullopt, *own_id);
    lobby_signalling_lost(poll.lobby.write(), dropped ? ROOM_LOST_TEXT : SIGNALLING_LOST_TEXT);
    poll.clock.write().follower = false;
    if (dropped) room_lost(poll);
  }
  discard_outgoing(poll.bus);
}

// Each announcement goes once per change: what was sent is written only when it differs.
void send_announcements(RoomPoll& poll) {
  const Lobby& lobby = poll.lobby.read();
  if (is_host(lobby) && lobby.chosen_mode != lobby.sent_mode) {
    poll.lobby.write().sent_mode = lobby.chosen_mode;
    if (const auto mode = modes::mode_from_byte(lobby.chosen_mode))
      broadcast_on_channel(poll.socket.write(), Channel::Reliable, ChosenMode{*mode});
  }
  if (lobby.my_vote != NO_MODE && lobby.my_vote != lobby.sent_vote) {
    poll.lobby.write().sent_vote = lobby.my_vote;
    if (const auto mode = modes::mode_from_byte(lobby.my_vote))
      broadcast_on_channel(poll.socket.write(), Channel::Reliable, Vote{*mode});
  }
  if (lobby.local_entry && lobby.sent_entry != lobby.local_entry) {
    poll.lobby.write().sent_entry = lobby.local_entry;
    broadcast_on_channel(poll.socket.write(), Channel::Reliable, own_info(lobby));
  }
}

void send_outgoing(RoomPoll& poll) {
  if (!poll.bus.read().outgoing.empty()) {
    for (SimEvents& chunk : chunk_events(std::exchange(poll.bus.write().outgoing, {})))
      broadcast_on_channel(poll.socket.write(), Channel::Reliable, std::move(chunk));
  }
  if (!poll.bus.read().outgoing_combat.empty()) {
    broadcast_on_channel(poll.socket.write(), Channel::Unreliable,
                         Combat{std::exchange(poll.bus.write().outgoing_combat, {})});
  }
}

}  // namespace

void apply_net_msg(RoomPoll& poll, const PeerId& sender, Channel channel, NetMsg msg) {
  if (message_channel(msg) != channel) return;
  std::visit(
      Overloaded{
          [&](const LobbyInfo& info) { lobby_member_announced(poll.lobby.write(), sender, info); },
          [&](MatchStart& start) { receive_match_start(poll, sender, std::move(start)); },
          [&](const ChosenMode& chosen) {
            if (from_view_host(poll.lobby.read(), sender, "ChosenMode"))
              poll.lobby.write().chosen_mode = static_cast<std::uint8_t>(chosen.mode);
          },
          [&](const Vote& vote) {
            if (in_match(poll) && poll.clock.read().phase == sim::MatchPhase::Playing) return;
            lobby_vote_received(poll.lobby.write(), sender, vote.mode);
          },
          [&](HostState& host) { receive_host_state(poll, sender, std::move(host)); },
          [&](SimEvents& events) { receive_events(poll, sender, std::move(events)); },
          [&](const Snapshots& snapshots) {
            if (poll.champions) receive_snapshots(*poll.champions, sender, snapshots);
          },
          [&](Combat& combat) { receive_combat(poll, sender, std::move(combat)); },
          [&](const Clock& clock) {
            const bool hosting = is_host(poll.lobby.read());
            const bool applies = in_match(poll) && !hosting;
            if (applies && !from_view_host(poll.lobby.read(), sender, "Clock")) return;
            receive_clock(poll.clock.write(), clock, in_match(poll), hosting);
          },
          [&](const MatchEnd& end) {
            if (!from_view_host(poll.lobby.read(), sender, "MatchEnd")) return;
            const std::array<float, 2> scores =
                match_end_scores(end, poll.mode_state.read().scores);
            modes::apply_host_match_end(poll.mode_state.write(), poll.clock.write(), scores);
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
                     eng::ResMut<eng::NextState<AppState>> next, RoomMatchParams match,
                     eng::Commands commands) {
  RoomPoll poll{socket,           lobby,    setup,     bus,      state->current, next, match.clock,
                match.mode_state, commands, match.sfx, match.vfx};
  poll.champions = &match.champions;
  poll.names = match.names ? &*match.names : nullptr;
  poll.banners = &match.banners;
  if (!poll.lobby.read().own_id) {
    if (const auto id = poll.socket.read().link->own_id())
      poll.lobby.write().own_id = peer_from_socket(*id);
  }
  const eng::PeerChanges changes = poll.socket.read().link->peer_changes();
  if (changes.signalling_lost) {
    signalling_lost(poll, changes.room_lost);
    return;
  }
  apply_peer_changes(poll, changes);
  if (held_start_ready(poll)) {
    RoomSocket& room = poll.socket.write();
    const MatchStart held = *std::exchange(room.held_start, std::nullopt);
    room.held_from.reset();
    start_from(poll, held);
  }
  admit_held_events(poll);
  drain_channel(poll, Channel::Reliable);
  drain_channel(poll, Channel::Unreliable);
  const bool follower = !is_host(poll.lobby.read());
  if (poll.clock.read().follower != follower) poll.clock.write().follower = follower;
  send_announcements(poll);
  send_outgoing(poll);
}

}  // namespace quillmere::net
