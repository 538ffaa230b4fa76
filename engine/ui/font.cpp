// FreeType faces with per-size advance and glyph caches, and a shelf-packed
// coverage atlas.
#include "eng/ui/font.hpp"

#include <ft2build.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include FT_FREETYPE_H

#include "eng/core/check.hpp"

namespace eng {

// Turns font bytes into FreeType faces, then serves advances and rasterised glyphs from caches
// keyed by size and code point. A glyph miss sets the face's size, renders a bitmap and copies it
// into the atlas. The fonts of a store share that one atlas, so when it fills up, the atlas and
// every font's glyph cache are cleared together. Advances hold no atlas positions and survive
// that.
GlyphAtlas::GlyphAtlas() : pixels_(static_cast<std::size_t>(SIZE) * SIZE, 0) {}

std::optional<glm::ivec2> GlyphAtlas::add(int width, int height, const std::uint8_t* rows,
                                          int pitch) {
  constexpr int PAD = 1;  // keeps linear filtering from bleeding between glyphs
  if (width + PAD > SIZE || height + PAD > SIZE) return std::nullopt;
  // A glyph too wide for the rest of the row opens a new shelf below the tallest glyph of this
  // one. With shelf_x_ at 1000, a 30 px glyph would end at 1031, past 1024, so it starts at x 0.
  if (shelf_x_ + width + PAD > SIZE) {
    shelf_y_ += shelf_h_;
    shelf_x_ = 0;
    shelf_h_ = 0;
  }
  if (shelf_y_ + height + PAD > SIZE) return std::nullopt;
  const glm::ivec2 pos{shelf_x_, shelf_y_};
  for (int y = 0; y < height; ++y) {
    std::memcpy(&pixels_[static_cast<std::size_t>(pos.y + y) * SIZE + pos.x], rows + y * pitch,
                static_cast<std::size_t>(width));
  }
  shelf_x_ += width + PAD;
  shelf_h_ = std::max(shelf_h_, height + PAD);
  ++revision_;
  return pos;
}

void GlyphAtlas::clear() {
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  shelf_x_ = shelf_y_ = shelf_h_ = 0;
  ++revision_;
  ++generation_;
}

struct FontStore::Library {
  FT_Library ft = nullptr;
  Library() { CHECK(FT_Init_FreeType(&ft) == 0, "FreeType failed to start"); }
  ~Library() { FT_Done_FreeType(ft); }
};

class Font {
 public:
  Font(FT_Face face, std::vector<std::uint8_t> bytes) : face_(face), bytes_(std::move(bytes)) {}
  // Members are destroyed after this body runs, so the face is closed while bytes_ still exists.
  ~Font() { FT_Done_Face(face_); }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  FT_Face face() { return face_; }
  // FreeType sizes in 26.6 fixed point; 72 dpi makes points pixels.
  static FT_F26Dot6 size_26_6(float size_px) {
    // Rounds to the nearest 1/64 px, so 13.3 px becomes 851, and sizes that round alike share
    // cache entries.
    return std::max<FT_F26Dot6>(1, static_cast<FT_F26Dot6>(std::lround(size_px * 64.0f)));
  }
  static std::uint64_t key(FT_F26Dot6 size, char32_t cp) {
    // The size fills the high 32 bits and the code point the low 32, so different pairs do not
    // collide.
    return (static_cast<std::uint64_t>(size) << 32) | static_cast<std::uint64_t>(cp);
  }
  void use_size(FT_F26Dot6 size) {
    // One face serves all sizes, so this has to run before any load or kerning query that depends
    // on size.
    if (size == current_size_) return;
    FT_Set_Char_Size(face_, 0, size, 72, 72);
    current_size_ = size;
  }

  std::unordered_map<std::uint64_t, float> advances;
  std::unordered_map<std::uint64_t, AtlasGlyph> glyphs;

