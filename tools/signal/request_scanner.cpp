// The request line and WebSocket frame headers of one client connection.
#include "signal/request_scanner.hpp"

#include <algorithm>

namespace quillmere::signal {

namespace {

// "GET <target> HTTP/1.1": method, target and version each a word between single spaces.
constexpr std::size_t MAX_REQUEST_LINE = RequestScanner::MAX_TARGET + 32;

}  // namespace

bool RequestScanner::feed(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && !over_cap_) {
    if (phase_ != Phase::frames) {
      line_byte(bytes[at++]);
    } else if (payload_left_ > 0) {
      auto skipped =
          static_cast<std::size_t>(std::min<std::uint64_t>(payload_left_, bytes.size() - at));
      payload_left_ -= skipped;
      at += skipped;
    } else {
      header_[header_size_++] = static_cast<std::uint8_t>(bytes[at++]);
      if (header_size_ == frame_header_size()) frame_header_done();
    }
  }
  return !over_cap_;
}

std::optional<std::string_view> RequestScanner::target() const {
  if (!target_known_) return std::nullopt;
  std::string_view line = request_line_;
  std::size_t first = line.find(' ');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t second = line.find(' ', first + 1);
  if (second == std::string_view::npos || second == first + 1) return std::nullopt;
  std::string_view target = line.substr(first + 1, second - first - 1);
  if (target.size() > MAX_TARGET) return std::nullopt;
  return target;
}

// Lines end at '\n' with an optional '\r' before it, and the first empty line ends the headers,
// as soup reads them; what follows is the first frame.
void RequestScanner::line_byte(char c) {
  if (c != '\n') {
    if (line_length_++ == 0) line_starts_with_cr_ = c == '\r';
    if (phase_ == Phase::request_line) {
      if (request_line_.size() < MAX_REQUEST_LINE) {
        request_line_.push_back(c);
      } else {
        line_too_long_ = true;
      }
    }
    return;
  }
  const bool empty = line_length_ == 0 || (line_length_ == 1 && line_starts_with_cr_);
  line_length_ = 0;
  if (empty) {
    phase_ = Phase::frames;
  } else if (phase_ == Phase::request_line) {
    if (request_line_.ends_with('\r')) request_line_.pop_back();
    target_known_ = !line_too_long_;
    phase_ = Phase::headers;
  }
}

std::size_t RequestScanner::frame_header_size() const {
  if (header_size_ < 2) return 2;
  const std::uint8_t length = header_[1] & 0x7F;
  const bool masked = (header_[1] & 0x80) != 0;
  return 2 + (length == 126 ? 2 : length == 127 ? 8 : 0) + (masked ? 4 : 0);
}

void RequestScanner::frame_header_done() {
  const bool final_frame = (header_[0] & 0x80) != 0;
  const int opcode = header_[0] & 0x0F;
  std::uint64_t length = header_[1] & 0x7F;
  if (length >= 126) {
    const std::size_t bytes = length == 126 ? 2 : 8;
    length = 0;
    for (std::size_t i = 0; i < bytes; ++i) length = (length << 8) | header_[2 + i];
  }
  header_size_ = 0;
  payload_left_ = length;
  if (opcode >= 8) {
    // Control frames stand alone between fragments and carry at most 125 bytes.
    over_cap_ = length > max_message_;
    return;
  }
  if (opcode != 0) message_bytes_ = 0;  // text or binary: a new message
  if (length > max_message_ - message_bytes_) {
    over_cap_ = true;
    return;
  }
  message_bytes_ += length;
  if (final_frame) message_bytes_ = 0;
}

}  // namespace quillmere::signal
