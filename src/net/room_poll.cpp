// The room poll and its receive table.
#include "net/room_poll.hpp"

#include <algorithm>
#include <cmath>
#include <string>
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

// Whether a host's message from `sender` applies: from the host of this view it does. From the
// peer that hosts once this view sees the host's drop, the sender may only have seen that drop
// first: a reliable message waits for this view to catch up, a periodic one is dropped unheard
// (the next replaces it). From anyone else it is refused, and said so, but for a mode
// announcement: a peer that has not yet heard of a smaller member takes itself for the host.
enum class HostWord : std::uint8_t { Periodic, Reliable, Announcement };

// Only the newest of each kind waits: a later end or mode replaces an earlier one.
void hold_host_message(RoomPoll& poll, const PeerId& sender, const NetMsg& msg) {
  std::vector<HeldHostMessage>& held = poll.socket.write().held_host;
  std::erase_if(held, [&](const HeldHostMessage& entry) {
    return entry.sender == sender && entry.msg.index() == msg.index();
  });
  held.push_back({sender, msg, poll.now});
}

bool host_says(RoomPoll& poll, const PeerId& sender, std::string_view message, HostWord word,
               const NetMsg* held = nullptr) {
  const Lobby& lobby = poll.lobby.read();
  if (names_host(lobby, sender)) return true;
  if (heir_of_view_host(lobby, sender)) {
    if (word != HostWord::Periodic && held) hold_host_message(poll, sender, *held);
    return false;
  }
  if (word == HostWord::Announcement) {
    eng::log::logger("quillmere::net")
        ->debug("ignoring {} from {}: that peer does not host the room", message,
                peer_text(sender));
    return false;
  }
  warn_not_host(poll.socket.write().warnings, poll.now, message, sender);
  return false;
}

std::string_view host_message_name(const NetMsg& msg) {
  return std::holds_alternative<MatchEnd>(msg) ? "MatchEnd" : "ChosenMode";
}

// Held host messages apply once this view names their sender host; they go when it settles on
// another host, or waits too long for it.
void apply_held_host_messages(RoomPoll& poll) {
  if (poll.socket.read().held_host.empty()) return;
  std::vector<HeldHostMessage> held = std::exchange(poll.socket.write().held_host, {});
  for (HeldHostMessage& entry : held) {
    const Lobby& lobby = poll.lobby.read();
    if (names_host(lobby, entry.sender)) {
      apply_net_msg(poll, entry.sender, Channel::Reliable, std::move(entry.msg));
    } else if (heir_of_view_host(lobby, entry.sender) &&
               poll.now - entry.since < CATCH_UP_SECONDS) {
      poll.socket.write().held_host.push_back(std::move(entry));
    } else if (std::holds_alternative<MatchEnd>(entry.msg)) {
      warn_not_host(poll.socket.write().warnings, poll.now, host_message_name(entry.msg),
                    entry.sender);
    }
  }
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
    log_dropped_packet(poll.socket.write().warnings, poll.now, Channel::Reliable, sender);
    return;
  }
  const bool hosts = names_host(lobby, sender);
  if (!hosts && !start_of_new_host(lobby, sender, roster_peers(start))) {
    warn_not_host(poll.socket.write().warnings, poll.now, "MatchStart", sender);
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
  if (!host_says(poll, sender, "HostState", HostWord::Periodic)) return;
  // A score that is not a number keeps ours; anything else the check refuses drops it all.
  for (std::size_t team = 0; team < host.scores.size(); ++team) {
    if (std::isnan(host.scores[team])) host.scores[team] = poll.mode_state.read().scores[team];
  }
  if (const std::optional<MessageFault> fault = host_state_fault(host)) {
    const std::string peer = peer_text(sender);
    eng::log::warn_limited_at(poll.socket.write().warnings, eng::log::line_time(poll.now),
                              *eng::log::logger("quillmere::net"),
                              fmt::format("{}|HostState|{}", peer, message_fault_name(*fault)),
                              "dropping HostState from {}: {}", peer, message_fault_name(*fault));
    return;
  }
  modes::HostState state{host.scores, {}, poll.clock.read().elapsed};
  for (const ZoneEntry& zone : host.zones) state.zones.push_back({zone.progress, zone.owner});
  modes::apply_host_state(poll.mode_state.write(), poll.clock.write(), state);
}

