// Rooms, limits and relaying of the signalling server on libsoup's WebSocket server. Connections
// are accepted here, checked against the caps before soup allocates anything for them, and
// handed to soup through stream taps, so each connection's unsent output is known and what the
// client sent (its request target, its message sizes) is read before soup reads it.
#include "signal/signal_server.hpp"

#include <glib-unix.h>
#include <libsoup/soup.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "eng/core/line_limiter.hpp"
#include "eng/core/log.hpp"
#include "eng/net/signal_protocol.hpp"
#include "signal/connection_limits.hpp"
#include "signal/peer_ids.hpp"
#include "signal/room_name.hpp"
#include "signal/stream_taps.hpp"

namespace quillmere::signal {

namespace {

using Clock = std::chrono::steady_clock;

// Counted over the whole life of a connection; good messages in between do not reset it.
constexpr int MAX_ERRORS = 10;
// A token bucket: each accepted message costs one token, and tokens come back at this rate up to
// RATE_BURST. A client that was quiet for two seconds can send 200 messages at once and then 100 a
// second.
constexpr double RATE_PER_SECOND = 100.0;
constexpr double RATE_BURST = 200.0;

// 4000 to 4999 is the range WebSocket leaves to applications. IDLE_TIMEOUT and OUTPUT_FULL are
// used only with drop, which logs the code but sends no close frame, so clients do not receive
// those two.
enum CloseCode : gushort {
  GOING_AWAY = SOUP_WEBSOCKET_CLOSE_GOING_AWAY,
  BAD_ROOM = 4000,
  ROOM_FULL = 4001,
  TOO_MANY_ERRORS = 4002,
  TOO_MANY_ROOMS = 4003,
  IDLE_TIMEOUT = 4004,
  OUTPUT_FULL = 4005,
};

// One accepted TCP connection; lives until its stream is released by soup.
struct Accepted {
  // The entry holds one reference each to the socket, the counter and the scanner; release gives
  // them back.
  GSocketConnection* socket = nullptr;
  GConverter* counter = nullptr;
  GConverter* scanner = nullptr;
  GIOStream* stream = nullptr;  // not held: tells this connection from a later one on its port
  std::string source;           // the address's share key
  Clock::time_point opened;
  // Tells release which of the counts the connection has to be taken out of, so it must change
  // together with ConnectionCounts.
  bool upgraded = false;
  bool expired = false;  // closed at the handshake deadline
};

// One upgraded WebSocket, from join until leave. A client that was refused a room has an entry
// too, so that its closing takes the same path as any other.
struct Client {
  SoupWebsocketConnection* ws = nullptr;
  GSocketConnection* socket = nullptr;
  GConverter* counter = nullptr;
  GConverter* scanner = nullptr;
  eng::PeerId id{};
  std::string source;
  // Empty unless the client is a member of the room; leave relies on this to decide whether there
  // is a room to clean up.
  std::string room;
  std::uint64_t handed = 0;  // bytes given to soup, counted like the counter counts
  double tokens = RATE_BURST;
  Clock::time_point refilled;
  // Moved on by messages and by pongs, and compared with the idle timeout in check_idle.
  Clock::time_point last_heard;
  int errors = 0;
  // Set by close and drop. From then on nothing is sent to the client and its messages are
  // ignored, but it stays in its room until the "closed" signal leads to leave.
  bool closing = false;
};

// The address without its port, bracketed when it is IPv6.
std::string host_text(GSocketAddress* address) {
  if (!G_IS_INET_SOCKET_ADDRESS(address)) return {};
  gchar* host =
      g_inet_address_to_string(g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(address)));
  std::string text = host;
  g_free(host);
  return text.find(':') != std::string::npos ? "[" + text + "]" : text;
}

// This text is the key of ServerState::accepted, for example "[::1]:50000". on_incoming and join
// must both build it here, or join would not find the connection.
std::string address_text(GSocketAddress* address) {
  if (!G_IS_INET_SOCKET_ADDRESS(address)) return {};
  auto port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(address));
  return host_text(address) + ":" + std::to_string(port);
}

// Bytes of one unmasked server frame carrying `payload` bytes.
std::uint64_t frame_bytes(std::size_t payload) {
  // The header is 2 bytes, plus 2 or 8 more for a longer length field: 125 bytes of payload make
  // 127, 126 make 130 and 65536 make 65546.
  return payload + (payload < 126 ? 2 : payload < 65536 ? 4 : 10);
}

}  // namespace

struct ServerState {
  explicit ServerState(ServerOptions opts)
      : options(std::move(opts)),
        ids(options.id_base.value_or(start_time_id_base())),
        log(eng::log::logger("quillmere::signal")) {}

