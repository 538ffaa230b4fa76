// The embedded font: the assembler includes the font file at build time.
#include "app/default_font.hpp"

#include <vector>

#include "eng/core/log.hpp"

// QUILLMERE_FONT_FILE is the font's path, set by the build.
asm(".section .rodata\n"
    ".balign 16\n"
    "quillmere_font_begin:\n"
    ".incbin \"" QUILLMERE_FONT_FILE
    "\"\n"
    "quillmere_font_end:\n"
    ".previous\n");

extern "C" const std::uint8_t quillmere_font_begin[];
extern "C" const std::uint8_t quillmere_font_end[];

namespace quillmere::app {

std::span<const std::uint8_t> embedded_font() {
  return {quillmere_font_begin,
          static_cast<std::size_t>(quillmere_font_end - quillmere_font_begin)};
}

void install_default_font(eng::ResMut<eng::FontStore> fonts) {
  const std::span<const std::uint8_t> bytes = embedded_font();
  if (!fonts->set_default(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))) {
    eng::log::logger("quillmere")->warn("the embedded font could not be loaded");
  }
}

}  // namespace quillmere::app
