// Label fitting: parts and unbreakable pieces of a label, greedy packing of
// them into lines at one size, and the search over sizes and cuts.
#include "eng/ui/text_fit.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "eng/ui/text.hpp"

namespace eng {
namespace {

constexpr char32_t ELLIPSIS = 0x2026;

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_ascii_alnum(char32_t c) {
  return is_digit(c) || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// A word standing between two part separators as part of them: "-", "|", "/".
bool is_mark(std::u32string_view word) {
  if (word.size() != 1) return false;
  const char32_t c = word.front();
  return c < 0x80 ? !is_ascii_alnum(c) : (c == 0x2013 || c == 0x2014 || c == 0x2022 || c == 0xB7);
}

// A number keeps the word after it on its line: "116 pts", "23 m", "+200 XP".
bool is_number(std::u32string_view word) {
  if (!word.empty() && (word.front() == U'+' || word.front() == U'-')) word.remove_prefix(1);
  return !word.empty() && is_digit(word.front());
}

// One line of a label: parts with the separators between them.
struct Paragraph {
  std::vector<std::u32string> parts;
  std::vector<std::u32string> separators;  // separators[i] stands between parts i and i + 1
};

struct Token {
  std::u32string text;
  bool gap = false;
};

std::vector<Token> tokens_of(std::u32string_view line) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    const bool gap = line[i] == U' ';
    std::size_t j = i;
    while (j < line.size() && (line[j] == U' ') == gap) ++j;
    tokens.push_back(Token{std::u32string(line.substr(i, j - i)), gap});
    i = j;
  }
  return tokens;
}

Paragraph paragraph_of(std::u32string_view line) {
  const std::vector<Token> tokens = tokens_of(line);
  Paragraph p;
  std::u32string part;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    const bool inner = i > 0 && i + 1 < tokens.size();
    if (!t.gap || t.text.size() < 2 || !inner) {
      part += t.text;
      continue;
    }
    std::u32string separator = t.text;
    if (i + 3 < tokens.size() && is_mark(tokens[i + 1].text) && tokens[i + 2].gap &&
        tokens[i + 2].text.size() >= 2) {
      separator += tokens[i + 1].text + tokens[i + 2].text;
      i += 2;
    }
    p.parts.push_back(std::move(part));
    p.separators.push_back(std::move(separator));
    part.clear();
  }
  p.parts.push_back(std::move(part));
  return p;
}

std::vector<Paragraph> paragraphs_of(std::u32string_view cps) {
  std::vector<Paragraph> out;
  std::size_t begin = 0;
  for (std::size_t k = 0; k <= cps.size(); ++k) {
    if (k == cps.size() || cps[k] == U'\n') {
      out.push_back(paragraph_of(cps.substr(begin, k - begin)));
      begin = k + 1;
    }
  }
  return out;
}

// The pieces a part may break between: its words, a number joined to the word after it.
std::vector<std::u32string> pieces_of(const std::u32string& part) {
  std::vector<std::u32string> pieces;
  bool join = false;
  for (const Token& t : tokens_of(part)) {
    if (t.gap) {
      if (!pieces.empty()) pieces.back() += t.text;
      continue;
    }
    if (join || pieces.empty()) {
      if (pieces.empty()) pieces.emplace_back();
      pieces.back() += t.text;
    } else {
      // Drop the space that ends the previous piece: the break takes its place.
      while (!pieces.back().empty() && pieces.back().back() == U' ') pieces.back().pop_back();
      pieces.push_back(t.text);
    }
    join = is_number(t.text);
  }
  if (pieces.empty()) pieces.emplace_back();
  return pieces;
}

std::u32string without_trailing_spaces(std::u32string s) {
  while (!s.empty() && s.back() == U' ') s.pop_back();
  return s;
}

// Measures code point strings at one size.
class Ruler {
 public:
  Ruler(FontStore& fonts, FontId font, float size_px)
      : fonts_(fonts), font_(font), size_px_(size_px) {}
  float width(std::u32string_view s) const {
    float w = 0.0f;
    char32_t previous = 0;
    for (char32_t c : s) {
      w += fonts_.advance(font_, size_px_, previous, c);
      previous = c;
    }
    return w;
  }
  // The longest start of `s` that fits `max_width` with "…" after it.
  std::u32string cut(std::u32string_view s, float max_width) const {
    std::size_t keep = 0;
    float w = 0.0f;
    char32_t previous = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
      w += fonts_.advance(font_, size_px_, previous, s[k]);
      previous = s[k];
      if (w + fonts_.advance(font_, size_px_, previous, ELLIPSIS) > max_width) break;
      keep = k + 1;
    }
    std::u32string out = without_trailing_spaces(std::u32string(s.substr(0, keep)));
    out.push_back(ELLIPSIS);
    return out;
  }

 private:
  FontStore& fonts_;
  FontId font_;
  float size_px_;
};

struct Packed {
  std::vector<std::u32string> lines;
  bool cut = false;
};