  // Must stay declared before ids, whose initializer reads options.id_base; members are
  // initialized in the order of their declaration.
  ServerOptions options;
  PeerIdSource ids;
  std::shared_ptr<spdlog::logger> log;
  GMainLoop* loop = nullptr;
  SoupServer* server = nullptr;
  GSocketService* service = nullptr;
  std::string bound;
  std::map<std::string, Accepted> accepted;  // by remote address
  ConnectionCounts counts;
  RoomShares room_shares;
  RefusalLog refusals;
  // For what one client can make the server log over and over (it may come back any number of
  // times).
  eng::log::LineLimiter client_warnings;
  // The unique_ptr keeps each Client at a fixed address, which the plain pointers in rooms depend
  // on.
  std::map<SoupWebsocketConnection*, std::unique_ptr<Client>> clients;
  // A room exists as long as it has members: the first join creates it and the last leave erases
  // it, so rooms.size() is the number of open rooms.
  std::map<std::string, std::vector<Client*>> rooms;  // members in join order
  bool stopping = false;

  void send(Client& client, const eng::ServerMessage& message);
  void refuse(Client& client, const std::string& code);
  void close(Client& client, gushort code, const char* reason);
  void drop(Client& client, gushort code, const char* reason);
  ConnectionCaps caps() const;
  void log_refusal(Refusal kind, const std::string& detail, std::uint64_t count = 1);
  void refuse_connection(GSocketConnection* socket, Refusal kind, const std::string& host);
  void release(const std::string& remote, GObject* stream);
  void refuse_join(Client& client, Refusal kind, const char* code, gushort close_code,
                   const char* reason);
  void join(SoupServerMessage* msg, SoupWebsocketConnection* ws);
  void receive(Client& client, gint type, GBytes* message);
  void relay(Client& client, const eng::SignalToMessage& signal);
  void leave(SoupWebsocketConnection* ws);
  void check_idle();
  void expire_handshakes();
  void settle_refusals();
  void stop();
};

void ServerState::send(Client& client, const eng::ServerMessage& message) {
  // A peer whose connection broke is told nothing more; its "closed" follows.
  if (client.closing ||
      soup_websocket_connection_get_state(client.ws) != SOUP_WEBSOCKET_STATE_OPEN) {
    return;
  }
  std::string text = eng::encode_server_message(message);
  std::uint64_t frame = frame_bytes(text.size());
  std::uint64_t written = counted_bytes(client.counter);
  // What soup was given less what has passed the counter is what is still queued. The counter also
  // sees frames soup sends by itself, such as pings, so it can be ahead; the comparison keeps the
  // unsigned subtraction from wrapping.
  std::uint64_t queued = client.handed > written ? client.handed - written : 0;
  if (queued + frame > options.output_cap_bytes) {
    // A reader this far behind is gone or hostile: its queue must not grow without bound.
    drop(client, OUTPUT_FULL, "output queue full");
    return;
  }
  // Catches up with the counter first. With 500 handed and 520 written, a frame of 100 gives 620;
  // adding to 500 would make the queue look 20 bytes shorter than it is from then on.
  client.handed = std::max(client.handed, written) + frame;
  soup_websocket_connection_send_text(client.ws, text.c_str());
}

// The error goes out before the close, since send is silent once the client is closing. The tenth
// counted error ends the connection.
void ServerState::refuse(Client& client, const std::string& code) {
  send(client, eng::ErrorMessage{code});
  if (code == "unknown_peer") return;  // a peer that just left: no fault of the sender
  if (++client.errors >= MAX_ERRORS) close(client, TOO_MANY_ERRORS, "too many errors");
}

// Only starts the close handshake. The first reason given wins, and the client is removed later,
// in leave.
void ServerState::close(Client& client, gushort code, const char* reason) {
  if (client.closing) return;
  client.closing = true;
  soup_websocket_connection_close(client.ws, code, reason);
}

// Closes without the close handshake, for peers that cannot be expected to answer it.
void ServerState::drop(Client& client, gushort code, const char* reason) {
  if (client.closing) return;
  client.closing = true;
  log->info("dropping {}: {} ({})", eng::peer_id_text(client.id), reason, code);
  // Closes the TCP connection under soup, so output still queued is given up. Removing the client
  // is left to leave, as with close.
  g_io_stream_close(G_IO_STREAM(client.socket), nullptr, nullptr);
}

ConnectionCaps ServerState::caps() const {
  // Given by position, and all four are plain counts, so two swapped values would still compile.
  return {options.max_connections, options.max_handshakes, options.max_per_address,
          options.max_handshakes_per_address};
}

