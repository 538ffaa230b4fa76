// Parsing of the signalling server's options.
#include "signal/server_options.hpp"

#include <charconv>
#include <cstdlib>

namespace quillmere::signal {

// The defaults in parentheses repeat the initial values of ServerOptions, and the limits 16 and
// 262144 repeat MAX_ROOM_SIZE and MAX_MESSAGE_CAP. Nothing ties the text to them, so a changed
// default or limit must be changed here too.
const char* const SERVER_USAGE =
    "usage: quillmere-signal [OPTION VALUE]...\n"
    "  --listen HOST:PORT         address to serve (127.0.0.1:3536; port 0: any free port)\n"
    "  --backlog N                listen backlog (the system's largest, net.core.somaxconn)\n"
    "  --handshake-timeout S      seconds a connection has to finish its WebSocket upgrade (5)\n"
    "  --max-handshakes N         connections still in their HTTP upgrade, all sources (64)\n"
    "  --max-connections N        open connections in total (512)\n"
    "  --max-per-address N        open connections from one source address (16)\n"
    "  --max-handshakes-per-address N\n"
    "                             connections in their HTTP upgrade from one source address (8)\n"
    "  --max-rooms N              rooms in total (128)\n"
    "  --max-rooms-per-address N  rooms that peers from one source address are in (4)\n"
    "  --room-size N              peers in one room, 1 to 16 (8)\n"
    "  --idle-timeout S           seconds a joined peer may stay silent to pings (30)\n"
    "  --output-cap BYTES         unsent output one peer may hold (1048576)\n"
    "  --max-message BYTES        one message from a peer, however fragmented, at most 262144\n"
    "                             (65536)\n"
    "  --id-base HEX              first peer id's high half minus one (tests)\n"
    "  --help                     this text\n"
    "The per-address caps count an IPv6 /64 as one address.\n";

namespace {

// The whole text must be the number: std::from_chars skips no spaces and takes no plus sign, and
// it reports a value too large for T as an error, so "65536" gives nothing for a 16-bit port.
template <class T>
std::optional<T> parse_number(const std::string& text, int base = 10) {
  T value{};
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // std::from_chars does not know the "0x" prefix and would stop at the x after reading 0.
  if (base == 16 && text.starts_with("0x")) begin += 2;
  auto [ptr, error] = std::from_chars(begin, end, value, base);
  // ptr != end turns down trailing text, as in "12k".
  if (error != std::errc{} || ptr != end || begin == end) return std::nullopt;
  return value;
}

// Splitting at the last colon leaves the colons of an IPv6 host alone: "[::1]:3536" becomes host
// "::1" and port 3536. The options are written only when both halves are good.
bool parse_listen(const std::string& text, ServerOptions& options) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string host = text.substr(0, colon);
  if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  auto port = parse_number<std::uint16_t>(text.substr(colon + 1));
  // The host is tested again here because "[]" passes the colon test and is empty once its
  // brackets are gone.
  if (!port || host.empty()) return false;
  options.host = host;
  options.port = *port;
  return true;
}

// strtod also reads "nan" and "inf". The negated comparison turns down NaN, which a plain seconds
// <= 0.0 would let through, and the upper bound of 1e6 turns down infinity.
std::optional<double> parse_seconds(const std::string& text) {
  char* end = nullptr;
  double seconds = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end || !(seconds > 0.0) || seconds > 1e6) return std::nullopt;
  return seconds;
}

// A count of at least 1 into `field`.
bool parse_count(const std::string& text, std::size_t& field) {
  // A failed parse leaves the field as it was.
  auto count = parse_number<std::size_t>(text);
  if (!count || *count == 0) return false;
  field = *count;
  return true;
}

// One option with its value; the error text when the value does not fit.
std::optional<std::string> parse_option(const std::string& arg, const std::string& value,
                                        ServerOptions& options) {
  // Builds texts such as: --room-size takes 1 to 16 peers, got "0".
  auto bad = [&](const char* takes) { return arg + " takes " + takes + ", got \"" + value + "\""; };
  if (arg == "--listen") {
    if (!parse_listen(value, options)) return bad("HOST:PORT");
  } else if (arg == "--id-base") {
    // Zero is a valid base, unlike the counts below.
    auto base = parse_number<std::uint64_t>(value, 16);
    if (!base) return bad("a hex number");
    options.id_base = *base;
  } else if (arg == "--idle-timeout" || arg == "--handshake-timeout") {
    auto seconds = parse_seconds(value);
    if (!seconds) return bad("seconds");
    (arg == "--idle-timeout" ? options.idle_timeout_s : options.handshake_timeout_s) = *seconds;
  } else if (arg == "--backlog") {
    // Parsed as a signed int, so "-5" is read as a number and has to be turned down by the sign
    // test.
    auto backlog = parse_number<int>(value);
    if (!backlog || *backlog <= 0) return bad("a count");
    options.backlog = *backlog;
  } else if (arg == "--output-cap") {
    if (!parse_count(value, options.output_cap_bytes)) return bad("bytes");
  } else if (arg == "--max-message") {
    // parse_count has already stored the number when the upper limit is tested. That does no harm
    // because parse_server_options returns the error and discards the options.
    if (!parse_count(value, options.max_message_bytes) ||
        options.max_message_bytes > MAX_MESSAGE_CAP) {
      return bad("1 to 262144 bytes");
    }
  } else if (arg == "--max-handshakes") {
    if (!parse_count(value, options.max_handshakes)) return bad("a count");
  } else if (arg == "--max-connections") {
    if (!parse_count(value, options.max_connections)) return bad("a count");
  } else if (arg == "--max-per-address") {
    if (!parse_count(value, options.max_per_address)) return bad("a count");
  } else if (arg == "--max-handshakes-per-address") {
    if (!parse_count(value, options.max_handshakes_per_address)) return bad("a count");
  } else if (arg == "--max-rooms") {
    if (!parse_count(value, options.max_rooms)) return bad("a count");
  } else if (arg == "--max-rooms-per-address") {
    if (!parse_count(value, options.max_rooms_per_address)) return bad("a count");
  } else if (arg == "--room-size") {
    if (!parse_count(value, options.room_size) || options.room_size > MAX_ROOM_SIZE) {
      return bad("1 to 16 peers");
    }
  } else {
    return "unknown option " + arg;
  }
  return std::nullopt;
}

}  // namespace

// Arguments are read in pairs from left to right. A repeated option overwrites the earlier value,
// and the first error ends the parsing.
std::variant<ServerOptions, std::string> parse_server_options(
    const std::vector<std::string>& args) {
  ServerOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty string in the error alternative is how the caller tells a request for help from a
    // real error.
    if (arg == "--help") return std::string();
    if (i + 1 >= args.size()) return "missing value after " + arg;
    // The increment consumes the value, so "--listen --help" is a bad address and not a request
    // for help.
    if (auto error = parse_option(arg, args[++i], options)) return *error;
  }
  return options;
}

}  // namespace quillmere::signal
