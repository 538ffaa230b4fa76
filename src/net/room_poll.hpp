// The once-a-frame drain of the room socket: peers coming and going, every received message
// checked and applied by the receive table, then this peer's announcements, gameplay events and
// combat records sent.
#pragma once

#include <cstddef>

#include "eng/app/param_bundle.hpp"
#include "eng/app/state.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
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

// A resource the poll may write. read() leaves it as it is; write() hands it out for writing
// and, for a resource of the world, marks it changed, so a poll that writes nothing marks
// nothing. A plain object converts too (the receive table's tests hold them).
template <class T>
class PollRes {
 public:
  PollRes(T& value) : plain_(&value) {}
  PollRes(eng::ResMut<T>& res) : res_(&res) {}
  const T& read() const { return res_ ? res_->read() : *plain_; }
  T& write() { return res_ ? **res_ : *plain_; }

 private:
  eng::ResMut<T>* res_ = nullptr;
  T* plain_ = nullptr;
};

// What the receive table reads and writes while one poll runs.
struct RoomPoll {
  PollRes<RoomSocket> socket;
  PollRes<Lobby> lobby;
  PollRes<MatchSetup> setup;
  PollRes<EventBus> bus;
  AppState state;
  PollRes<eng::NextState<AppState>> next;
  PollRes<sim::MatchClock> clock;
  PollRes<modes::ModeState> mode_state;
  eng::Commands& commands;
  PollRes<audio::SfxQueue> sfx;
  PollRes<vfx::VfxQueue> vfx;
  // The match's champions, which snapshots move and a take-over hands on, and the names its
  // banner shows; without them snapshots and take-overs change nothing.
  eng::Query<sim::Champion&>* champions = nullptr;
  const ChampionNames* names = nullptr;
  // Take-overs and the room's loss announce themselves here; the kill feed shows the newest.
  eng::MessageWriter<ui::BannerRequest>* banners = nullptr;
  // What each sender's messages have cost in this poll.
  FrameLedger ledger{};
  // Seconds on the real clock: how long events have waited, how much paint has come.
  double now = 0.0;
};

// Applies one decoded message from `sender` that arrived on `channel`, under the guards of the
// receive table; a message on the other channel than its own is ignored.
void apply_net_msg(RoomPoll& poll, const PeerId& sender, Channel channel, NetMsg msg);

// The outgoing events as SimEvents messages of at most EVENTS_PER_MESSAGE, in order.
std::vector<SimEvents> chunk_events(std::vector<SimEvent> events);

// The match the room feeds, in the poll's fetch order: its clock and scores, the sounds and
// effects of remote combat, the banners of take-overs and of the room's loss, the champions' names
// and the champions that snapshots move and take-overs hand on.
struct RoomMatchParams : eng::ParamBundle {
  eng::ResMut<sim::MatchClock> clock;
  eng::ResMut<modes::ModeState> mode_state;
  eng::ResMut<audio::SfxQueue> sfx;
  eng::ResMut<vfx::VfxQueue> vfx;
  eng::MessageWriter<ui::BannerRequest> banners;
  eng::Option<eng::Res<ChampionNames>> names;
  eng::Query<sim::Champion&> champions;
  eng::Res<eng::Time> time;
};

// Runs while the room socket exists, in every state. Writes, and so marks changed, only the
// resources that something in this frame's poll changes.
void poll_net_socket(eng::ResMut<RoomSocket> socket, eng::ResMut<Lobby> lobby,
                     eng::ResMut<MatchSetup> setup, eng::ResMut<EventBus> bus,
                     eng::Res<eng::State<AppState>> state,
                     eng::ResMut<eng::NextState<AppState>> next, RoomMatchParams match,
                     eng::Commands commands);

}  // namespace quillmere::net
