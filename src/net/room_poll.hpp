// The once-a-frame drain of the room socket: peers coming and going, every received message
// checked and applied by the receive table, then this peer's announcements, gameplay events and
// combat records sent.
#pragma once

#include <cstddef>

#include "eng/app/state.hpp"
#include "eng/app/system_param.hpp"
#include "eng/ecs/commands.hpp"
#include "modes/mode_state.hpp"
#include "net/net_msg.hpp"
#include "net/room_socket.hpp"
#include "net/sender_checks.hpp"
#include "shared/app_state.hpp"
#include "shared/banner_request.hpp"
#include "shared/event_bus.hpp"
#include "shared/lobby.hpp"
#include "shared/match_setup.hpp"
#include "shared/sfx_queue.hpp"
#include "shared/vfx_queue.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"

namespace quillmere::net {

// One reliable message stays small: outgoing events leave in messages of at most this many.
inline constexpr std::size_t EVENTS_PER_MESSAGE = 200;

// What the receive table reads and writes while one poll runs.
struct RoomPoll {
  RoomSocket& socket;
  Lobby& lobby;
  MatchSetup& setup;
  EventBus& bus;
  AppState state;
  eng::NextState<AppState>& next;
  sim::MatchClock& clock;
  modes::ModeState& mode_state;
  eng::Commands& commands;
  audio::SfxQueue& sfx;
  vfx::VfxQueue& vfx;
  // The match's champions, which snapshots move and a take-over hands on, and the names its
  // banner shows; without them snapshots and take-overs change nothing.
  eng::Query<sim::Champion&>* champions = nullptr;
  const ChampionNames* names = nullptr;
  // Take-overs and the room's loss announce themselves here; the kill feed shows the newest.
  eng::MessageWriter<ui::BannerRequest>* banners = nullptr;
  // What each sender's messages have cost in this poll.
  FrameLedger ledger{};
};

// Applies one decoded message from `sender` that arrived on `channel`, under the guards of the
// receive table; a message on the other channel than its own is ignored.
void apply_net_msg(RoomPoll& poll, const PeerId& sender, Channel channel, NetMsg msg);

// The outgoing events as SimEvents messages of at most EVENTS_PER_MESSAGE, in order.
std::vector<SimEvents> chunk_events(std::vector<SimEvent> events);

// Runs while the room socket exists, in every state.
void poll_net_socket(eng::ResMut<RoomSocket> socket, eng::ResMut<Lobby> lobby,
                     eng::ResMut<MatchSetup> setup, eng::ResMut<EventBus> bus,
                     eng::Res<eng::State<AppState>> state,
                     eng::ResMut<eng::NextState<AppState>> next, eng::ResMut<sim::MatchClock> clock,
                     eng::ResMut<modes::ModeState> mode_state, eng::ResMut<audio::SfxQueue> sfx,
                     eng::ResMut<vfx::VfxQueue> vfx, eng::MessageWriter<ui::BannerRequest> banners,
                     eng::Option<eng::Res<ChampionNames>> names,
                     eng::Query<sim::Champion&> champions, eng::Commands commands);

}  // namespace quillmere::net
