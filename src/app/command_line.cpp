// Command-line parsing: an option table of flags and valued options.
#include "app/command_line.hpp"

#include <locale.h>
#include <wctype.h>

#include <charconv>
#include <cstdlib>

#include "catalogue/catalogue.hpp"
#include "shared/game_mode.hpp"

namespace quillmere::app {
namespace {

template <class T>
std::optional<T> parse_whole(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::uint8_t> as_row(std::optional<std::size_t> row) {
  if (!row) return std::nullopt;
  return static_cast<std::uint8_t>(*row);
}

std::uint8_t mode_byte(std::string_view name) {
  const auto mode = modes::parse_mode_name(name);
  return mode ? static_cast<std::uint8_t>(*mode) : NOT_GIVEN;
}

struct Flag {
  std::string_view name;
  bool LaunchOptions::*field;
};

constexpr Flag FLAGS[] = {
    {"--bot-pilot", &LaunchOptions::bot_pilot},
    {"--practice", &LaunchOptions::practice},
    {"--auto-exit", &LaunchOptions::auto_exit},
    {"--full-meter", &LaunchOptions::full_meter},
    {"--armory", &LaunchOptions::armory},
    {"--no-save", &LaunchOptions::no_save},
    {"--overview", &LaunchOptions::overview},
    {"--touch-ui", &LaunchOptions::touch_ui},
    {"--map-open", &LaunchOptions::map_open},
    {"--options", &LaunchOptions::options},
    {"--paused", &LaunchOptions::paused},
    {"--cycle-loadouts", &LaunchOptions::cycle_loadouts},
    {"--bot-debug", &LaunchOptions::bot_debug},
    {"--fps", &LaunchOptions::fps},
};

void set_window(LaunchOptions& o, std::string_view v) {
  const auto x = v.find('x');
  if (x == std::string_view::npos) return;  // malformed: the earlier value stays
  const auto w = parse_float(v.substr(0, x));
  const auto h = parse_float(v.substr(x + 1));
  if (w && h) o.window = std::pair{*w, *h};
}

void add_shot(LaunchOptions& o, std::string_view v) {
  const auto at = v.rfind('@');
  if (at == std::string_view::npos) return;
  if (const auto time = parse_float(v.substr(at + 1))) {
    o.shots.push_back(ShotRequest{std::string(v.substr(0, at)), *time});
  }
}

void set_camera(LaunchOptions& o, std::string_view v) {
  const std::vector<float> numbers = parse_float_list(v);
  if (numbers.size() != 6) {
    o.camera.reset();
    return;
  }
  std::array<float, 6> camera{};
  for (std::size_t i = 0; i < 6; ++i) camera[i] = numbers[i];
  o.camera = camera;
}

struct Valued {
  std::string_view name;
  void (*apply)(LaunchOptions&, std::string_view);
};

constexpr Valued VALUED[] = {
    {"--auto-start",
     [](LaunchOptions& o, std::string_view v) { o.auto_start = parse_whole_u64(v); }},
    {"--signal", [](LaunchOptions& o, std::string_view v) { o.signal = std::string(v); }},
    {"--shot", add_shot},
    {"--room", [](LaunchOptions& o, std::string_view v) { o.room = to_upper_utf8(v); }},
    {"--shot-on-death",
     [](LaunchOptions& o, std::string_view v) { o.shot_on_death = std::string(v); }},
    {"--armory-view",
     [](LaunchOptions& o, std::string_view v) {
       o.armory_view = std::string(v);
       o.armory = true;
     }},
    {"--duration", [](LaunchOptions& o, std::string_view v) { o.duration = parse_float(v); }},
    {"--level", [](LaunchOptions& o, std::string_view v) { o.level = parse_whole_u32(v); }},
    {"--reforges", [](LaunchOptions& o, std::string_view v) { o.reforges = parse_whole_u32(v); }},
    {"--camera", set_camera},
    {"--window", set_window},
    {"--rematches",
     [](LaunchOptions& o, std::string_view v) { o.rematches = parse_whole_u32(v).value_or(0); }},
    {"--weapon", [](LaunchOptions& o,
                    std::string_view v) { o.weapon = as_row(catalogue::parse_primary_id(v)); }},
    {"--secondary",
     [](LaunchOptions& o, std::string_view v) {
       o.secondary = as_row(catalogue::parse_secondary_id(v));
     }},
    {"--special", [](LaunchOptions& o,
                     std::string_view v) { o.special = as_row(catalogue::parse_special_id(v)); }},
    {"--bot-skill", [](LaunchOptions& o, std::string_view v) { o.bot_skill = parse_bot_skill(v); }},
    {"--bot-skill-enemy",
     [](LaunchOptions& o, std::string_view v) { o.bot_skill_enemy = parse_bot_skill(v); }},
    {"--mode", [](LaunchOptions& o, std::string_view v) { o.mode = mode_byte(v); }},
    {"--vote", [](LaunchOptions& o, std::string_view v) { o.vote = mode_byte(v); }},
};

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    char d = b[i];
    if (d >= 'A' && d <= 'Z') d = static_cast<char>(d - 'A' + 'a');
    if (c != d) return false;
  }
  return true;
}

// from_chars also reads "nan(...)"; a float here is a decimal or one of the three words.
bool float_word_allowed(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty() || (text.front() >= '0' && text.front() <= '9') || text.front() == '.')
    return true;
  for (std::string_view word : {"inf", "infinity", "nan"}) {
    if (same_ignoring_ascii_case(text, word)) return true;
  }
  return false;
}

