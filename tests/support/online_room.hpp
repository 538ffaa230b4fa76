// Several peers of one online room in one process: each a headless match runner of the game with
// the match sets it needs, all joined through the in-process hub, stepped frame by frame in turn.
// Each peer's local champion follows a scripted intent, so the match paints, moves and fires, or
// is driven by a bot as "--bot-pilot" drives it.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "app/game_systems.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/net/fake_room_socket.hpp"
#include "modes/match_end.hpp"
#include "net/room_join.hpp"
#include "net/room_socket.hpp"
#include "profile/profile.hpp"
#include "shared/game_mode.hpp"
#include "shared/lobby.hpp"
#include "sim/champion.hpp"
#include "support/match_runner.hpp"
#include "ui/menu_actions.hpp"

namespace quillmere::testing {

// Bytes this peer handed its socket, per channel.
struct SentBytes {
  std::array<std::uint64_t, 2> channel{};
  std::uint64_t total() const { return channel[0] + channel[1]; }
};

// The hub's socket, counting every byte sent.
class CountingSocket final : public eng::RoomSocket {
 public:
  CountingSocket(std::unique_ptr<eng::RoomSocket> inner, std::shared_ptr<SentBytes> sent)
      : inner_(std::move(inner)), sent_(std::move(sent)) {}
  std::optional<eng::PeerId> own_id() const override { return inner_->own_id(); }
  eng::PeerChanges peer_changes() override { return inner_->peer_changes(); }
  std::vector<eng::PeerId> connected_peers() const override { return inner_->connected_peers(); }
  std::vector<eng::Packet> receive(std::size_t channel) override {
    return inner_->receive(channel);
  }
  eng::SendStatus send(const eng::PeerId& to, std::size_t channel,
                       std::span<const std::uint8_t> packet) override {
    const eng::SendStatus status = inner_->send(to, channel, packet);
    if (status == eng::SendStatus::Sent && channel < sent_->channel.size()) {
      sent_->channel[channel] += packet.size();
    }
    return status;
  }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<eng::RoomSocket> inner_;
  std::shared_ptr<SentBytes> sent_;
};

// Who drives a peer's own champion: the scripted circle, or the game's bot (options.bot_pilot).
enum class Pilot { Circle, Bot };

class OnlinePeer {
 public:
  OnlinePeer(eng::FakeRoomHub& hub, LaunchOptions options, std::uint32_t seed,
             profile::Profile profile = {})
      : runner_(MatchSetup{}, seed, options),
        pilot_(options.bot_pilot ? Pilot::Bot : Pilot::Circle),
        sent_(std::make_shared<SentBytes>()) {
    eng::App& app = runner_.app();
    runner_.resource<profile::Profile>() = std::move(profile);
    if (pilot_ == Pilot::Bot) {
      quillmere::app::register_input_systems(app);
      quillmere::app::register_bot_systems(app);
    }
    quillmere::app::register_simulate_systems(app);
    quillmere::app::register_apply_events_systems(app);
    quillmere::app::register_score_systems(app);
    quillmere::app::register_sync_systems(app);
    quillmere::app::register_reader_systems(app);
    app.insert_resource(net::RoomSocketOpener{[&hub, sent = sent_](eng::RoomSocketConfig config) {
      return std::unique_ptr<eng::RoomSocket>(
          std::make_unique<CountingSocket>(hub.open(std::move(config)), sent));
    }});
  }

  // As the start-up router joins for "--room": the active loadout announced, then the socket.
  void join(const std::string& room, modes::GameMode mode) {
    net::Lobby& lobby = runner_.resource<net::Lobby>();
    ui::fill_local_entry(lobby, runner_.resource<profile::Profile>(),
                         static_cast<std::uint8_t>(mode));
    eng::CommandQueue queue;
    eng::Commands commands(runner_.world(), queue);
    net::open_room_socket(commands, lobby, "ws://127.0.0.1:1", std::nullopt, room);
    queue.apply(runner_.world());
    runner_.request(AppState::Lobby);
  }