 private:
  FT_Face face_;
  std::vector<std::uint8_t> bytes_;  // FreeType reads the face from these
  FT_F26Dot6 current_size_ = 0;
};

FontStore::FontStore() : library_(std::make_unique<Library>()) {}
FontStore::~FontStore() {
  fonts_.clear();  // faces before the library
}
FontStore::FontStore(FontStore&&) noexcept = default;
FontStore& FontStore::operator=(FontStore&&) noexcept = default;

FontStore::LoadResult FontStore::load(std::vector<std::uint8_t> bytes) {
  FT_Face face = nullptr;
  const FT_Error error =
      FT_New_Memory_Face(library_->ft, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
  if (error != 0)
    return {std::nullopt, "not a font FreeType can read (error " + std::to_string(error) + ")"};
  if (!FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    return {std::nullopt, "font is not scalable"};
  }
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  // Moving the vector hands over its heap buffer without copying, so the pointer FreeType was
  // given stays valid inside the Font.
  fonts_.push_back(std::make_unique<Font>(face, std::move(bytes)));
  return {FontId{static_cast<std::uint32_t>(fonts_.size() - 1)}, {}};
}

bool FontStore::set_default(std::vector<std::uint8_t> bytes) {
  LoadResult loaded = load(std::move(bytes));
  if (!loaded.font) return false;
  // load() appended the new face at the end. Moving it to slot 0 leaves every other FontId
  // pointing at the same font.
  std::unique_ptr<Font> fresh = std::move(fonts_.back());
  fonts_.pop_back();
  if (fonts_.empty()) {
    fonts_.push_back(std::move(fresh));
  } else {
    fonts_[0] = std::move(fresh);
  }
  atlas_.clear();
  // Cached glyphs hold atlas positions, so they must go whenever the atlas is cleared.
  for (auto& f : fonts_) f->glyphs.clear();
  ++fonts_generation_;
  return true;
}

bool FontStore::has_font(FontId id) const { return id.index < fonts_.size(); }

Font* FontStore::font(FontId id) {
  if (id.index < fonts_.size()) return fonts_[id.index].get();
  return fonts_.empty() ? nullptr : fonts_[0].get();
}

FontMetrics FontStore::metrics(FontId id, float size_px) {
  Font* f = font(id);
  if (f == nullptr) return {size_px * 0.8f, size_px * 0.2f};
  // Face metrics are in font units: an ascender of 1900 with 2048 units per em gives about 14.8 px
  // at size 16.
  const float per_unit = size_px / static_cast<float>(f->face()->units_per_EM);
  return {static_cast<float>(f->face()->ascender) * per_unit,
          -static_cast<float>(f->face()->descender) * per_unit};
}

float FontStore::advance(FontId id, float size_px, char32_t previous, char32_t cp) {
  Font* f = font(id);
  if (f == nullptr) return size_px * 0.5f;
  const FT_F26Dot6 size = Font::size_26_6(size_px);
  float kerning = 0.0f;
  if (previous != 0 && FT_HAS_KERNING(f->face())) {
    f->use_size(size);
    FT_Vector k{};
    FT_Get_Kerning(f->face(), FT_Get_Char_Index(f->face(), previous),
                   FT_Get_Char_Index(f->face(), cp), FT_KERNING_UNFITTED, &k);
    kerning = static_cast<float>(k.x) / 64.0f;
  }
  const std::uint64_t key = Font::key(size, cp);
  // The cache holds the bare advance; kerning depends on the previous character and is added on
  // each call.
  if (auto it = f->advances.find(key); it != f->advances.end()) return it->second + kerning;
  f->use_size(size);
  float adv = 0.0f;
  if (FT_Load_Char(f->face(), cp, FT_LOAD_NO_HINTING) == 0) {
    adv = static_cast<float>(f->face()->glyph->advance.x) / 64.0f;
  }
  // A failed load is stored as 0, so it is not tried again.
  f->advances.emplace(key, adv);
  return adv + kerning;
}

const AtlasGlyph& FontStore::glyph(FontId id, float size_px, char32_t cp) {
  Font* f = font(id);
  if (f == nullptr) return blank_;
  const FT_F26Dot6 size = Font::size_26_6(size_px);
  const std::uint64_t key = Font::key(size, cp);
  if (auto it = f->glyphs.find(key); it != f->glyphs.end()) return it->second;
  f->use_size(size);
  AtlasGlyph g;
  if (FT_Load_Char(f->face(), cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
    const FT_Bitmap& bm = f->face()->glyph->bitmap;
    if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
      std::optional<glm::ivec2> pos = atlas_.add(w, h, bm.buffer, bm.pitch);
      if (!pos) {
        // Full: start over; text laid out against the old atlas is redone
        // because the generation moved.
        atlas_.clear();
        for (auto& font : fonts_) font->glyphs.clear();
        // The atlas is empty now, so this fails only for a glyph larger than the atlas, which then
        // stays blank.
        pos = atlas_.add(w, h, bm.buffer, bm.pitch);
      }
      if (pos) {
        g.atlas_pos = *pos;
        g.size = {w, h};
        g.bearing = {static_cast<float>(f->face()->glyph->bitmap_left),
                     -static_cast<float>(f->face()->glyph->bitmap_top)};
      }
    }
  }
  // References into an unordered_map survive later insertions, so the result lasts until the glyph
  // caches are cleared, which a later glyph() call may do.
  return f->glyphs.emplace(key, g).first->second;
}

}  // namespace eng
