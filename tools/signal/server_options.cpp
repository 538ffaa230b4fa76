// Parsing of the signalling server's options.
#include "signal/server_options.hpp"

#include <charconv>
#include <cstdlib>

namespace quillmere::signal {

namespace {

template <class T>
std::optional<T> parse_number(const std::string& text, int base = 10) {
  T value{};
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (base == 16 && text.starts_with("0x")) begin += 2;
  auto [ptr, error] = std::from_chars(begin, end, value, base);
  if (error != std::errc{} || ptr != end || begin == end) return std::nullopt;
  return value;
}

bool parse_listen(const std::string& text, ServerOptions& options) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string host = text.substr(0, colon);
  if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  auto port = parse_number<std::uint16_t>(text.substr(colon + 1));
  if (!port || host.empty()) return false;
  options.host = host;
  options.port = *port;
  return true;
}

}  // namespace

std::variant<ServerOptions, std::string> parse_server_options(
    const std::vector<std::string>& args) {
  ServerOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (i + 1 >= args.size()) return "missing value after " + arg;
    const std::string& value = args[++i];
    if (arg == "--listen") {
      if (!parse_listen(value, options)) return "--listen takes HOST:PORT, got \"" + value + "\"";
    } else if (arg == "--id-base") {
      auto base = parse_number<std::uint64_t>(value, 16);
      if (!base) return "--id-base takes a hex number, got \"" + value + "\"";
      options.id_base = *base;
    } else if (arg == "--idle-timeout") {
      char* end = nullptr;
      double seconds = std::strtod(value.c_str(), &end);
      if (end == value.c_str() || *end || !(seconds > 0.0)) {
        return "--idle-timeout takes seconds, got \"" + value + "\"";
      }
      options.idle_timeout_s = seconds;
    } else if (arg == "--output-cap") {
      auto cap = parse_number<std::size_t>(value);
      if (!cap || *cap == 0) return "--output-cap takes bytes, got \"" + value + "\"";
      options.output_cap_bytes = *cap;
    } else {
      return "unknown option " + arg;
    }
  }
  return options;
}

}  // namespace quillmere::signal
