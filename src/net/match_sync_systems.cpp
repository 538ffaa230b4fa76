// The in-match systems: thin wrappers of the streaming rules.
#include "net/match_sync_systems.hpp"

#include "net/match_sync.hpp"
#include "net/room_send.hpp"
#include "sim/champion_snapshots.hpp"

namespace quillmere::net {

void smooth_remote_champion(eng::Res<eng::Time> time, eng::Query<sim::Champion&> champions) {
  const float dt = time->delta_secs();
  for (auto [entity, champion] : champions) {
    if (champion.controller.is_remote()) smooth_remote(champion, dt);
  }
}

void send_match_sync(eng::Res<eng::Time> time, eng::Res<sim::MatchClock> clock,
                     eng::Res<modes::ModeState> mode, eng::ResMut<Lobby> lobby,
                     eng::ResMut<RoomSocket> socket, eng::Query<const sim::Champion&> champions) {
  const MatchSyncSends sends = due_match_sync(*lobby, *clock, *mode, time->delta_secs());
  if (sends.match_end) broadcast_on_channel(*socket, Channel::Reliable, *sends.match_end);
  if (sends.clock) broadcast_on_channel(*socket, Channel::Unreliable, *sends.clock);
  if (sends.host_state) broadcast_on_channel(*socket, Channel::Unreliable, *sends.host_state);
  // Also when empty: a peer whose champions are all down still says it is there.
  if (sends.snapshots_due) {
    broadcast_on_channel(*socket, Channel::Unreliable,
                         Snapshots{sim::champion_snapshots(champions)});
  }
}

}  // namespace quillmere::net