// Greedy: each line takes as many parts as fit; a part too wide for a line of
// its own starts one and breaks between its pieces.
void pack_paragraph(const Ruler& ruler, const Paragraph& p, float max_width, Packed& out) {
  std::u32string line;
  bool open = false;
  const auto place = [&](const std::u32string& joint, const std::u32string& item) {
    if (open) {
      std::u32string joined = line + joint + item;
      if (ruler.width(joined) <= max_width) {
        line = std::move(joined);
        return true;
      }
      out.lines.push_back(std::move(line));
      line.clear();
      open = false;
    }
    if (ruler.width(item) > max_width) return false;
    line = item;
    open = true;
    return true;
  };
  for (std::size_t i = 0; i < p.parts.size(); ++i) {
    if (place(i > 0 ? p.separators[i - 1] : std::u32string(), p.parts[i])) continue;
    for (const std::u32string& piece : pieces_of(p.parts[i])) {
      if (place(U" ", piece)) continue;
      line = ruler.cut(piece, max_width);
      open = true;
      out.cut = true;
    }
  }
  out.lines.push_back(std::move(line));
}

Packed pack(const Ruler& ruler, const std::vector<Paragraph>& paragraphs, float max_width) {
  Packed out;
  for (const Paragraph& p : paragraphs) pack_paragraph(ruler, p, max_width, out);
  return out;
}

bool fits_unbroken(const Ruler& ruler, const std::vector<std::u32string>& lines, float max_width) {
  return std::all_of(lines.begin(), lines.end(),
                     [&](const std::u32string& l) { return ruler.width(l) <= max_width; });
}

// The sizes tried, largest first: the size, each whole pixel below it, then the floor.
std::vector<float> size_ladder(float size_px, float floor_px) {
  std::vector<float> sizes{size_px};
  for (float s = std::ceil(size_px) - 1.0f; s > floor_px; s -= 1.0f) sizes.push_back(s);
  if (floor_px < size_px) sizes.push_back(floor_px);
  return sizes;
}

std::string utf8_of(const std::vector<std::u32string>& lines) {
  std::string out;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    if (l > 0) out.push_back('\n');
    for (char32_t c : lines[l]) {
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
      } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      }
    }
  }
  return out;
}

FittedText fitted(float size_px, const Packed& packed) {
  return FittedText{size_px, utf8_of(packed.lines), packed.cut};
}

// More lines than allowed: the widest part is cut as little as lets the label
// fit; when no cut of it does, the lines past the last are dropped for "…".
FittedText cut_to_lines(const Ruler& ruler, float floor_px, std::vector<Paragraph> paragraphs,
                        float max_width, std::size_t max_lines) {
  std::size_t para = 0, part = 0;
  float widest = -1.0f;
  for (std::size_t p = 0; p < paragraphs.size(); ++p) {
    for (std::size_t i = 0; i < paragraphs[p].parts.size(); ++i) {
      const float w = ruler.width(paragraphs[p].parts[i]);
      if (w > widest) widest = w, para = p, part = i;
    }
  }
  const std::u32string whole = paragraphs[para].parts[part];
  const auto with_cut = [&](std::size_t keep) {
    std::u32string s = without_trailing_spaces(whole.substr(0, keep));
    s.push_back(ELLIPSIS);
    paragraphs[para].parts[part] = std::move(s);
    return pack(ruler, paragraphs, max_width);
  };
  const auto good = [&](const Packed& p) { return !p.cut && p.lines.size() <= max_lines; };
  // Largest kept length that packs well; fewer kept code points never pack worse.
  std::size_t lo = 0, hi = whole.size();
  if (Packed none = with_cut(0); good(none)) {
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo + 1) / 2;
      if (good(with_cut(mid))) {
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    Packed best = with_cut(lo);
    best.cut = true;
    return fitted(floor_px, best);
  }
  paragraphs[para].parts[part] = whole;
  Packed all = pack(ruler, paragraphs, max_width);
  if (all.lines.size() > max_lines) {
    all.lines.resize(max_lines);
    std::u32string& last = all.lines.back();
    if (last.empty() || last.back() != ELLIPSIS) last = ruler.cut(last, max_width);
  }
  all.cut = true;
  return fitted(floor_px, all);
}

}  // namespace

FittedText fit_text(FontStore& fonts, FontId font, float size_px, float min_size_px,
                    std::string_view text, float max_width, std::size_t max_lines) {
  const std::vector<char32_t> cps = decode_utf8(text);
  const std::vector<Paragraph> paragraphs =
      paragraphs_of(std::u32string_view(cps.data(), cps.size()));
  std::vector<std::u32string> unbroken;
  {
    std::u32string line;
    for (char32_t c : cps) {
      if (c == U'\n') {
        unbroken.push_back(std::move(line));
        line.clear();
      } else {
        line.push_back(c);
      }
    }
    unbroken.push_back(std::move(line));
  }
  const float limit = max_width + TEXT_SLACK;
  const FittedText as_is{size_px, std::string(text), false};
  if (std::isnan(max_width) || std::isinf(max_width)) return as_is;
  const float floor_px = min_size_px > 0.0f ? std::min(min_size_px, size_px) : size_px;
  const std::vector<float> sizes = size_ladder(size_px, floor_px);
  for (float s : sizes) {
    if (fits_unbroken(Ruler(fonts, font, s), unbroken, limit)) {
      return FittedText{s, std::string(text), false};
    }
  }
  const Ruler at_floor(fonts, font, floor_px);
  const Packed smallest = pack(at_floor, paragraphs, limit);
  if (max_lines != 0 && smallest.lines.size() > max_lines) {
    return cut_to_lines(at_floor, floor_px, paragraphs, limit, max_lines);
  }
  if (smallest.cut) return fitted(floor_px, smallest);
  for (float s : sizes) {
    const Packed p = pack(Ruler(fonts, font, s), paragraphs, limit);
    if (!p.cut && p.lines.size() <= smallest.lines.size()) return fitted(s, p);
  }
  return fitted(floor_px, smallest);
}

}  // namespace eng
