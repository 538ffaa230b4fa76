// Which loadout slot, and so which item table, a row index or a damage source belongs to.
#pragma once

#include <cstdint>

namespace quillmere::catalogue {

// Selects the table a row index belongs to.
enum class SlotKind : std::uint8_t { Primary = 0, Secondary = 1, Special = 2 };

}  // namespace quillmere::catalogue
