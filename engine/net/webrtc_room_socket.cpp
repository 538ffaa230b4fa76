// The WebRTC room socket: the signalling client and the links, driven from one GLib thread;
// the game's calls only touch the peer book under its lock and hand sends to the links.
#include "eng/net/webrtc_room_socket.hpp"

#include <gst/gst.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "eng/core/check.hpp"
#include "eng/core/line_limiter.hpp"
#include "eng/core/log.hpp"
#include "eng/net/ice_servers.hpp"
#include "eng/net/net_runtime.hpp"
#include "eng/net/peer_book.hpp"
#include "eng/net/room_url.hpp"
#include "eng/net/signal_protocol.hpp"
#include "eng/net/webrtc_link.hpp"

namespace eng {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t MAX_LINKS = 15;  // a room holds 16 peers
constexpr auto PING_INTERVAL = 10s;
constexpr auto SERVER_SILENCE_LIMIT = 30s;
// Some failures (no usable address, a wrong TURN password) are never reported by webrtcbin.
constexpr auto PENDING_LINK_TIMEOUT = 20s;
constexpr auto HEARTBEAT_INTERVAL = 1s;
// The server's peer_left is the quick sign of a dead peer; this catches a data path that dies
// while signalling stays up.
constexpr auto HEARTBEAT_TIMEOUT = 5s;
// A tick this late means the whole process stood still (stopped, swapped out): the silence was
// this peer's, so the peers are not judged by it, and for a while nothing is blamed on them while
// the news from the room (their drops of this peer) comes in.
constexpr auto STALL_GAP = 1s;
constexpr auto STALL_GRACE = 2s;
// How long after standing still this peer believes a member that says it dropped this peer: the
// members' drops were sent while it stood, and reach it as soon as it runs again.
constexpr auto STALL_TRUST = 5s;
constexpr std::uint8_t HEARTBEAT[] = {0};
// A larger message is dropped and the connection kept: it is a peer's, relayed by a server that
// lets larger ones through. Only a frame beyond what any server should send ends the connection.
constexpr std::size_t MAX_SERVER_MESSAGE = 256u << 10;
constexpr guint64 MAX_SERVER_FRAME = 16u << 20;

class Core final : public LinkEvents, public std::enable_shared_from_this<Core> {
 public:
  explicit Core(RoomSocketConfig config);
  ~Core() override;

  // Game thread.
  std::optional<PeerId> own_id() const;
  PeerChanges peer_changes();
  std::vector<PeerId> connected_peers() const;
  std::vector<Packet> receive(std::size_t channel);
  SendStatus send(const PeerId& to, std::size_t channel, std::span<const std::uint8_t> packet);
  void close();

  // The loop thread's whole life.
  void run();

  // LinkEvents, on GStreamer threads.
  void local_description(const PeerId& peer, SessionDescription description) override;
  void local_candidate(const PeerId& peer, IceCandidate candidate) override;
  void channel_open(const PeerId& peer, std::size_t channel) override;
  void message(const PeerId& peer, std::size_t channel, GBytes* data) override;
  void link_failed(const PeerId& peer, std::string reason) override;

 private:
  struct LinkEntry {
    std::shared_ptr<WebRtcLink> link;
    Clock::time_point created;
  };

  // Runs `work` on the loop thread, if the core still exists by then.
  void post(std::function<void(Core&)> work);
  void start();
  void tick();
  void connected(GObject* source, GAsyncResult* result);
  void server_text(std::string_view text);
  void handle(const WelcomeMessage& welcome);
  void handle(const SignalFromMessage& signal);
  void open_link(const PeerId& peer, bool offerer);
  // `noticed`: this end saw the link fail or go silent, so it tells the other end, which is then
  // out of this peer's room (a cause on the other end's side is not told back).
  void close_link(const PeerId& peer, const std::string& reason, bool noticed = false);
  void dropped_by(const PeerId& peer);
  void forgive_stall(Clock::time_point now, Clock::duration gap);
  bool believes_drop(const PeerId& from, Clock::time_point now) const;
  void send_signal(const PeerId& to, SignalData data);
  void lose(const std::string& reason, bool room = false);
  void shut_down();

