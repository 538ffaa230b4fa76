// A peer id as the number it stands for: the order of the room (the smallest id hosts) and the
// form it travels in inside a roster.
#pragma once

#include <string>

#include "eng/codec/codec.hpp"
#include "shared/peer_id.hpp"

namespace quillmere::net {

// The 16 bytes read as a big-endian number; comparing numbers orders peers as comparing ids does.
eng::codec::u128 peer_number(const PeerId& peer);

PeerId peer_from_number(eng::codec::u128 number);

// 32 lowercase hex digits, most significant first, for log lines.
std::string peer_text(const PeerId& peer);

}  // namespace quillmere::net
