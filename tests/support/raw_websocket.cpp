// Handshake and framing of the bare test client (RFC 6455, client frames masked with zeros).
#include "support/raw_websocket.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace quillmere::test {

namespace {

// A bare WebSocket client built straight on TCP sockets. The constructor connects and sends the
// upgrade request, then reads up to the blank line that ends the reply. After that, next_frame
// cuts frames out of buffer_, which fill tops up from the socket, and next_message filters those
// frames. Received bytes stay in buffer_ until a whole frame is there, so a read that times out
// halfway can be taken up again by the next call.
sockaddr_in loopback_address(const std::string& host, std::uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
  return addr;
}

int connect_to(const std::string& address, int receive_buffer, const std::string& source = {}) {
  int fd = connect_tcp(address, source, receive_buffer);
  if (fd < 0) throw std::runtime_error("cannot connect to " + address);
  return fd;
}

// send may take only part of the data, so the loop goes on with the rest. MSG_NOSIGNAL turns a
// write to a closed connection into an error return instead of a SIGPIPE that would end the test
// process.
void write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
}

}  // namespace

int connect_tcp(const std::string& address, const std::string& source, int receive_buffer) {
  auto colon = address.rfind(':');
  sockaddr_in addr = loopback_address(
      address.substr(0, colon), static_cast<std::uint16_t>(std::stoi(address.substr(colon + 1))));
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Set before connect, since TCP settles its window scaling during the handshake.
  if (receive_buffer > 0)
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  if (!source.empty()) {
    // Port 0 lets the kernel pick a free port on the source address.
    sockaddr_in own = loopback_address(source, 0);
    if (bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0) {
      close(fd);
      return -1;
    }
  }
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int WsFrame::close_code() const {
  if (payload.size() < 2) return 1005;
  // The code is big-endian: bytes 0x03 0xE8 give 768 + 232 = 1000. The unsigned casts keep a byte
  // such as 0xE8 from being sign-extended.
  return (static_cast<std::uint8_t>(payload[0]) << 8) | static_cast<std::uint8_t>(payload[1]);
}

RawWebSocket::RawWebSocket(const std::string& address, const std::string& path, int receive_buffer,
                           const std::string& source)
    : fd_(connect_to(address, receive_buffer, source)) {
  write_all(fd_,
            "GET " + path + " HTTP/1.1\r\nHost: " + address +
                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (buffer_.find("\r\n\r\n") == std::string::npos) {
    // The reply's length is unknown, so each round asks for just one byte more than is held. On
    // failure status_ stays 0 and upgraded() is false.
    if (!fill(buffer_.size() + 1, deadline)) return;
  }
  // "HTTP/1.1 " is nine characters long, so the three status digits start at offset 9.
  if (buffer_.size() > 12) status_ = std::stoi(buffer_.substr(9, 3));
  // Bytes past the blank line stay, as they may already be the first frames.
  buffer_.erase(0, buffer_.find("\r\n\r\n") + 4);
}

RawWebSocket::~RawWebSocket() { close(fd_); }

void RawWebSocket::send_frame(int opcode, std::string_view payload, bool final_frame) {
  std::string frame;
  frame.push_back(static_cast<char>((final_frame ? 0x80 : 0) | opcode));
  if (payload.size() < 126) {
    frame.push_back(static_cast<char>(0x80 | payload.size()));
  } else if (payload.size() < 65536) {
    // 126 announces a 16-bit big-endian length: 300 bytes are written as 0x01 0x2C.
    frame.push_back(static_cast<char>(0x80 | 126));
    frame.push_back(static_cast<char>(payload.size() >> 8));
    frame.push_back(static_cast<char>(payload.size() & 0xFF));
  } else {
    frame.push_back(static_cast<char>(0x80 | 127));
    for (int shift = 56; shift >= 0; shift -= 8) {
      frame.push_back(static_cast<char>((payload.size() >> shift) & 0xFF));
    }
  }
  frame.append(4, '\0');  // a zero mask leaves the payload as it is
  frame.append(payload);
  write_all(fd_, frame);
}

// Waits until buffer_ holds at least size bytes in total, not size new ones. The buffer is checked
// before the clock, so buffered data satisfies even an expired deadline.
bool RawWebSocket::fill(std::size_t size, std::chrono::steady_clock::time_point deadline) {
  while (buffer_.size() < size) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{fd_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[65536];
    ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

std::optional<WsFrame> RawWebSocket::next_frame(std::chrono::milliseconds timeout,
                                                bool answer_pings) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto ended = [&]() -> std::optional<WsFrame> {
      pollfd fd{fd_, POLLIN, 0};
      char byte;
      // Tells a closed connection from a plain timeout. MSG_PEEK leaves a waiting byte in the
      // socket for the next fill. 0x03 0xEE is 3 * 256 + 238 = 1006.
      if (poll(&fd, 1, 0) > 0 && recv(fd_, &byte, 1, MSG_PEEK) <= 0) return WsFrame{8, "\x03\xEE"};
      return std::nullopt;
    };
    if (!fill(2, deadline)) return ended();
    std::size_t length = static_cast<std::uint8_t>(buffer_[1]) & 0x7F;
    std::size_t header = 2;
    if (length >= 126) {
      std::size_t bytes = length == 126 ? 2 : 8;
      if (!fill(2 + bytes, deadline)) return ended();
      length = 0;
      for (std::size_t i = 0; i < bytes; ++i)
        length = (length << 8) | static_cast<std::uint8_t>(buffer_[2 + i]);
      header += bytes;
    }
    if (!fill(header + length, deadline)) return ended();
    WsFrame frame{static_cast<std::uint8_t>(buffer_[0]) & 0x0F, buffer_.substr(header, length)};
    buffer_.erase(0, header + length);
    if (frame.opcode == 9 && answer_pings) {
      send_frame(10, frame.payload);
      // The deadline was fixed on entry, so answered pings don't extend the wait.
      continue;
    }
    return frame;
  }
}

std::optional<WsFrame> RawWebSocket::next_message(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    auto frame = next_frame(std::max(left, std::chrono::milliseconds(0)));
    // Frames of other opcodes, continuation frames included, are dropped.
    if (!frame || frame->opcode == 1 || frame->opcode == 8) return frame;
  }
}

std::string http_get(const std::string& address, const std::string& path) {
  int fd = connect_to(address, 0);
  write_all(fd, "GET " + path + " HTTP/1.1\r\nHost: " + address + "\r\nConnection: close\r\n\r\n");
  std::string reply;
  char chunk[4096];
  // Reads until the server closes the connection, which the "Connection: close" header asks for.
  for (ssize_t got; (got = recv(fd, chunk, sizeof chunk, 0)) > 0;) {
    reply.append(chunk, static_cast<std::size_t>(got));
  }
  close(fd);
  return reply;
}

}  // namespace quillmere::test
