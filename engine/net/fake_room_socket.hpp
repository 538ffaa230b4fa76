// An in-process stand-in for the signalling server and the peer links, behind the room socket
// interface, so headless tests can fill rooms without a network. Single-threaded: every socket
// of a hub is used from the thread that made it.
#pragma once

#include <cstdint>
#include <memory>

#include "eng/net/room_socket.hpp"

namespace eng {

struct FakeHubState;
class PeerBook;

class FakeRoomHub {
 public:
  // The n-th joiner (from 1) has `id_base` + n as its high half, like the server's test option.
  explicit FakeRoomHub(std::uint64_t id_base = 1);
  ~FakeRoomHub();
  FakeRoomHub(const FakeRoomHub&) = delete;
  FakeRoomHub& operator=(const FakeRoomHub&) = delete;

  // Joins the room at once: the id and the links to the members are there at the first poll.
  // A bad URL or a full room is a signalling loss, as with the real socket.
  std::unique_ptr<RoomSocket> open(RoomSocketConfig config);

  // As if the peer's process died: every other member sees it disconnect.
  void kill(const PeerId& peer);

  // As if the peer's process stood still until the others dropped it: they see it disconnect,
  // and it finds that it lost the room.
  void drop(const PeerId& peer);

  // As if the signalling server died: every socket of the hub loses signalling.
  void shut_down();

  // While held, the peer's socket reports no peer changes (they wait, in order) but still
  // receives packets: it learns of a drop later than the others, as one peer of a room can.
  void hold_changes(const PeerId& observer, bool held);

  // Packets sent on the channel from now on reach their receiver only at its `polls`-th
  // receive of that channel after the send, in order: a link with latency, and channels that
  // keep apart in time as a reliable and an unreliable channel do.
  void delay(std::size_t channel, int polls);

 private:
  // Takes the peer out of its room and ends its own book with `end`.
  void leave(const PeerId& peer, void (*end)(PeerBook&));

  std::shared_ptr<FakeHubState> state_;
};

}  // namespace eng
