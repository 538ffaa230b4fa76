// Peer id conversions.
#include "net/peer_order.hpp"

namespace quillmere::net {

eng::codec::u128 peer_number(const PeerId& peer) {
  eng::codec::u128 number = 0;
  for (const std::uint8_t byte : peer.bytes) number = (number << 8) | byte;
  return number;
}

PeerId peer_from_number(eng::codec::u128 number) {
  PeerId peer;
  // Fills from the last byte back, since the low eight bits of the number belong there. The test
  // runs before the decrement, so the unsigned index ends after 0 instead of wrapping.
  for (std::size_t i = peer.bytes.size(); i-- > 0;) {
    peer.bytes[i] = static_cast<std::uint8_t>(number);
    number >>= 8;
  }
  return peer;
}

std::string peer_text(const PeerId& peer) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text;
  text.reserve(peer.bytes.size() * 2);
  for (const std::uint8_t byte : peer.bytes) {
    // High half first, and zeros are kept: byte 0x0A gives "0a".
    text.push_back(DIGITS[byte >> 4]);
    text.push_back(DIGITS[byte & 0x0F]);
  }
  return text;
}

}  // namespace quillmere::net