  static void on_connected(GObject* source, GAsyncResult* result, gpointer data);
  static void on_ws_message(SoupWebsocketConnection*, gint type, GBytes* message, gpointer data);
  static void on_ws_closed(SoupWebsocketConnection*, gpointer data);
  static gboolean on_tick(gpointer data);

  std::shared_ptr<spdlog::logger> log_ = log::logger("eng::net");
  const RoomSocketConfig config_;
  const std::size_t game_channels_;
  const std::size_t heartbeat_channel_;
  LinkSetup setup_;

  mutable std::mutex mutex_;
  PeerBook book_;                                          // guarded
  std::map<PeerId, std::shared_ptr<WebRtcLink>> senders_;  // guarded
  std::map<PeerId, Clock::time_point> heard_;              // guarded
  std::optional<std::string> loss_reason_;                 // guarded

  // Loop thread only.
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  SoupSession* session_ = nullptr;
  SoupWebsocketConnection* ws_ = nullptr;
  GSource* tick_source_ = nullptr;
  log::LineLimiter warnings_;  // for what the server or a peer can send over and over
  std::map<PeerId, LinkEntry> links_;
  std::set<PeerId> known_;          // members the server told us about
  std::set<PeerId> was_connected_;  // closed links that had connected
  std::set<PeerId> told_;           // peers this end told it dropped them
  bool welcomed_ = false;
  bool lost_ = false;
  Clock::time_point last_server_message_;
  Clock::time_point last_ping_;
  Clock::time_point last_heartbeat_;
  Clock::time_point last_tick_;
  Clock::time_point blame_after_;
  Clock::time_point stood_still_until_;
};

// The upgrade request for a handshake URL, built from its parts: parsing the URL whole would
// decode the room "." or ".." (sent as %2E) and then drop it from the path as a dot segment.
SoupMessage* handshake_request(const std::string& url) {
  gchar* scheme = nullptr;
  gchar* host = nullptr;
  gint port = -1;
  if (!g_uri_split_network(url.c_str(), G_URI_FLAGS_ENCODED, &scheme, &host, &port, nullptr)) {
    return nullptr;
  }
  const std::string path = url.substr(url.find('/', url.find("://") + 3));
  GUri* uri = g_uri_build(G_URI_FLAGS_ENCODED_PATH, scheme, nullptr, host, port, path.c_str(),
                          nullptr, nullptr);
  g_free(scheme);
  g_free(host);
  SoupMessage* request = soup_message_new_from_uri("GET", uri);
  g_uri_unref(uri);
  return request;
}

std::vector<ChannelConfig> with_heartbeat(std::vector<ChannelConfig> channels) {
  channels.push_back(UNRELIABLE_CHANNEL);
  return channels;
}

Core::Core(RoomSocketConfig config)
    : config_(std::move(config)),
      game_channels_(config_.channels.size()),
      heartbeat_channel_(config_.channels.size()),
      book_(with_heartbeat(config_.channels)) {
  CHECK(game_channels_ > 0, "a room socket needs at least one channel");
  setup_.channels = with_heartbeat(config_.channels);
  setup_.ice = webrtc_ice_servers(config_.ice_servers);
  setup_.loopback_only = config_.loopback_only;
  for (const std::string& url : setup_.ice.skipped) {
    log_->info("ICE server {} not used (webrtcbin takes one STUN server)", url);
  }
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  cancellable_ = g_cancellable_new();
  // Known at once, so the first poll already reports it.
  if (!websocket_handshake_url(config_.room_url)) {
    loss_reason_ = "bad signalling URL \"" + config_.room_url + "\"";
    log_->warn("signalling lost: {}", *loss_reason_);
    book_.signalling_lost();
  }
}

Core::~Core() {
  g_object_unref(cancellable_);
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

std::optional<PeerId> Core::own_id() const {
  std::lock_guard lock(mutex_);
  return book_.own_id();
}

PeerChanges Core::peer_changes() {
  std::lock_guard lock(mutex_);
  return book_.take_changes();
}

std::vector<PeerId> Core::connected_peers() const {
  std::lock_guard lock(mutex_);
  return book_.connected_peers();
}

std::vector<Packet> Core::receive(std::size_t channel) {
  CHECK(channel < game_channels_, "room socket channel index out of range");
  std::lock_guard lock(mutex_);
  return book_.take_inbound(channel);
}

SendStatus Core::send(const PeerId& to, std::size_t channel, std::span<const std::uint8_t> packet) {
  CHECK(channel < game_channels_, "room socket channel index out of range");
  if (packet.empty()) return SendStatus::Empty;
  if (packet.size() > MAX_PACKET_BYTES) return SendStatus::TooLarge;
  std::shared_ptr<WebRtcLink> link;
  {
    std::lock_guard lock(mutex_);
    auto it = senders_.find(to);
    if (it == senders_.end() || !book_.is_connected(to) || !book_.is_open(to, channel)) {
      return SendStatus::NotConnected;
    }
    link = it->second;
  }
  SendStatus status = link->send(channel, packet);
  if (status == SendStatus::QueueFull && !config_.channels[channel].max_retransmits) {
    // A reliable stream cannot skip a message: the link ends instead.
    post([to](Core& core) { core.close_link(to, "reliable send queue full", true); });
  }
  return status;
}

void Core::close() {
  {
    std::lock_guard lock(mutex_);
    if (!loss_reason_) loss_reason_ = "closed";
    book_.signalling_lost();
    senders_.clear();
  }
  post([](Core& core) { core.shut_down(); });
}

void Core::post(std::function<void(Core&)> work) {
  struct Task {
    std::weak_ptr<Core> core;
    std::function<void(Core&)> work;
  };
  auto* task = new Task{weak_from_this(), std::move(work)};
  g_main_context_invoke_full(
      context_, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* task = static_cast<Task*>(data);
        if (auto core = task->core.lock()) task->work(*core);
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<Task*>(data); });
}

void Core::run() {
  g_main_context_push_thread_default(context_);
  start();
  g_main_loop_run(loop_);
  if (tick_source_) {
    g_source_destroy(tick_source_);
    g_source_unref(tick_source_);
  }
  if (session_) soup_session_abort(session_);
  g_clear_object(&ws_);
  g_clear_object(&session_);
  // Sources still queued (posted work, soup's own) are released with the context.
  while (g_main_context_iteration(context_, FALSE)) {
  }
  g_main_context_pop_thread_default(context_);
}

void Core::start() {
  last_server_message_ = last_ping_ = last_heartbeat_ = last_tick_ = Clock::now();
  tick_source_ = g_timeout_source_new(100);
  g_source_set_callback(tick_source_, on_tick, this, nullptr);
  g_source_attach(tick_source_, context_);
  {
    std::lock_guard lock(mutex_);
    if (book_.is_lost()) return;  // closed before the thread started
  }
  auto url = websocket_handshake_url(config_.room_url);
  SoupMessage* request = handshake_request(*url);
  if (!request) {
    lose("bad signalling URL \"" + config_.room_url + "\"");
    return;
  }
  session_ = soup_session_new();
  soup_session_set_timeout(session_, 10);
  soup_session_websocket_connect_async(session_, request, nullptr, nullptr, G_PRIORITY_DEFAULT,
                                       cancellable_, on_connected, this);
  g_object_unref(request);
}

void Core::on_connected(GObject* source, GAsyncResult* result, gpointer data) {
  // The loop only stops after the connect has finished or been cancelled, so `data` is alive.
  static_cast<Core*>(data)->connected(source, result);
}

void Core::connected(GObject* source, GAsyncResult* result) {
  GError* error = nullptr;
  SoupWebsocketConnection* ws =
      soup_session_websocket_connect_finish(SOUP_SESSION(source), result, &error);
  if (!ws) {
    std::string reason = error ? error->message : "unknown error";
    g_clear_error(&error);
    lose("could not reach the signalling server: " + reason);
    return;
  }
  if (lost_) {
    g_object_unref(ws);
    return;
  }
  ws_ = ws;
  soup_websocket_connection_set_max_incoming_payload_size(ws_, MAX_SERVER_FRAME);
  g_signal_connect(ws_, "message", G_CALLBACK(on_ws_message), this);
  g_signal_connect(ws_, "closed", G_CALLBACK(on_ws_closed), this);
  last_server_message_ = Clock::now();
}

void Core::on_ws_message(SoupWebsocketConnection*, gint type, GBytes* message, gpointer data) {
  if (type != SOUP_WEBSOCKET_DATA_TEXT) return;
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(message, &size));
  static_cast<Core*>(data)->server_text(std::string_view(bytes, size));
}