// What detail means depends on the kind: the source's share key for the per-address caps, the room
// name for a full room, and unused for the rest.
void ServerState::log_refusal(Refusal kind, const std::string& detail, std::uint64_t count) {
  // The refusal is reported to the log state even when no line is written for it, so this call
  // must come before any other return.
  if (!refusals.refused(kind, count)) return;
  switch (kind) {
    case Refusal::connections:
      log->warn("refusing connections: {} open (--max-connections {})", counts.total(),
                options.max_connections);
      break;
    case Refusal::handshakes:
      log->warn("refusing connections: {} unfinished HTTP upgrades (--max-handshakes {})",
                counts.handshaking(), options.max_handshakes);
      break;
    case Refusal::per_address:
      log->warn("refusing connections from {}: {} open from that address (--max-per-address {})",
                detail, counts.from(detail), options.max_per_address);
      break;
    case Refusal::handshakes_per_address:
      log->warn(
          "refusing connections from {}: {} unfinished HTTP upgrades from that address "
          "(--max-handshakes-per-address {})",
          detail, counts.handshaking_from(detail), options.max_handshakes_per_address);
      break;
    case Refusal::handshake_timeout:
      log->warn(
          "closing connections that did not finish their upgrade in {} s "
          "(--handshake-timeout)",
          options.handshake_timeout_s);
      break;
    case Refusal::rooms:
      log->warn("refusing new rooms: {} open (--max-rooms {})", rooms.size(), options.max_rooms);
      break;
    case Refusal::rooms_per_address:
      log->warn("refusing rooms to {}: peers from there are in {} (--max-rooms-per-address {})",
                detail, room_shares.rooms_of(detail), options.max_rooms_per_address);
      break;
    case Refusal::room_full:
      log->warn("refusing peers of room \"{}\": full at {} (--room-size {})", detail,
                options.room_size, options.room_size);
      break;
  }
}

// Closes a connection over a cap at once: the short answer costs no more than the close.
void ServerState::refuse_connection(GSocketConnection* socket, Refusal kind,
                                    const std::string& source) {
  // sizeof counts the terminating NUL as well, hence the minus one in the send.
  static constexpr char BUSY[] =
      "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
  // Non-blocking, because a wait here would hold up every client on the main loop. The result does
  // not matter, as the connection is closed either way.
  g_socket_send_with_blocking(g_socket_connection_get_socket(socket), BUSY, sizeof BUSY - 1, FALSE,
                              nullptr, nullptr);
  g_io_stream_close(G_IO_STREAM(socket), nullptr, nullptr);
  log_refusal(kind, source);
}

// Reached when a stream is finalized, and from on_incoming when a port comes back. In the second
// case the old stream's own notice arrives later and finds the entry of the newer connection, or
// none; comparing the stream pointers keeps it from releasing that one.
void ServerState::release(const std::string& remote, GObject* stream) {
  auto it = accepted.find(remote);
  if (it == accepted.end() || G_OBJECT(it->second.stream) != stream) return;
  counts.closed(it->second.source, it->second.upgraded);
  g_object_unref(it->second.socket);
  g_object_unref(it->second.counter);
  g_object_unref(it->second.scanner);
  accepted.erase(it);
}

// The callers set client.room only so that the log line can name it. It is cleared at the end
// because the client never became a member: otherwise leave would announce its departure and give
// back a room share it never took.
void ServerState::refuse_join(Client& client, Refusal kind, const char* code, gushort close_code,
                              const char* reason) {
  log_refusal(kind, kind == Refusal::rooms_per_address ? client.source : client.room);
  send(client, eng::ErrorMessage{code});
  close(client, close_code, reason);
  client.room.clear();
}

