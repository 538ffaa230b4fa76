// quillmere-signal: the signalling server that online rooms meet through.
#include <cstdio>
#include <string>
#include <vector>

#include "signal/server_options.hpp"
#include "signal/signal_server.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = quillmere::signal::parse_server_options(args);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    if (error->empty()) {
      std::fputs(quillmere::signal::SERVER_USAGE, stdout);
      return 0;
    }
    std::fprintf(stderr, "quillmere-signal: %s\n%s", error->c_str(),
                 quillmere::signal::SERVER_USAGE);
    return 2;
  }
  quillmere::signal::SignalServer server(std::get<quillmere::signal::ServerOptions>(parsed));
  if (auto error = server.listen()) {
    std::fprintf(stderr, "quillmere-signal: %s\n", error->c_str());
    return 1;
  }
  std::printf("listening on %s\n", server.address().c_str());
  std::fflush(stdout);
  server.run();
  return 0;
}