void Core::on_ws_closed(SoupWebsocketConnection* ws, gpointer data) {
  auto& core = *static_cast<Core*>(data);
  gushort code = soup_websocket_connection_get_close_code(ws);
  const char* reason = soup_websocket_connection_get_close_data(ws);
  core.lose(fmt::format("signalling connection closed ({}{}{})", code, reason ? " " : "",
                        reason ? reason : ""));
}

gboolean Core::on_tick(gpointer data) {
  static_cast<Core*>(data)->tick();
  return G_SOURCE_CONTINUE;
}

void Core::server_text(std::string_view text) {
  last_server_message_ = Clock::now();
  if (text.size() > MAX_SERVER_MESSAGE) {
    log::warn_limited(warnings_, *log_, "ignored|too_big",
                      "ignoring signalling message (too_big: {} bytes)", text.size());
    return;
  }
  auto parsed = parse_server_message(text);
  if (auto* error = std::get_if<ProtocolError>(&parsed)) {
    log::warn_limited(warnings_, *log_, "ignored|" + error->code,
                      "ignoring signalling message ({})", error->code);
    return;
  }
  auto& message = std::get<ServerMessage>(parsed);
  if (auto* welcome = std::get_if<WelcomeMessage>(&message)) {
    handle(*welcome);
  } else if (auto* error = std::get_if<ErrorMessage>(&message)) {
    // Also before the welcome: a join the server refuses is told so.
    log::warn_limited(warnings_, *log_, "error|" + error->code,
                      "signalling server reports an error: {}", error->code);
  } else if (!welcomed_) {
    log::warn_limited(warnings_, *log_, "early", "signalling message before the welcome ignored");
  } else if (auto* joined = std::get_if<PeerJoinedMessage>(&message)) {
    known_.insert(joined->id);
  } else if (auto* left = std::get_if<PeerLeftMessage>(&message)) {
    known_.erase(left->id);
    close_link(left->id, "peer left the room");
  } else if (auto* signal = std::get_if<SignalFromMessage>(&message)) {
    handle(*signal);
  }
}

