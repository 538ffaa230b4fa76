// The TrueType font built into the program; all text that names no font of
// its own is set in it.
#pragma once

#include <cstdint>
#include <span>

#include "eng/app/system_param.hpp"
#include "eng/ui/font.hpp"

namespace quillmere::app {

std::span<const std::uint8_t> embedded_font();

// Start-up system: makes the embedded font the default font.
void install_default_font(eng::ResMut<eng::FontStore> fonts);

}  // namespace quillmere::app