// Runs once soup has finished the upgrade. The client is registered and its signals are connected
// before the room is checked, so a client refused for its room is still cleaned up by leave.
void ServerState::join(SoupServerMessage* msg, SoupWebsocketConnection* ws) {
  auto remote = address_text(soup_server_message_get_remote_address(msg));
  auto found = accepted.find(remote);
  // An expired connection has already been closed by expire_handshakes; this upgrade was finished
  // too late.
  if (found == accepted.end() || found->second.expired) {
    soup_websocket_connection_close(ws, SOUP_WEBSOCKET_CLOSE_SERVER_ERROR, "unknown connection");
    return;
  }
  // The frames are read from the end of this request's headers on; a body would come first.
  goffset body =
      soup_message_headers_get_content_length(soup_server_message_get_request_headers(msg));
  // soup reports a length of 0 for a chunked body, so that encoding needs its own test. This
  // return comes before the connection is marked as upgraded, so the handshake deadline still
  // applies to it.
  if (body != 0 || soup_message_headers_get_encoding(
                       soup_server_message_get_request_headers(msg)) == SOUP_ENCODING_CHUNKED) {
    soup_websocket_connection_close(ws, SOUP_WEBSOCKET_CLOSE_PROTOCOL_ERROR, "request body");
    return;
  }
  // The flag and the count change together. The flag also takes the connection out of reach of
  // expire_handshakes.
  found->second.upgraded = true;
  counts.upgraded(found->second.source);
  auto client = std::make_unique<Client>();
  client->source = found->second.source;
  // The client takes its own references, because the Accepted entry can be released before the
  // "closed" signal arrives. leave gives them back.
  client->ws = SOUP_WEBSOCKET_CONNECTION(g_object_ref(ws));
  client->socket = G_SOCKET_CONNECTION(g_object_ref(found->second.socket));
  client->counter = G_CONVERTER(g_object_ref(found->second.counter));
  client->scanner = G_CONVERTER(g_object_ref(found->second.scanner));
  // Starting from the counter's present value makes the queue begin at zero; what was written
  // before this point is not held against the client.
  client->handed = counted_bytes(client->counter);
  client->refilled = client->last_heard = Clock::now();
  // Stays valid after the move below, since only the pointer's owner changes and not the object.
  Client& c = *client;
  clients.emplace(ws, std::move(client));

  // The scanner was created with the same number in on_incoming; the two limits have to agree.
  soup_websocket_connection_set_max_incoming_payload_size(ws, options.max_message_bytes);
  enforce_message_cap(c.scanner);
  // About three pings fit into one idle timeout: 30 s gives one every 10 s. The lower bound
  // matters for short timeouts, as 2 s would be cut to 0, which turns soup's pings off.
  auto keepalive = static_cast<guint>(std::max(1.0, options.idle_timeout_s / 3.0));
  soup_websocket_connection_set_keepalive_interval(ws, keepalive);
  g_signal_connect(
      ws, "message",
      G_CALLBACK(+[](SoupWebsocketConnection* ws, gint type, GBytes* message, gpointer data) {
        auto* state = static_cast<ServerState*>(data);
        // The handlers look the client up by its connection instead of holding a Client pointer,
        // which leave may already have destroyed.
        auto it = state->clients.find(ws);
        if (it != state->clients.end()) state->receive(*it->second, type, message);
      }),
      this);
  g_signal_connect(ws, "pong", G_CALLBACK(+[](SoupWebsocketConnection* ws, GBytes*, gpointer data) {
                     auto* state = static_cast<ServerState*>(data);
                     auto it = state->clients.find(ws);
                     // An answered ping is enough to stay connected; a joined peer need not send
                     // messages.
                     if (it != state->clients.end()) it->second->last_heard = Clock::now();
                   }),
                   this);
  g_signal_connect(ws, "closed", G_CALLBACK(+[](SoupWebsocketConnection* ws, gpointer data) {
                     static_cast<ServerState*>(data)->leave(ws);
                   }),
                   this);

  const RequestScanner& request = scanned(c.scanner);
  if (request.over_cap()) {
    // Sent along with the upgrade request, already over the cap.
    drop(c, SOUP_WEBSOCKET_CLOSE_TOO_BIG, "message too big");
    return;
  }
  auto target = request.target();
  auto room = target ? room_from_path(*target) : std::nullopt;
  if (!room) {
    // The room is still empty here, so this needs neither refuse_join nor a line in the refusal
    // log.
    send(c, eng::ErrorMessage{"bad_room"});
    close(c, BAD_ROOM, "bad room name");
    return;
  }
  auto existing = rooms.find(*room);
  // Only a room that does not exist yet counts against the limit; at the limit, existing rooms can
  // still be joined.
  if (existing == rooms.end() && rooms.size() >= options.max_rooms) {
    c.room = *room;
    refuse_join(c, Refusal::rooms, "server_full", TOO_MANY_ROOMS, "too many rooms");
    return;
  }
  if (!room_shares.fits(c.source, *room, options.max_rooms_per_address)) {
    c.room = *room;
    refuse_join(c, Refusal::rooms_per_address, "server_full", TOO_MANY_ROOMS,
                "too many rooms from this address");
    return;
  }
  // Creates the room when it is new. The check below cannot leave an empty one behind, because
  // parse_server_options allows no room size under 1.
  auto& members = rooms[*room];
  if (members.size() >= options.room_size) {
    c.room = *room;
    refuse_join(c, Refusal::room_full, "room_full", ROOM_FULL, "room full");
    return;
  }
  // Taken only after all the checks, so a refused client uses up no id.
  c.id = ids.next();
  c.room = *room;
  eng::WelcomeMessage welcome{c.id, c.room, {}};
  // The newcomer is added to members only after both loops. With A and B present, C is welcomed
  // with A and B, they each hear of C, and C is not told about itself.
  for (Client* member : members) welcome.peers.push_back(member->id);
  send(c, welcome);
  for (Client* member : members) send(*member, eng::PeerJoinedMessage{c.id});
  members.push_back(&c);
  // The share and the membership are taken together here and given back together in leave.
  room_shares.joined(c.source, c.room);
  log->info("{} joined room \"{}\" ({} peers)", eng::peer_id_text(c.id), c.room, members.size());
}

