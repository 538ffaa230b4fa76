// The signalling server's command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillmere::signal {

struct ServerOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 3536;                // 0: any free port, printed at start
  std::optional<std::uint64_t> id_base;     // test option: fixed high half of the first id - 1
  double idle_timeout_s = 30.0;             // test option
  std::size_t output_cap_bytes = 1u << 20;  // test option
};

// "--listen HOST:PORT", "--id-base N", "--idle-timeout S", "--output-cap BYTES"; the error text
// on anything else.
std::variant<ServerOptions, std::string> parse_server_options(const std::vector<std::string>& args);

}  // namespace quillmere::signal