void Core::handle(const WelcomeMessage& welcome) {
  if (welcomed_) return;
  welcomed_ = true;
  {
    std::lock_guard lock(mutex_);
    book_.set_own_id(welcome.id);
  }
  log_->debug("joined room \"{}\" as {}", welcome.room, peer_id_text(welcome.id));
  // The newcomer offers to everyone already there, so two peers never offer to each other.
  for (const PeerId& peer : welcome.peers) {
    if (peer == welcome.id || known_.size() >= MAX_LINKS) continue;
    known_.insert(peer);
    open_link(peer, true);
  }
}

void Core::handle(const SignalFromMessage& signal) {
  if (!known_.contains(signal.from)) return;
  if (std::holds_alternative<LinkDropped>(signal.data)) {
    dropped_by(signal.from);
    return;
  }
  auto it = links_.find(signal.from);
  if (const auto* description = std::get_if<SessionDescription>(&signal.data)) {
    if (description->offer && it == links_.end()) {
      open_link(signal.from, false);
      it = links_.find(signal.from);
    }
    if (it == links_.end()) return;
    if (!it->second.link->apply_remote_description(*description)) {
      close_link(signal.from, "unreadable session description");
    }
  } else if (it != links_.end()) {
    it->second.link->add_remote_candidate(std::get<IceCandidate>(signal.data));
  }
}

void Core::open_link(const PeerId& peer, bool offerer) {
  {
    std::lock_guard lock(mutex_);
    if (!book_.add_link(peer)) return;
  }
  std::string error;
  auto link = WebRtcLink::create(peer, setup_, weak_from_this(), error);
  if (!link) {
    std::lock_guard lock(mutex_);
    book_.link_closed(peer);
    log_->warn("no link to {}: {}", peer_id_text(peer), error);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    senders_[peer] = link;
  }
  links_[peer] = LinkEntry{link, Clock::now()};
  if (offerer) link->create_offer();
}

