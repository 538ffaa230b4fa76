// One peer of a room in the smallest world the room systems need, joined through the in-process
// hub, so headless tests can fill a room and step its peers frame by frame.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "app/game_systems.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/app/state.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/messages.hpp"
#include "eng/net/fake_room_socket.hpp"
#include "modes/mode_state.hpp"
#include "net/room_join.hpp"
#include "net/room_socket.hpp"
#include "shared/app_state.hpp"
#include "shared/event_bus.hpp"
#include "shared/launch_options.hpp"
#include "shared/lobby.hpp"
#include "shared/match_setup.hpp"
#include "shared/room_request.hpp"
#include "shared/sfx_queue.hpp"
#include "shared/vfx_queue.hpp"
#include "sim/match_clock.hpp"

namespace quillmere::testing {

inline constexpr double ROOM_FRAME = 1.0 / 64.0;

class RoomPeer {
 public:
  RoomPeer(eng::FakeRoomHub& hub, LaunchOptions options = {}) {
    app_.add_plugins(eng::MinimalPlugins{});
    app_.init_state<AppState>(AppState::Menu);
    app_.insert_resource(eng::TimeUpdateStrategy::manual(ROOM_FRAME));
    app_.insert_resource(std::move(options));
    app_.insert_resource(net::Lobby{});
    app_.insert_resource(MatchSetup{});
    app_.insert_resource(net::EventBus{});
    app_.insert_resource(sim::MatchClock{});
    app_.insert_resource(modes::ModeState{});
    app_.insert_resource(audio::SfxQueue{});
    app_.insert_resource(vfx::VfxQueue{});
    app_.insert_resource(net::RoomSocketOpener{
        [&hub](eng::RoomSocketConfig config) { return hub.open(std::move(config)); }});
    app::prepare_game_schedules(app_);
    app::register_net_systems(app_);
  }

  // As the menu's join: the entry first, then the request, served in the next frame.
  void join(const std::string& room, net::LobbyEntry entry = {1, 2, 3}, std::uint32_t level = 1) {
    lobby().local_entry = entry;
    lobby().level = level;
    request(net::RoomRequest{net::RoomRequestKind::Join, room});
    set_state(AppState::Lobby);
  }
  void request(net::RoomRequest request) {
    app_.world().resource_mut_quiet<eng::Messages<net::RoomRequest>>()->write(std::move(request));
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) app_.update();
  }

  // Requests a state, taken at the next step.
  void set_state(AppState state) { resource<eng::NextState<AppState>>().set(state); }
  AppState state() { return resource<eng::State<AppState>>().current; }
  bool has_socket() { return app_.world().has_resource<net::RoomSocket>(); }
  eng::World& world() { return app_.world(); }

  template <class T>
  T& resource() {
    return *app_.world().resource_mut_quiet<T>();
  }
  // The tick at which the resource was last marked changed.
  template <class T>
  eng::Tick changed_tick() {
    return app_.world().resource_ticks<T>()->changed;
  }
  net::Lobby& lobby() { return resource<net::Lobby>(); }
  net::EventBus& bus() { return resource<net::EventBus>(); }
  sim::MatchClock& clock() { return resource<sim::MatchClock>(); }
  MatchSetup& setup() { return resource<MatchSetup>(); }

 private:
  eng::App app_;
};

// Steps every peer once per frame, in the order given.
template <class... Peers>
void step_all(int frames, Peers&... peers) {
  for (int i = 0; i < frames; ++i) (peers.step(), ...);
}

// Every peer joins the room with the default entry, then the room settles.
template <class... Peers>
void join_room(const std::string& room, Peers&... peers) {
  (peers.join(room), ...);
  step_all(3, peers...);
}

}  // namespace quillmere::testing
