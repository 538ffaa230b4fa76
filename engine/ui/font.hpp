// Fonts from TrueType bytes through FreeType, glyph metrics per pixel size,
// and the CPU glyph atlas (8-bit coverage) the UI renderer uploads.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

// Index into FontStore; 0 is the default font.
struct FontId {
  std::uint32_t index = 0;
  friend bool operator==(FontId, FontId) = default;
};

// Where a rasterised glyph sits in the atlas and how it hangs off the pen.
struct AtlasGlyph {
  glm::ivec2 atlas_pos{0};
  glm::ivec2 size{0};       // bitmap size; zero for blank glyphs
  glm::vec2 bearing{0.0f};  // bitmap top-left relative to the pen on the baseline (y down)
};

class GlyphAtlas {
 public:
  static constexpr int SIZE = 1024;
  GlyphAtlas();
  // Copies a coverage bitmap in; nullopt when the atlas is full.
  std::optional<glm::ivec2> add(int width, int height, const std::uint8_t* rows, int pitch);
  void clear();
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // Bumped on every change; the renderer re-uploads when it moves.
  std::uint64_t revision() const { return revision_; }
  // Bumped when cleared: glyph positions taken before are stale.
  std::uint64_t generation() const { return generation_; }

 private:
  std::vector<std::uint8_t> pixels_;
  int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
  std::uint64_t revision_ = 1;
  std::uint64_t generation_ = 1;
};

struct FontMetrics {
  float ascent = 0.0f;   // above the baseline, px
  float descent = 0.0f;  // below the baseline, px (positive)
};

class Font;

// Owns FreeType and every loaded font.
class FontStore {
 public:
  FontStore();
  ~FontStore();
  FontStore(const FontStore&) = delete;
  FontStore& operator=(const FontStore&) = delete;
  FontStore(FontStore&&) noexcept;
  FontStore& operator=(FontStore&&) noexcept;

  // Loads a TrueType font from its bytes; the message says why it failed.
  struct LoadResult {
    std::optional<FontId> font;
    std::string error;
  };
  LoadResult load(std::vector<std::uint8_t> bytes);
  // Makes bytes the default font (id 0). False, with the old default kept,
  // when they are not a font.
  bool set_default(std::vector<std::uint8_t> bytes);
  bool has_font(FontId id) const;

  FontMetrics metrics(FontId id, float size_px);
  // Advance in px of a code point, with the kerning after `previous` (0 for none).
  float advance(FontId id, float size_px, char32_t previous, char32_t cp);
  // Rasterises on first use; blank when no font is loaded or the glyph is
  // larger than the atlas.
  const AtlasGlyph& glyph(FontId id, float size_px, char32_t cp);

  GlyphAtlas& atlas() { return atlas_; }
  const GlyphAtlas& atlas() const { return atlas_; }
  // Generation of the font set and atlas; text laid out under another is redone.
  std::uint64_t generation() const { return atlas_.generation() + fonts_generation_; }

 private:
  Font* font(FontId id);
  struct Library;
  std::unique_ptr<Library> library_;
  std::vector<std::unique_ptr<Font>> fonts_;
  GlyphAtlas atlas_;
  AtlasGlyph blank_;
  std::uint64_t fonts_generation_ = 0;
};

}  // namespace eng