void Core::close_link(const PeerId& peer, const std::string& reason, bool noticed) {
  auto it = links_.find(peer);
  if (it == links_.end()) return;
  log_->debug("closing link to {}: {}", peer_id_text(peer), reason);
  bool connected = false;
  {
    std::lock_guard lock(mutex_);
    connected = book_.is_connected(peer);
    book_.link_closed(peer);
    senders_.erase(peer);
    heard_.erase(peer);
  }
  it->second.link->tear_down();
  links_.erase(it);
  if (!connected) return;
  was_connected_.insert(peer);
  if (noticed && Clock::now() >= blame_after_) {
    // The peers stay in the signalling room, so the far end hears of it even when the data path
    // is dead or the far end is frozen.
    told_.insert(peer);
    send_signal(peer, LinkDropped{});
  }
}

// A peer closed its link to this one: this peer is out of that peer's room, and nobody may keep
// a link that the rest have given up on.
void Core::dropped_by(const PeerId& peer) {
  DropAnswer answer = DropAnswer::Ignore;
  {
    std::lock_guard lock(mutex_);
    answer = answer_drop(book_.own_id(), peer, told_.contains(peer),
                         book_.is_connected(peer) || was_connected_.contains(peer),
                         believes_drop(peer, Clock::now()));
  }
  if (answer == DropAnswer::CloseLink) close_link(peer, "dropped before it connected");
  if (answer != DropAnswer::LeaveRoom) return;
  log_->info("{} dropped its link to this peer: leaving the room", peer_id_text(peer));
  lose("dropped by " + peer_id_text(peer), true);
}

// Called with the mutex held. The drop notice can be handled before the late tick that notices
// the stall, so a tick overdue right now counts as standing still too.
bool Core::believes_drop(const PeerId& from, Clock::time_point now) const {
  if (now - last_tick_ > STALL_GAP || now < stood_still_until_) return true;
  const std::optional<PeerId>& own = book_.own_id();
  if (!own || !(from < *own)) return false;
  return std::none_of(known_.begin(), known_.end(), [&](const PeerId& k) { return k < from; });
}

void Core::forgive_stall(Clock::time_point now, Clock::duration gap) {
  log_->info("the room socket stood still for {} ms",
             std::chrono::duration_cast<std::chrono::milliseconds>(gap).count());
  blame_after_ = now + STALL_GRACE;
  stood_still_until_ = now + STALL_TRUST;
  last_server_message_ = std::min(now, last_server_message_ + gap);
  std::lock_guard lock(mutex_);
  for (auto& [peer, at] : heard_) at = std::min(now, at + gap);
}

void Core::send_signal(const PeerId& to, SignalData data) {
  if (!ws_ || lost_ || soup_websocket_connection_get_state(ws_) != SOUP_WEBSOCKET_STATE_OPEN) {
    return;
  }
  std::string text = encode_client_message(SignalToMessage{to, std::move(data)});
  soup_websocket_connection_send_text(ws_, text.c_str());
}

void Core::lose(const std::string& reason, bool room) {
  if (lost_) return;
  lost_ = true;
  bool closing = false;
  {
    std::lock_guard lock(mutex_);
    closing = loss_reason_.has_value();
    if (!closing) loss_reason_ = reason;
    if (room) {
      book_.room_lost();  // the game says so
    } else {
      book_.signalling_lost();
    }
    senders_.clear();
    heard_.clear();
  }
  if (!closing && !room) log_->warn("signalling lost: {}", reason);
  for (auto& [peer, entry] : links_) entry.link->tear_down();
  links_.clear();
  g_cancellable_cancel(cancellable_);
  if (ws_ && soup_websocket_connection_get_state(ws_) == SOUP_WEBSOCKET_STATE_OPEN) {
    // Closing the stream at once (rather than a close handshake) makes the server's peer_left
    // reach the others straight away.
    g_signal_handlers_disconnect_by_data(ws_, this);
    g_io_stream_close(soup_websocket_connection_get_io_stream(ws_), nullptr, nullptr);
  }
}

void Core::shut_down() {
  lose("closed");
  g_main_loop_quit(loop_);
}