// Who drives each slot and with what: the champions once they exist (take-overs and loadout
// changes change them), before that the roster the match starts from.
std::vector<SlotOwner> slot_owners(RoomPoll& poll) {
  std::vector<SlotOwner> owners;
  if (poll.champions) {
    for (auto&& item : *poll.champions) {
      const sim::Champion& c = std::get<1>(item);
      owners.push_back(
          {c.slot, c.team, c.controller, {c.primary, c.secondary, c.special}, c.downs});
    }
  }
  if (owners.empty()) {
    for (const SlotRecord& record : poll.setup.read().slots) {
      owners.push_back({record.slot,
                        record.team,
                        record.controller,
                        {record.primary, record.secondary, record.special}});
    }
  }
  return owners;
}

// What this poll judges the sender's messages by. Every slot's items join those it was seen with
// this match.
struct SenderView {
  std::vector<SlotOwner> owners;
  std::vector<SlotOwner> after_takeover;
};

SenderView sender_view(RoomPoll& poll, const PeerId& sender) {
  SenderView view{slot_owners(poll), {}};
  MatchLedger& match = poll.socket.write().match;
  for (const SlotOwner& owner : view.owners) match.note_items(owner.slot, owner.rows);
  view.after_takeover = owners_after_takeover(view.owners, poll.lobby.read(), sender);
  return view;
}

Admission admission(RoomPoll& poll, const SenderView& view, const PeerId& sender) {
  RoomSocket& socket = poll.socket.write();
  return Admission{poll.ledger.of(sender),
                   slots_driven_by(view.owners, sender),
                   slots_driven_by(view.after_takeover, sender),
                   view.owners,
                   socket.match,
                   &poll.mode_state.read(),
                   poll.now,
                   socket.warnings};
}

// Applies what the sender's frame budget and its champions' items allow of its held events; the
// rest waits.
void admit_held(RoomPoll& poll, HeldEvents& held) {
  const SenderView view = sender_view(poll, held.sender);
  Admission a = admission(poll, view, held.sender);
  const std::vector<SimEvent> kept = admit_events(held, a);
  if (kept.empty()) return;
  std::vector<SimEvent>& local = poll.bus.write().local;
  local.insert(local.end(), kept.begin(), kept.end());
}

// Events held from earlier frames go first, each sender's in the order it sent them; none
// outlives the match it was sent in, and neither does what the match's senders made.
void admit_held_events(RoomPoll& poll) {
  if (!takes_events(poll)) {
    const RoomSocket& socket = poll.socket.read();
    if (!socket.held_events.empty() || !socket.match.empty()) {
      poll.socket.write().held_events.clear();
      poll.socket.write().match = MatchLedger{};
    }
    return;
  }
  if (poll.socket.read().held_events.empty()) return;
  std::vector<HeldEvents>& held = poll.socket.write().held_events;
  for (HeldEvents& entry : held) admit_held(poll, entry);
  std::erase_if(held, [](const HeldEvents& entry) { return entry.events.empty(); });
}

void receive_events(RoomPoll& poll, const PeerId& sender, SimEvents events) {
  if (!takes_events(poll)) return;
  // What came after a silence may have been sent any time during it.
  std::optional<double>& last = poll.socket.write().match.of(sender).last_reliable;
  const double earliest = last ? std::min(*last, poll.now) : poll.now;
  last = poll.now;
  std::vector<HeldEvents>& held = poll.socket.write().held_events;
  auto it = std::find_if(held.begin(), held.end(),
                         [&](const HeldEvents& entry) { return entry.sender == sender; });
  if (it == held.end()) it = held.insert(held.end(), HeldEvents{sender, {}, {}, std::nullopt});
  it->hold(events.events, earliest);
  admit_held(poll, *it);
  if (it->events.empty()) held.erase(it);
}

// Where the sender says its champions stand, for the slots it drives in this view.
void note_snapshot_places(RoomPoll& poll, const PeerId& sender, const Snapshots& snapshots) {
  if (!in_match(poll)) return;
  Snapshots usable = snapshots;
  keep_usable_snapshots(usable);
  const std::vector<SlotOwner> owners = slot_owners(poll);
  MatchLedger& match = poll.socket.write().match;
  for (const PeerSnapshot& snapshot : usable.snapshots) {
    const bool drives = std::any_of(owners.begin(), owners.end(), [&](const SlotOwner& o) {
      return o.slot == snapshot.slot && o.controller.is_remote() && o.controller.peer == sender;
    });
    if (drives) match.note_position(snapshot.slot, poll.now, snapshot.position);
  }
}