// Characters whose upper case is more than one character; the rest map
// one to one through the C library.
struct WideUpper {
  char32_t from;
  std::u32string_view to;
};
constexpr WideUpper LONG_UPPER[] = {
    {U'\u00DF', U"SS"},
    {U'\u0149', U"\u02BCN"},
    {U'\u01F0', U"J\u030C"},
    {U'\u0390', U"\u0399\u0308\u0301"},
    {U'\u03B0', U"\u03A5\u0308\u0301"},
    {U'\u0587', U"\u0535\u0552"},
    {U'\u1E96', U"H\u0331"},
    {U'\u1E97', U"T\u0308"},
    {U'\u1E98', U"W\u030A"},
    {U'\u1E99', U"Y\u030A"},
    {U'\u1E9A', U"A\u02BE"},
    {U'\uFB00', U"FF"},
    {U'\uFB01', U"FI"},
    {U'\uFB02', U"FL"},
    {U'\uFB03', U"FFI"},
    {U'\uFB04', U"FFL"},
    {U'\uFB05', U"ST"},
    {U'\uFB06', U"ST"},
    {U'\uFB13', U"\u0544\u0546"},
    {U'\uFB14', U"\u0544\u0535"},
    {U'\uFB15', U"\u0544\u053B"},
    {U'\uFB16', U"\u054E\u0546"},
    {U'\uFB17', U"\u0544\u053D"},
};

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one well-formed UTF-8 character at text[i]; its length, or 0.
std::size_t decode_utf8(std::string_view text, std::size_t i, char32_t& out) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  std::size_t len = b0 < 0x80         ? 1
                    : (b0 >> 5) == 6  ? 2
                    : (b0 >> 4) == 14 ? 3
                    : (b0 >> 3) == 30 ? 4
                                      : 0;
  if (len == 0 || i + len > text.size()) return 0;
  char32_t c = len == 1 ? b0 : b0 & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  constexpr char32_t min_for_length[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < min_for_length[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  out = c;
  return len;
}

}  // namespace

std::optional<std::uint32_t> parse_whole_u32(std::string_view text) {
  return parse_whole<std::uint32_t>(text);
}

std::optional<std::uint64_t> parse_whole_u64(std::string_view text) {
  return parse_whole<std::uint64_t>(text);
}

std::optional<float> parse_float(std::string_view text) {
  // from_chars takes a leading "-" but not "+".
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty() || !float_word_allowed(text)) return std::nullopt;
  // from_chars checks the syntax; strtof then rounds out-of-range values
  // to infinity or zero as a float literal would.
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    const std::string copy(text);
    value = std::strtof(copy.c_str(), nullptr);
  } else if (error != std::errc()) {
    return std::nullopt;
  }
  return value;
}

std::vector<float> parse_float_list(std::string_view text) {
  std::vector<float> out;
  for (;;) {
    const auto comma = text.find(',');
    if (const auto value = parse_float(text.substr(0, comma))) out.push_back(*value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

std::uint8_t parse_bot_skill(std::string_view text) {
  constexpr std::string_view NAMES[] = {"recruit", "regular", "veteran", "elite"};
  for (std::uint8_t level = 0; level < 4; ++level) {
    if (same_ignoring_ascii_case(text, NAMES[level])) return level;
  }
  return NOT_GIVEN;
}

std::string to_upper_utf8(std::string_view text) {
  // C.UTF-8 is built into glibc, so this needs no installed locale.
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t len = decode_utf8(text, i, c);
    if (len == 0) {
      out += text[i++];
      continue;
    }
    i += len;
    bool done = false;
    for (const WideUpper& w : LONG_UPPER) {
      if (w.from == c) {
        for (char32_t u : w.to) append_utf8(out, u);
        done = true;
        break;
      }
    }
    if (done) continue;
    if (c < 0x80) {
      append_utf8(out, (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
    } else if (utf8 != static_cast<locale_t>(nullptr)) {
      append_utf8(out, static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), utf8)));
    } else {
      append_utf8(out, c);
    }
  }
  if (utf8 != static_cast<locale_t>(nullptr)) freelocale(utf8);
  return out;
}

LaunchOptions parse_launch_options(const std::vector<std::string>& args, std::ostream& warnings) {
  LaunchOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    bool known = false;
    for (const Flag& flag : FLAGS) {
      if (flag.name == arg) {
        options.*flag.field = true;
        known = true;
        break;
      }
    }
    if (known) continue;
    for (const Valued& option : VALUED) {
      if (option.name == arg) {
        // The next argument is the value whatever it looks like; none left
        // gives the empty value.
        const std::string_view value = i + 1 < args.size() ? std::string_view(args[++i]) : "";
        option.apply(options, value);
        known = true;
        break;
      }
    }
    if (!known) warnings << "ignoring unknown argument: " << arg << '\n';
  }
  return options;
}

}  // namespace quillmere::app
