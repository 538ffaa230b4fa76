// The signalling server: WebSocket rooms (of --room-size peers at most) whose peers introduce
// each other and relay their session descriptions and candidates (protocol 1, JSON text frames).
#pragma once

#include <memory>
#include <string>

#include "signal/server_options.hpp"

namespace quillmere::signal {

struct ServerState;

class SignalServer {
 public:
  explicit SignalServer(ServerOptions options);
  ~SignalServer();
  SignalServer(const SignalServer&) = delete;
  SignalServer& operator=(const SignalServer&) = delete;

  // Binds the listening socket; the error text when it cannot.
  std::optional<std::string> listen();
  // "HOST:PORT" actually bound (the chosen port when 0 was asked for).
  std::string address() const;
  // Serves until SIGTERM or SIGINT, then closes every connection with "going away".
  void run();

 private:
  std::unique_ptr<ServerState> state_;
};

}  // namespace quillmere::signal
