// Hex text of peer ids.
#include "eng/net/peer_id.hpp"

#include <cstddef>

namespace eng {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string peer_id_text(const PeerId& id) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text;
  text.reserve(32);
  for (std::uint8_t byte : id) {
    text.push_back(DIGITS[byte >> 4]);
    text.push_back(DIGITS[byte & 0xF]);
  }
  return text;
}

std::optional<PeerId> parse_peer_id(std::string_view text) {
  if (text.size() != 32) return std::nullopt;
  PeerId id{};
  for (std::size_t i = 0; i < id.size(); ++i) {
    int high = hex_value(text[2 * i]);
    int low = hex_value(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    id[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return id;
}

PeerId peer_id_from_halves(std::uint64_t high, std::uint64_t low) {
  PeerId id{};
  for (std::size_t i = 0; i < 8; ++i) {
    id[i] = static_cast<std::uint8_t>(high >> (56 - 8 * i));
    id[8 + i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
  }
  return id;
}

std::uint64_t peer_id_high(const PeerId& id) {
  std::uint64_t high = 0;
  for (std::size_t i = 0; i < 8; ++i) high = (high << 8) | id[i];
  return high;
}

}  // namespace eng