void ServerState::receive(Client& client, gint type, GBytes* message) {
  if (client.closing) return;
  auto now = Clock::now();
  // Set before the rate check, so even a message that is turned down shows that the peer is alive.
  client.last_heard = now;
  std::chrono::duration<double> since = now - client.refilled;
  client.refilled = now;
  // With 0.5 tokens left and 0.05 s passed, the client has 5.5; a long silence gives no more than
  // RATE_BURST.
  client.tokens = std::min(RATE_BURST, client.tokens + since.count() * RATE_PER_SECOND);
  if (client.tokens < 1.0) {
    // A message over the rate costs no token, but it counts as an error, so a client that keeps
    // flooding is soon closed.
    refuse(client, "rate_limited");
    return;
  }
  client.tokens -= 1.0;
  if (type != SOUP_WEBSOCKET_DATA_TEXT) {
    refuse(client, "binary_frame");
    return;
  }
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(message, &size));
  auto parsed = eng::parse_client_message(std::string_view(data, size));
  // Has to be tested first: std::get below throws when the result holds an error instead of a
  // message.
  if (auto* error = std::get_if<eng::ProtocolError>(&parsed)) {
    refuse(client, error->code);
  } else if (client.room.empty()) {
    return;  // refused at the join, closing
  } else if (auto* signal =
                 std::get_if<eng::SignalToMessage>(&std::get<eng::ClientMessage>(parsed))) {
    relay(client, *signal);
  } else {
    // Every valid message that is not a signal is answered with a pong.
    send(client, eng::PongMessage{});
  }
}

void ServerState::relay(Client& client, const eng::SignalToMessage& signal) {
  // operator[] would create a missing room, so this depends on the caller having turned away
  // clients without one.
  auto& members = rooms[client.room];
  // Only the sender's own room is searched, so the id of a peer in another room is answered like
  // one that does not exist.
  auto target = std::find_if(members.begin(), members.end(),
                             [&](Client* member) { return member->id == signal.to; });
  // A message to oneself is answered in the same way.
  if (target == members.end() || *target == &client) {
    refuse(client, "unknown_peer");
    return;
  }
  // "from" is always the sender's own id, whatever the sender wrote.
  send(**target, eng::SignalFromMessage{client.id, signal.data});
}

void ServerState::leave(SoupWebsocketConnection* ws) {
  auto it = clients.find(ws);
  if (it == clients.end()) return;
  // Taken out of the map first but kept alive until the end of the function: the code below still
  // reads it, while a lookup by connection no longer finds it.
  std::unique_ptr<Client> client = std::move(it->second);
  clients.erase(it);
  if (!client->room.empty()) {
    auto& members = rooms[client->room];
    // Removed before the others are told, so the leaving peer is sent nothing and the logged size
    // counts those who remain.
    std::erase(members, client.get());
    room_shares.left(client->source, client->room);
    for (Client* member : members) send(*member, eng::PeerLeftMessage{client->id});
    log->info("{} left room \"{}\" ({} peers)", eng::peer_id_text(client->id), client->room,
              members.size());
    // This ends the life of the members reference, so it must stay the last use of the room.
    if (members.empty()) rooms.erase(client->room);
  }
  // Read before the scanner's reference is given back below. The key has the source in it, so one
  // address logging often does not silence the warnings about others.
  if (scanned(client->scanner).over_cap()) {
    eng::log::warn_limited(client_warnings, *log, client->source + "|message",
                           "closed {} from {}: a message over {} bytes (--max-message)",
                           eng::peer_id_text(client->id), client->source,
                           options.max_message_bytes);
  }
  // Handlers go before the references, so no later signal from this connection reaches the server.
  // Closing the stream again after a drop has no effect.
  g_signal_handlers_disconnect_by_data(ws, this);
  g_io_stream_close(G_IO_STREAM(client->socket), nullptr, nullptr);
  g_object_unref(client->socket);
  g_object_unref(client->counter);
  g_object_unref(client->scanner);
  g_object_unref(ws);
  // The last client to go ends the run at once, without waiting for the timer set in stop.
  if (stopping && clients.empty()) g_main_loop_quit(loop);
}

