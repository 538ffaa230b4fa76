// JSON form of the signalling messages; every field is checked before it is used.
#include "eng/net/signal_protocol.hpp"

#include <nlohmann/json.hpp>
#include <optional>

namespace eng {

namespace {

using nlohmann::json;

// Converts signalling messages between their variant types and JSON text. Encoding builds a JSON
// object, with data_json for the part one peer sends another, and ends in dump, which writes
// invalid UTF-8 as replacement characters where the library would otherwise throw. Parsing goes
// the other way: the text must be one JSON object, its "type" picks the branch, and that branch
// checks the fields it needs. Failures come back as a ProtocolError with a code, and fields that
// nobody looks up are ignored.
std::string dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The "type" text written here is what parse_data branches on, so the two must change together.
// After the first two tests only a candidate is left in the variant, so std::get cannot throw.
json data_json(const SignalData& data) {
  if (const auto* description = std::get_if<SessionDescription>(&data)) {
    return {{"type", description->offer ? "offer" : "answer"}, {"sdp", description->sdp}};
  }
  if (std::holds_alternative<LinkDropped>(data)) return {{"type", "dropped"}};
  const auto& candidate = std::get<IceCandidate>(data);
  return {{"type", "candidate"}, {"mline", candidate.mline}, {"candidate", candidate.candidate}};
}

// The pointer borrows the string inside `object`, so it is good only while that object lives
// unchanged. A missing field and one of another JSON type both give null.
const std::string* string_field(const json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

// Gives nothing for an unknown type or a bad field, which the callers report as "malformed". An
// empty sdp is refused, but an empty candidate string passes.
std::optional<SignalData> parse_data(const json& data) {
  if (!data.is_object()) return std::nullopt;
  const std::string* type = string_field(data, "type");
  if (!type) return std::nullopt;
  if (*type == "offer" || *type == "answer") {
    const std::string* sdp = string_field(data, "sdp");
    if (!sdp || sdp->empty()) return std::nullopt;
    return SessionDescription{*type == "offer", *sdp};
  }
  if (*type == "candidate") {
    const std::string* candidate = string_field(data, "candidate");
    auto mline = data.find("mline");
    // The parser stores integers without a minus sign as unsigned, so -1, 1.0 and "1" are all
    // refused here.
    if (!candidate || mline == data.end() || !mline->is_number_unsigned()) return std::nullopt;
    auto index = mline->get<std::uint64_t>();
    // The range is checked on the 64-bit value: 4294967296 narrowed to 32 bits first would turn
    // into 0 and pass.
    if (index > 255) return std::nullopt;
    return IceCandidate{static_cast<unsigned>(index), *candidate};
  }
  if (*type == "dropped") return LinkDropped{};
  return std::nullopt;
}

// The id in field `name`: absent or not a string is malformed, a bad string a bad id.
std::variant<PeerId, ProtocolError> id_field(const json& object, const char* name) {
  const std::string* text = string_field(object, name);
  if (!text) return ProtocolError{"malformed"};
  auto id = parse_peer_id(*text);
  if (!id) return ProtocolError{"bad_peer_id"};
  return *id;
}

// With exceptions switched off, bad JSON yields a discarded value instead of a throw. Valid JSON
// that is no object, such as "[]" or "3", is refused too, so the callers can look up fields right
// away.
std::optional<json> parse_object(std::string_view text) {
  json value = json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

std::variant<ServerMessage, ProtocolError> parse_welcome(const json& object) {
  auto id = id_field(object, "id");
  const std::string* room = string_field(object, "room");
  auto version = object.find("version");
  auto peers = object.find("peers");
  // Missing fields are reported before the version is compared, so a welcome of another version
  // that also lacks "peers" is "malformed", not "bad_version". A bad own id counts as "malformed"
  // too.
  if (std::holds_alternative<ProtocolError>(id) || !room || version == object.end() ||
      peers == object.end() || !peers->is_array()) {
    return ProtocolError{"malformed"};
  }
  if (!version->is_number_integer() || version->get<int>() != SIGNAL_PROTOCOL_VERSION) {
    return ProtocolError{"bad_version"};
  }
  WelcomeMessage welcome{std::get<PeerId>(id), *room, {}};
  for (const json& peer : *peers) {
    auto peer_id = peer.is_string() ? parse_peer_id(peer.get<std::string>()) : std::nullopt;
    // One bad entry refuses the whole welcome, so a partial peer list is never returned.
    if (!peer_id) return ProtocolError{"bad_peer_id"};
    welcome.peers.push_back(*peer_id);
  }
  return welcome;
}

}  // namespace

std::string encode_server_message(const ServerMessage& message) {
  // std::visit needs an overload for each alternative, so a type added to ServerMessage does not
  // compile until it is encoded here.
  struct Encoder {
    json operator()(const WelcomeMessage& m) const {
      // Starts as an explicit array because a default json value is null: an empty room has to be
      // sent as [], or parse_welcome would refuse it.
      json peers = json::array();
      for (const PeerId& peer : m.peers) peers.push_back(peer_id_text(peer));
      return {{"type", "welcome"},
              {"version", SIGNAL_PROTOCOL_VERSION},
              {"id", peer_id_text(m.id)},
              {"room", m.room},
              {"peers", peers}};
    }
    json operator()(const PeerJoinedMessage& m) const {
      return {{"type", "peer_joined"}, {"id", peer_id_text(m.id)}};
    }
    json operator()(const PeerLeftMessage& m) const {
      return {{"type", "peer_left"}, {"id", peer_id_text(m.id)}};
    }
    json operator()(const SignalFromMessage& m) const {
      return {{"type", "signal"}, {"from", peer_id_text(m.from)}, {"data", data_json(m.data)}};
    }
    json operator()(const PongMessage&) const { return {{"type", "pong"}}; }
    json operator()(const ErrorMessage& m) const { return {{"type", "error"}, {"code", m.code}}; }
  };
  return dump(std::visit(Encoder{}, message));
}

std::string encode_client_message(const ClientMessage& message) {
  if (std::holds_alternative<PingMessage>(message)) return dump({{"type", "ping"}});
  const auto& signal = std::get<SignalToMessage>(message);
  return dump(
      {{"type", "signal"}, {"to", peer_id_text(signal.to)}, {"data", data_json(signal.data)}});
}

// A missing or non-string "type" is "malformed", while a readable but unlisted one is
// "unknown_type", so a caller can tell broken text from a message it does not know.
std::variant<ServerMessage, ProtocolError> parse_server_message(std::string_view text) {
  auto object = parse_object(text);
  if (!object) return ProtocolError{"malformed"};
  const std::string* type = string_field(*object, "type");
  if (!type) return ProtocolError{"malformed"};
  if (*type == "welcome") return parse_welcome(*object);
  if (*type == "pong") return PongMessage{};
  if (*type == "error") {
    const std::string* code = string_field(*object, "code");
    if (!code) return ProtocolError{"malformed"};
    return ErrorMessage{*code};
  }
  const bool joined = *type == "peer_joined";
  if (joined || *type == "peer_left") {
    auto id = id_field(*object, "id");
    // Passes on the code from id_field: "malformed" for a missing id, "bad_peer_id" for one that
    // does not parse.
    if (auto* error = std::get_if<ProtocolError>(&id)) return *error;
    if (joined) return PeerJoinedMessage{std::get<PeerId>(id)};
    return PeerLeftMessage{std::get<PeerId>(id)};
  }
  if (*type == "signal") {
    auto from = id_field(*object, "from");
    if (auto* error = std::get_if<ProtocolError>(&from)) return *error;
    auto data = object->find("data");
    // An absent "data" and one that parse_data refuses both end as an empty optional, and so as
    // the same error.
    auto parsed = data == object->end() ? std::nullopt : parse_data(*data);
    if (!parsed) return ProtocolError{"malformed"};
    return SignalFromMessage{std::get<PeerId>(from), std::move(*parsed)};
  }
  return ProtocolError{"unknown_type"};
}

// Accepts just "ping" and "signal"; a server message such as "welcome" gets "unknown_type" here.
// The "to" id is checked for its form, not for whether that peer is in the room.
std::variant<ClientMessage, ProtocolError> parse_client_message(std::string_view text) {
  auto object = parse_object(text);
  if (!object) return ProtocolError{"malformed"};
  const std::string* type = string_field(*object, "type");
  if (!type) return ProtocolError{"malformed"};
  if (*type == "ping") return PingMessage{};
  if (*type == "signal") {
    auto to = id_field(*object, "to");
    if (auto* error = std::get_if<ProtocolError>(&to)) return *error;
    auto data = object->find("data");
    auto parsed = data == object->end() ? std::nullopt : parse_data(*data);
    if (!parsed) return ProtocolError{"malformed"};
    return SignalToMessage{std::get<PeerId>(to), std::move(*parsed)};
  }
  return ProtocolError{"unknown_type"};
}

}  // namespace eng
