// Which loadout slot, and so which item table, a row index or a damage source belongs to.
#pragma once

#include <cstdint>

namespace quillmere::catalogue {

// Selects the table a row index belongs to.
enum class SlotKind : std::uint8_t { Primary = 0, Secondary = 1, Special = 2 };

// Decoding from a packet rejects values past the last.
constexpr std::uint64_t codec_enum_count(SlotKind) { return 3; }

}  // namespace quillmere::catalogue