void ServerState::check_idle() {
  auto now = Clock::now();
  std::chrono::duration<double> limit(options.idle_timeout_s);
  // Collected first and dropped afterwards: closing can lead to leave, which erases from clients
  // and would upset a loop running over it.
  std::vector<Client*> idle;
  for (auto& [ws, client] : clients) {
    if (now - client->last_heard > limit) idle.push_back(client.get());
  }
  // soup keeps pinging a peer that never answers without ever giving up on it.
  for (Client* client : idle) drop(*client, IDLE_TIMEOUT, "idle timeout");
}

void ServerState::expire_handshakes() {
  // Connections opened at or before this moment are late. With a timeout of 5 s and the clock at
  // 100 s, one opened at 95 s is closed and one opened at 96 s is left alone.
  auto oldest = Clock::now() - std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(options.handshake_timeout_s));
  std::vector<GSocketConnection*> late;
  for (auto& [remote, connection] : accepted) {
    if (connection.upgraded || connection.expired || connection.opened > oldest) continue;
    // The entry stays in accepted until soup releases the stream, so without this mark the next
    // pass would close and count it again.
    connection.expired = true;
    late.push_back(connection.socket);
  }
  // soup lets go of the connection once it sees the close; the release then uncounts it.
  for (GSocketConnection* socket : late) g_io_stream_close(G_IO_STREAM(socket), nullptr, nullptr);
  if (!late.empty()) log_refusal(Refusal::handshake_timeout, {}, late.size());
  if (auto closed = refusals.settle(Refusal::handshake_timeout, !late.empty())) {
    log->info("no longer closing unfinished upgrades: {} closed at the deadline", *closed);
  }
}

// Reports each cap that has stopped refusing, with the number refused meanwhile. The handshake
// timeout is not in the table because expire_handshakes settles it itself.
void ServerState::settle_refusals() {
  std::size_t room_size = options.room_size;
  bool any_room_full = std::any_of(rooms.begin(), rooms.end(), [&](const auto& room) {
    return room.second.size() >= room_size;
  });
  struct Condition {
    Refusal kind;
    bool holds;
    const char* flag;
  };
  // Each test has to match the one that refuses. For the per-address caps the busiest address
  // stands for all: while it is at the cap, the condition still holds.
  const Condition conditions[] = {
      {Refusal::connections, counts.total() >= options.max_connections, "--max-connections"},
      {Refusal::handshakes, counts.handshaking() >= options.max_handshakes, "--max-handshakes"},
      {Refusal::per_address, counts.busiest_address() >= options.max_per_address,
       "--max-per-address"},
      {Refusal::handshakes_per_address,
       counts.busiest_handshaker() >= options.max_handshakes_per_address,
       "--max-handshakes-per-address"},
      {Refusal::rooms, rooms.size() >= options.max_rooms, "--max-rooms"},
      {Refusal::rooms_per_address, room_shares.busiest() >= options.max_rooms_per_address,
       "--max-rooms-per-address"},
      {Refusal::room_full, any_room_full, "--room-size"},
  };
  for (const Condition& condition : conditions) {
    if (auto refused = refusals.settle(condition.kind, condition.holds)) {
      log->info("no longer refusing at {}: {} refused", condition.flag, *refused);
    }
  }
}

void ServerState::stop() {
  // A second signal during the shutdown changes nothing.
  if (stopping) return;
  stopping = true;
  log->info("stopping: closing {} connections", clients.size());
  g_socket_service_stop(service);
  // Without clients no "closed" signal would come to end the loop. Connections still in their
  // upgrade are not waited for.
  if (clients.empty()) {
    g_main_loop_quit(loop);
    return;
  }
  for (auto& [ws, client] : clients) close(*client, GOING_AWAY, "server stopping");
  // Peers that do not answer the close get a second to do so.
  g_timeout_add(
      1000,
      [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<ServerState*>(data)->loop);
        return G_SOURCE_REMOVE;
      },
      this);
}

SignalServer::SignalServer(ServerOptions options)
    : state_(std::make_unique<ServerState>(std::move(options))) {}

SignalServer::~SignalServer() {
  // Clients are left over when the loop ended before all of them had closed. Their handlers are
  // disconnected first, so that giving up the references cannot call leave in the middle of this
  // loop.
  for (auto& [ws, client] : state_->clients) {
    g_signal_handlers_disconnect_by_data(ws, state_.get());
    g_object_unref(client->socket);
    g_object_unref(client->counter);
    g_object_unref(client->scanner);
    g_object_unref(ws);
  }
  for (auto& [address, accepted] : state_->accepted) {
    g_object_unref(accepted.socket);
    g_object_unref(accepted.counter);
    g_object_unref(accepted.scanner);
  }
  if (state_->service) g_object_unref(state_->service);
  if (state_->server) g_object_unref(state_->server);
  if (state_->loop) g_main_loop_unref(state_->loop);
}