  // The local champion runs a circle of its own, turning as it goes, and fires ahead; a bot
  // pilot steers it itself.
  void steer(float t) {
    if (pilot_ == Pilot::Bot) return;
    eng::Query<const sim::Champion&, sim::Intent&> champions(runner_.world(), {});
    for (auto [entity, champion, intent] : champions) {
      if (!champion.controller.is_local()) continue;
      const float phase = 0.8f * t + static_cast<float>(champion.slot);
      intent.move = {std::cos(phase), std::sin(phase)};
      intent.yaw = -phase - 1.5707964f;
      intent.pitch = -0.2f;
      intent.aim = champion.position + 8.0f * glm::vec3(intent.move.x, -0.3f, intent.move.y);
      intent.fire = true;
    }
  }

  MatchRunner& runner() { return runner_; }
  const SentBytes& sent() const { return *sent_; }
  bool in_match() { return runner_.state() == AppState::Match; }
  bool over() {
    return in_match() && runner_.resource<sim::MatchClock>().phase == sim::MatchPhase::Over;
  }
  std::uint64_t paint() { return modes::paint_hash(runner_.resource<paint::PaintGrid>().cells); }

 private:
  MatchRunner runner_;
  Pilot pilot_;
  std::shared_ptr<SentBytes> sent_;
};

// How a room's peers play: who drives their own champions, and each one's profile in join
// order (peers past the list play a new profile).
struct RoomPlay {
  Pilot pilot = Pilot::Circle;
  std::vector<profile::Profile> profiles;
};

class OnlineRoom {
 public:
  // Every peer waits for all of them before the host starts (its "--auto-start").
  OnlineRoom(std::size_t peers, float length, modes::GameMode mode = modes::GameMode::PaintControl,
             RoomPlay play = {}) {
    LaunchOptions options;
    options.auto_start = peers;
    options.duration = length;
    options.bot_pilot = play.pilot == Pilot::Bot;
    for (std::size_t i = 0; i < peers; ++i) {
      profile::Profile profile = i < play.profiles.size() ? play.profiles[i] : profile::Profile{};
      peers_.push_back(std::make_unique<OnlinePeer>(
          hub_, options, RUNNER_SEED + static_cast<std::uint32_t>(i), std::move(profile)));
    }
    for (auto& peer : peers_) peer->join("LOOP", mode);
    gone_.assign(peers, false);
  }

  // As if the peer's process died: the others see it disconnect, and it is stepped no more.
  void drop(std::size_t i) {
    const std::optional<PeerId> id = peers_[i]->runner().resource<net::Lobby>().own_id;
    if (id) hub_.kill(net::socket_peer(*id));
    gone_[i] = true;
  }

  // One frame of every peer in join order, the local champions steered first.
  void step() {
    const float t = static_cast<float>(frame_) * static_cast<float>(RUNNER_FRAME);
    for (std::size_t i = 0; i < peers_.size(); ++i) {
      if (gone_[i]) continue;
      peers_[i]->steer(t);
      peers_[i]->runner().step();
    }
    ++frame_;
  }

  // Steps until every peer still there has seen its match over (each leaves it for the results
  // right after);
  // false when the limit ran out first. The paint hash of each peer's first Over frame, as its
  // result line gives it, is kept.
  template <class EachFrame>
  bool play_to_over(int frame_limit, EachFrame&& each_frame) {
    final_paint_.assign(peers_.size(), std::nullopt);
    for (int i = 0; i < frame_limit; ++i) {
      step();
      each_frame();
      bool all_over = true;
      for (std::size_t p = 0; p < peers_.size(); ++p) {
        if (gone_[p]) continue;
        if (!final_paint_[p] && peers_[p]->over()) final_paint_[p] = peers_[p]->paint();
        all_over = all_over && final_paint_[p].has_value();
      }
      if (all_over) return true;
    }
    return false;
  }
  std::optional<std::uint64_t> final_paint(std::size_t peer) const { return final_paint_[peer]; }
  std::int64_t frames() const { return frame_; }

  OnlinePeer& peer(std::size_t i) { return *peers_[i]; }
  std::size_t size() const { return peers_.size(); }
  eng::FakeRoomHub& hub() { return hub_; }

 private:
  eng::FakeRoomHub hub_;
  std::vector<std::unique_ptr<OnlinePeer>> peers_;
  std::int64_t frame_ = 0;
  std::vector<std::optional<std::uint64_t>> final_paint_;
  std::vector<bool> gone_;
};

}  // namespace quillmere::testing
