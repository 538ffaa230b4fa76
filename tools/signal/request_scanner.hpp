// What a client sent, read ahead of soup. The room is the target of the request line as the
// client wrote it: soup's parsed URI has already dropped dot segments and split off the query,
// which would make a different room of it. After the request's headers come WebSocket frames,
// and each message's payload is added up however it is fragmented: soup caps only single frames
// and buffers a fragmented message whole, so the cap is taken at the frame header that would go
// over it, before any of that frame is buffered.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::signal {

class RequestScanner {
 public:
  // Longer targets are no room name (64 bytes, each percent-encoded, fit well within).
  static constexpr std::size_t MAX_TARGET = 256;

  explicit RequestScanner(std::uint64_t max_message) : max_message_(max_message) {}

  // Reads the next bytes of the connection; false once a message has gone over the cap.
  bool feed(std::string_view bytes);

  // The target of the first request line, once that line is complete; nothing when it held no
  // target or one longer than MAX_TARGET.
  std::optional<std::string_view> target() const;
  bool over_cap() const { return over_cap_; }

 private:
  enum class Phase { request_line, headers, frames };
  void line_byte(char c);
  void frame_header_done();
  std::size_t frame_header_size() const;

  const std::uint64_t max_message_;
  Phase phase_ = Phase::request_line;
  std::string request_line_;
  bool line_too_long_ = false;
  std::size_t line_length_ = 0;  // bytes of the current line so far
  bool line_starts_with_cr_ = false;
  bool target_known_ = false;
  std::array<std::uint8_t, 14> header_{};
  std::size_t header_size_ = 0;
  std::uint64_t payload_left_ = 0;
  std::uint64_t message_bytes_ = 0;
  bool over_cap_ = false;
};

}  // namespace quillmere::signal