namespace {

// Travels with the stream's weak reference, whose callback deletes it. It has its own copy of the
// key, as the Accepted entry may be gone by then.
struct Released {
  ServerState* state;
  std::string remote;
};

// A new connection is checked, wrapped in the two taps, recorded and counted, and only then given
// to soup. TRUE tells the service that it has been dealt with.
gboolean on_incoming(GSocketService*, GSocketConnection* socket, GObject*, gpointer data) {
  auto* state = static_cast<ServerState*>(data);
  GSocketAddress* remote = g_socket_connection_get_remote_address(socket, nullptr);
  std::string source = remote ? address_share_key(host_text(remote)) : std::string();
  if (auto refusal = state->counts.check(source, state->caps())) {
    state->refuse_connection(socket, *refusal, source);
    if (remote) g_object_unref(remote);
    return TRUE;
  }
  GSocketAddress* local = g_socket_connection_get_local_address(socket, nullptr);
  std::string remote_text = remote ? address_text(remote) : std::string();
  // An entry still here for this address belongs to a closed connection whose port came back.
  if (auto old = state->accepted.find(remote_text); old != state->accepted.end()) {
    // Must come before the new entry is stored. Overwriting the old one would lose its references
    // and leave its source counted for a connection that no longer exists.
    state->release(remote_text, G_OBJECT(old->second.stream));
  }
  // The references returned here go to the Accepted entry; the converter streams hold their own.
  GConverter* counter = new_output_counter();
  GConverter* scanner = new_input_scanner(state->options.max_message_bytes);
  GOutputStream* output =
      g_converter_output_stream_new(g_io_stream_get_output_stream(G_IO_STREAM(socket)), counter);
  GInputStream* input =
      g_converter_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(socket)), scanner);
  GIOStream* stream = g_simple_io_stream_new(input, output);
  g_object_unref(input);
  g_object_unref(output);
  // The socket closes when its connection object goes, so the stream keeps it.
  g_object_set_data_full(G_OBJECT(stream), "socket", g_object_ref(socket), g_object_unref);
  state->accepted[remote_text] = Accepted{
      G_SOCKET_CONNECTION(g_object_ref(socket)), counter, scanner, stream, source, Clock::now()};
  // Counted under the same key that the entry stores, since release subtracts by that key.
  state->counts.opened(source);
  // Set before the stream goes to soup. If soup does not accept it, the unref below finalizes the
  // stream, and release takes back the entry and the count with no extra error path.
  g_object_weak_ref(
      G_OBJECT(stream),
      [](gpointer data, GObject* stream) {
        auto* released = static_cast<Released*>(data);
        released->state->release(released->remote, stream);
        delete released;
      },
      new Released{state, remote_text});
  GError* error = nullptr;
  // The remote address passed here is the one join later asks for, which is how it finds the
  // Accepted entry again.
  if (!soup_server_accept_iostream(state->server, stream, local, remote, &error)) {
    state->log->warn("could not accept a connection: {}", error ? error->message : "unknown");
    g_clear_error(&error);
  }
  // From here on soup's reference decides how long the stream lives.
  g_object_unref(stream);
  if (local) g_object_unref(local);
  if (remote) g_object_unref(remote);
  return TRUE;
}

void on_health(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer) {
  if (g_strcmp0(soup_server_message_get_method(msg), "GET") != 0) {
    soup_server_message_set_status(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, nullptr);
    return;
  }
  soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
  // The text is static, so soup need not copy it; 3 is its length with the newline.
  soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_STATIC, "ok\n", 3);
}

// The kernel cuts any larger backlog down to this.
int system_backlog() {
  std::ifstream file("/proc/sys/net/core/somaxconn");
  int value = 0;
  // Without a readable, positive value, the compile-time SOMAXCONN is used.
  if (file >> value && value > 0) return value;
  return SOMAXCONN;
}

// Descriptors beyond the connections: standard streams, the listener, the main loop's own.
constexpr rlim_t SPARE_FILES = 64;

