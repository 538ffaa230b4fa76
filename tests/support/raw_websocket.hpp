// A bare WebSocket client on a plain TCP socket, for server tests that must send what no
// well-behaved client sends (binary or oversized frames, silence towards pings, never reading).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::test {

struct WsFrame {
  int opcode = 0;  // 1 text, 2 binary, 8 close, 9 ping, 10 pong
  std::string payload;
  int close_code() const;  // for close frames; 1005 when none is given
};

class RawWebSocket {
 public:
  // Opens "ws://address<path>"; `receive_buffer` > 0 shrinks the socket's receive buffer first,
  // and a `source` address (127.0.0.2, ...) is bound as the connection's own.
  RawWebSocket(const std::string& address, const std::string& path, int receive_buffer = 0,
               const std::string& source = {});
  ~RawWebSocket();
  RawWebSocket(const RawWebSocket&) = delete;
  RawWebSocket& operator=(const RawWebSocket&) = delete;

  bool upgraded() const { return status_ == 101; }
  int status() const { return status_; }

  // `final_frame` false: a fragment, to be continued by frames of opcode 0.
  void send_frame(int opcode, std::string_view payload, bool final_frame = true);
  void send_text(std::string_view text) { send_frame(1, text); }

  // The next frame, answering pings on the way when `answer_pings`; nothing on timeout, and a
  // close frame with code 1006 when the connection ended without one.
  std::optional<WsFrame> next_frame(std::chrono::milliseconds timeout, bool answer_pings = true);
  // The next text or close frame.
  std::optional<WsFrame> next_message(std::chrono::milliseconds timeout);

 private:
  bool fill(std::size_t size, std::chrono::steady_clock::time_point deadline);

  int fd_ = -1;
  int status_ = 0;
  std::string buffer_;
};

// A plain HTTP GET; the status line and body.
std::string http_get(const std::string& address, const std::string& path);

// A TCP connection to "host:port" from `source` (any when empty); the socket, or -1.
int connect_tcp(const std::string& address, const std::string& source = {}, int receive_buffer = 0);

}  // namespace quillmere::test
