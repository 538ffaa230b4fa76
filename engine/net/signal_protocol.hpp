// The signalling protocol (version 1): JSON text frames over a WebSocket between the room
// socket and the signalling server. Both sides parse what they receive here, once.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "eng/net/peer_id.hpp"

namespace eng {

constexpr int SIGNAL_PROTOCOL_VERSION = 1;

// What one peer hands another through the server.
struct SessionDescription {
  bool offer = true;  // else an answer
  std::string sdp;
};
struct IceCandidate {
  unsigned mline = 0;
  std::string candidate;
};
// The sender closed its link to the receiver because the link failed or went silent: the
// receiver is no longer in the sender's room. It lets a peer that was frozen learn so at once.
struct LinkDropped {};
using SignalData = std::variant<SessionDescription, IceCandidate, LinkDropped>;

// Server to client. The welcome comes first; its peers are in join order.
struct WelcomeMessage {
  PeerId id{};
  std::string room;
  std::vector<PeerId> peers;
};
struct PeerJoinedMessage {
  PeerId id{};
};
struct PeerLeftMessage {
  PeerId id{};
};
struct SignalFromMessage {
  PeerId from{};  // stamped by the server
  SignalData data;
};
struct PongMessage {};
struct ErrorMessage {
  std::string code;
};
using ServerMessage = std::variant<WelcomeMessage, PeerJoinedMessage, PeerLeftMessage,
                                   SignalFromMessage, PongMessage, ErrorMessage>;

// Client to server.
struct PingMessage {};
struct SignalToMessage {
  PeerId to{};
  SignalData data;
};
using ClientMessage = std::variant<PingMessage, SignalToMessage>;

// Why a client message was refused: the error code the server answers with.
struct ProtocolError {
  std::string code;  // "malformed", "unknown_type" or "bad_peer_id"
};

std::string encode_server_message(const ServerMessage& message);
std::string encode_client_message(const ClientMessage& message);

// A server message, or nothing for anything this version does not understand.
std::variant<ServerMessage, ProtocolError> parse_server_message(std::string_view text);
std::variant<ClientMessage, ProtocolError> parse_client_message(std::string_view text);

}  // namespace eng