// Raises the soft open-file limit as far as `connections` need and the hard limit allows; the
// connections that then fit.
std::size_t fit_file_limit(std::size_t connections) {
  rlimit limit{};
  // When the limit cannot be read, the requested number is kept.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return connections;
  rlim_t wanted = static_cast<rlim_t>(connections) + SPARE_FILES;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    // The soft limit cannot go above the hard one. For 512 connections 576 is wanted; a hard limit
    // of 256 gives 256.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
    // Read again because setrlimit may have failed; the decision below rests on the limit that is
    // really in force.
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) return connections;
  // A limit of 256 leaves 192 connections. With 64 or fewer the answer is 1, which also keeps the
  // unsigned subtraction from wrapping.
  return limit.rlim_cur > SPARE_FILES ? static_cast<std::size_t>(limit.rlim_cur - SPARE_FILES) : 1;
}

}  // namespace

// Returns the error text, or nothing on success. It creates the service that run starts, so it has
// to succeed before run is called.
std::optional<std::string> SignalServer::listen() {
  ServerState& state = *state_;
  // Past the open-file limit accepting fails over and over, so the cap stays below it.
  std::size_t fitting = fit_file_limit(state.options.max_connections);
  if (fitting < state.options.max_connections) {
    state.log->warn("--max-connections {} lowered to {}: the open-file limit allows no more",
                    state.options.max_connections, fitting);
    state.options.max_connections = fitting;
  }
  // Takes only numeric addresses; a host name is not looked up and ends in the error below.
  GInetAddress* host = g_inet_address_new_from_string(state.options.host.c_str());
  if (!host) return "not a numeric address: " + state.options.host;
  GSocketAddress* address = g_inet_socket_address_new(host, state.options.port);
  g_object_unref(host);
  state.service = g_socket_service_new();
  // Has to come before the address is added, since the backlog applies only to sockets added
  // later.
  g_socket_listener_set_backlog(G_SOCKET_LISTENER(state.service),
                                state.options.backlog.value_or(system_backlog()));
  GSocketAddress* effective = nullptr;
  GError* error = nullptr;
  gboolean bound =
      g_socket_listener_add_address(G_SOCKET_LISTENER(state.service), address, G_SOCKET_TYPE_STREAM,
                                    G_SOCKET_PROTOCOL_TCP, nullptr, &effective, &error);
  g_object_unref(address);
  if (!bound) {
    std::string text = error ? error->message : "unknown error";
    g_clear_error(&error);
    return "cannot listen on " + state.options.host + ":" + std::to_string(state.options.port) +
           ": " + text;
  }
  // Taken from the address really bound, so with port 0 it holds the port the system chose.
  state.bound = address_text(effective);
  g_object_unref(effective);

  // Raw paths: soup's own decoding refuses a path with an encoded "/.." in it, which is a room
  // name like any other here (the room is read from the request as sent, see RequestScanner).
  state.server = SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "server-header", "quillmere-signal",
                                          "raw-paths", TRUE, nullptr));
  soup_server_add_handler(state.server, "/health", on_health, nullptr, nullptr);
  // No path is given because the path is the room name, and join judges it. Origins and
  // subprotocols are not restricted either.
  soup_server_add_websocket_handler(
      state.server, nullptr, nullptr, nullptr,
      [](SoupServer*, SoupServerMessage* msg, const char*, SoupWebsocketConnection* ws,
         gpointer data) { static_cast<ServerState*>(data)->join(msg, ws); },
      &state, nullptr);
  g_signal_connect(state.service, "incoming", G_CALLBACK(on_incoming), &state);
  return std::nullopt;
}

// Empty until listen has succeeded.
std::string SignalServer::address() const { return state_->bound; }

// All callbacks run on this one main loop, which is why ServerState has no locks. A callback that
// blocks would hold up every connection.
void SignalServer::run() {
  ServerState& state = *state_;
  // Created before the signal sources, because stop quits this loop.
  state.loop = g_main_loop_new(nullptr, FALSE);
  auto stop = [](gpointer data) -> gboolean {
    static_cast<ServerState*>(data)->stop();
    // Keeping the source installed means a second signal reaches stop, which ignores it, instead
    // of ending the process by its default action.
    return G_SOURCE_CONTINUE;
  };
  guint term = g_unix_signal_add(SIGTERM, stop, &state);
  guint interrupt = g_unix_signal_add(SIGINT, stop, &state);
  // Timeouts are noticed only at these ticks, so they can run over by about a quarter of a second.
  guint idle = g_timeout_add(
      250,
      [](gpointer data) -> gboolean {
        auto* state = static_cast<ServerState*>(data);
        state->check_idle();
        state->expire_handshakes();
        state->settle_refusals();
        return G_SOURCE_CONTINUE;
      },
      &state);
  g_socket_service_start(state.service);
  g_main_loop_run(state.loop);
  // These sources point at the server's state and must not outlast the run.
  g_source_remove(term);
  g_source_remove(interrupt);
  g_source_remove(idle);
  state.log->info("stopped");
}

}  // namespace quillmere::signal