void Core::tick() {
  if (lost_) return;
  auto now = Clock::now();
  if (now - last_tick_ > STALL_GAP) forgive_stall(now, now - last_tick_);
  last_tick_ = now;
  if (ws_) {
    if (now - last_server_message_ > SERVER_SILENCE_LIMIT) {
      lose("the signalling server stopped answering");
      return;
    }
    if (now - last_ping_ >= PING_INTERVAL) {
      last_ping_ = now;
      soup_websocket_connection_send_text(ws_, encode_client_message(PingMessage{}).c_str());
    }
  }
  const bool beat = now - last_heartbeat_ >= HEARTBEAT_INTERVAL;
  if (beat) last_heartbeat_ = now;
  std::vector<std::pair<PeerId, std::string>> expired;
  for (auto& [peer, entry] : links_) {
    bool connected = false;
    bool beat_open = false;
    std::optional<Clock::time_point> heard;
    {
      std::lock_guard lock(mutex_);
      connected = book_.is_connected(peer);
      beat_open = book_.is_open(peer, heartbeat_channel_);
      if (auto it = heard_.find(peer); it != heard_.end()) heard = it->second;
    }
    if (!connected && now - entry.created > PENDING_LINK_TIMEOUT) {
      expired.emplace_back(peer, "connection timed out");
    } else if (connected && heard && now - *heard > HEARTBEAT_TIMEOUT) {
      expired.emplace_back(peer, "no heartbeat");
    } else if (beat && beat_open) {
      entry.link->send(heartbeat_channel_, HEARTBEAT);
    }
  }
  for (const auto& [peer, reason] : expired) close_link(peer, reason, true);
}

void Core::local_description(const PeerId& peer, SessionDescription description) {
  post([peer, description = std::move(description)](Core& core) mutable {
    if (core.links_.contains(peer)) core.send_signal(peer, std::move(description));
  });
}

void Core::local_candidate(const PeerId& peer, IceCandidate candidate) {
  if (candidate.candidate.empty()) return;
  post([peer, candidate = std::move(candidate)](Core& core) mutable {
    if (core.links_.contains(peer)) core.send_signal(peer, std::move(candidate));
  });
}

void Core::channel_open(const PeerId& peer, std::size_t channel) {
  std::lock_guard lock(mutex_);
  if (!book_.has_link(peer)) return;
  heard_[peer] = Clock::now();
  book_.channel_opened(peer, channel);
}

void Core::message(const PeerId& peer, std::size_t channel, GBytes* data) {
  InboundResult result = InboundResult::Queued;
  {
    std::lock_guard lock(mutex_);
    if (!book_.has_link(peer)) return;
    heard_[peer] = Clock::now();
    if (channel == heartbeat_channel_) return;
    gsize size = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(data, &size));
    result = book_.push_inbound(peer, channel, std::vector<std::uint8_t>(bytes, bytes + size));
  }
  if (result == InboundResult::ReliableOverflow) {
    post([peer](Core& core) { core.close_link(peer, "reliable receive queue full", true); });
  }
}

void Core::link_failed(const PeerId& peer, std::string reason) {
  post([peer, reason = std::move(reason)](Core& core) {
    core.close_link(peer, reason, reason == PEER_CONNECTION_FAILED);
  });
}

class WebRtcRoomSocket final : public RoomSocket {
 public:
  explicit WebRtcRoomSocket(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  ~WebRtcRoomSocket() override { core_->close(); }
  WebRtcRoomSocket(const WebRtcRoomSocket&) = delete;
  WebRtcRoomSocket& operator=(const WebRtcRoomSocket&) = delete;

  std::optional<PeerId> own_id() const override { return core_->own_id(); }
  PeerChanges peer_changes() override { return core_->peer_changes(); }
  std::vector<PeerId> connected_peers() const override { return core_->connected_peers(); }
  std::vector<Packet> receive(std::size_t channel) override { return core_->receive(channel); }
  SendStatus send(const PeerId& to, std::size_t channel,
                  std::span<const std::uint8_t> packet) override {
    return core_->send(to, channel, packet);
  }
  void close() override { core_->close(); }

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace

std::unique_ptr<RoomSocket> open_webrtc_room_socket(RoomSocketConfig config) {
  net_runtime::ensure_gstreamer();
  auto core = std::make_shared<Core>(std::move(config));
  net_runtime::spawn_background([core] { core->run(); });
  return std::make_unique<WebRtcRoomSocket>(core);
}

}  // namespace eng