// What this peer sees of its own match each frame: where the champions it drives stand (and
// where the others stood at the start, before their first snapshot), the cores lying, and the
// knock-outs its own champions took.
void observe_match(RoomPoll& poll) {
  if (!in_match(poll) || !poll.champions) return;
  for (auto&& item : *poll.champions) {
    const sim::Champion& c = std::get<1>(item);
    if (c.slot >= NAMED_SLOTS) continue;
    if (!c.controller.is_remote() || poll.socket.read().match.slots[c.slot].track.empty())
      poll.socket.write().match.note_position(c.slot, poll.now, c.position);
  }
  if (!poll.mode_state.read().cores.empty())
    poll.socket.write().match.note_cores(poll.mode_state.read(), poll.now);
  for (const SimEvent& event : poll.bus.read().outgoing) {
    if (const auto* ko = std::get_if<Knockout>(&event))
      poll.socket.write().match.note_knockout(ko->attacker, poll.now);
  }
}

void receive_combat(RoomPoll& poll, const PeerId& sender, Combat combat) {
  if (!in_match(poll)) return;
  const SenderView view = sender_view(poll, sender);
  Admission a = admission(poll, view, sender);
  const std::vector<CombatRecord> kept = admit_records(std::move(combat.records), a);
  for (const CombatRecord& record : kept)
    weapons::apply_remote_combat(poll.commands, poll.sfx.write(), poll.vfx.write(), record);
}

void drain_channel(RoomPoll& poll, Channel channel) {
  for (eng::Packet& packet : poll.socket.read().link->receive(static_cast<std::size_t>(channel))) {
    const PeerId sender = peer_from_socket(packet.from);
    eng::codec::Result<NetMsg> msg = read_net_msg(packet.data);
    if (!msg) {
      log_dropped_packet(poll.socket.write().warnings, poll.now, channel, sender);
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
            const NetMsg held = chosen;
            if (host_says(poll, sender, "ChosenMode", HostWord::Announcement, &held))
              poll.lobby.write().chosen_mode = static_cast<std::uint8_t>(chosen.mode);
          },
          [&](const Vote& vote) {
            if (in_match(poll) && poll.clock.read().phase == sim::MatchPhase::Playing) return;
            lobby_vote_received(poll.lobby.write(), sender, vote.mode);
          },
          [&](HostState& host) { receive_host_state(poll, sender, std::move(host)); },
          [&](SimEvents& events) { receive_events(poll, sender, std::move(events)); },
          [&](const Snapshots& snapshots) {
            note_snapshot_places(poll, sender, snapshots);
            if (poll.champions) receive_snapshots(*poll.champions, sender, snapshots);
          },
          [&](Combat& combat) { receive_combat(poll, sender, std::move(combat)); },
          [&](const Clock& clock) {
            const bool hosting = is_host(poll.lobby.read());
            const bool applies = in_match(poll) && !hosting;
            if (applies && !host_says(poll, sender, "Clock", HostWord::Periodic)) return;
            receive_clock(poll.clock.write(), clock, in_match(poll), hosting);
          },
          [&](const MatchEnd& end) {
            const NetMsg held = end;
            if (!host_says(poll, sender, "MatchEnd", HostWord::Reliable, &held)) return;
            const std::array<float, 2> scores =
                match_end_scores(end, poll.mode_state.read().scores);
            modes::apply_host_match_end(poll.mode_state.write(), poll.clock.write(), scores);
          },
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
  RoomPoll poll{.socket = socket,
                .lobby = lobby,
                .setup = setup,
                .bus = bus,
                .state = state->current,
                .next = next,
                .clock = match.clock,
                .mode_state = match.mode_state,
                .commands = commands,
                .sfx = match.sfx,
                .vfx = match.vfx,
                .champions = &match.champions,
                .names = match.names ? &*match.names : nullptr,
                .banners = &match.banners,
                .now = match.time->real_elapsed_secs()};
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
  apply_held_host_messages(poll);
  if (held_start_ready(poll)) {
    RoomSocket& room = poll.socket.write();
    const MatchStart held = *std::exchange(room.held_start, std::nullopt);
    room.held_from.reset();
    start_from(poll, held);
  }
  observe_match(poll);
  // Snapshots first: they tell where the champions stood whose events are judged next.
  drain_channel(poll, Channel::Unreliable);
  admit_held_events(poll);
  drain_channel(poll, Channel::Reliable);
  const bool follower = !is_host(poll.lobby.read());
  if (poll.clock.read().follower != follower) poll.clock.write().follower = follower;
  send_announcements(poll);
  send_outgoing(poll);
}

}  // namespace quillmere::net
