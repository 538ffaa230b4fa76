// Command-line parsing: an option table of flags and valued options.
#include "app/command_line.hpp"

#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cstdlib>
#include <limits>

#include "catalogue/catalogue.hpp"
#include "shared/game_mode.hpp"

namespace quillmere::app {
namespace {

// Turns the argument list into LaunchOptions by looking each argument up in two tables, first the
// flags, then the options that take the next argument as their value. Each valued entry has a
// small function that parses the text and stores the result in the shared options object, so later
// arguments act on what earlier ones left. The number parsers accept a text only when all of it is
// used, so "12a" gives nothing rather than 12. Unreadable values raise no warning here; only
// unknown argument names do.
template <class T>
std::optional<T> parse_whole(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Narrows a catalogue row to the byte the options store, so a row must be below 256; no row stays
// no row.
std::optional<std::uint8_t> as_row(std::optional<std::size_t> row) {
  if (!row) return std::nullopt;
  return static_cast<std::uint8_t>(*row);
}

std::uint8_t mode_byte(std::string_view name) {
  const auto mode = modes::parse_mode_name(name);
  return mode ? static_cast<std::uint8_t>(*mode) : NOT_GIVEN;
}

// Pairs a name with a pointer to the bool member it sets, so a new flag needs only a field and a
// table line.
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
  // Splits at the first lower-case x: "1280x720" gives 1280 and 720, while "640x480x2" leaves
  // "480x2" as the height, which does not parse.
  const auto x = v.find('x');
  if (x == std::string_view::npos) return;  // malformed: the earlier value stays
  const auto w = parse_float(v.substr(0, x));
  const auto h = parse_float(v.substr(x + 1));
  // Both sides must parse, or the earlier value stays. Infinite and NaN sides are stored here and
  // refused later by opened_window.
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
  // Any other count clears an earlier camera, unlike set_window, which keeps its earlier value.
  if (numbers.size() != 6) {
    o.camera.reset();
    return;
  }
  std::array<float, 6> camera{};
  for (std::size_t i = 0; i < 6; ++i) camera[i] = numbers[i];
  o.camera = camera;
}

// A plain function pointer is enough because the lambdas in the table capture nothing, and it lets
// the table be constexpr.
struct Valued {
  std::string_view name;
  void (*apply)(LaunchOptions&, std::string_view);
};

// Most entries assign whatever their parser returns, so a repeated option overwrites the earlier
// one even with nothing: "--level 5 --level x" leaves no level.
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
       // Asking for a view opens the armory too, without needing "--armory".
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

// Folds only A to Z, independent of the locale; other bytes must match exactly.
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
  // Looks at the first character only; from_chars judges the rest. A lone "-" passes here and
  // fails there.
  if (text.empty() || (text.front() >= '0' && text.front() <= '9') || text.front() == '.')
    return true;
  for (std::string_view word : {"inf", "infinity", "nan"}) {
    if (same_ignoring_ascii_case(text, word)) return true;
  }
  return false;
}

// The root locale: full upper-casing with no language's special rules.
constexpr const char* ROOT_LOCALE = "";

// Runs an ICU call that fills a buffer, once more with the size it asked for when the buffer
// was short. False when ICU reports an error.
template <class Buffer, class Call>
bool icu_fill(Buffer& buffer, Call call) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU returns the length it needs even when the buffer is too short, which is what the second
  // call relies on.
  std::int32_t length = call(buffer.data(), static_cast<std::int32_t>(buffer.size()), status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    buffer.resize(static_cast<std::size_t>(length));
    // ICU functions do nothing when handed a failed status, so it must be reset before the retry.
    status = U_ZERO_ERROR;
    length = call(buffer.data(), static_cast<std::int32_t>(buffer.size()), status);
  }
  if (U_FAILURE(status)) return false;
  // Trims the buffer to the text written. A text that exactly fills it gets only a warning about
  // the missing terminator, which U_FAILURE does not count; the strings carry their own length.
  buffer.resize(static_cast<std::size_t>(length));
  return true;
}

// Appends the full upper case of well-formed UTF-8; the text unchanged if ICU fails.
void append_upper(std::string& out, std::string_view text) {
  if (text.empty()) return;
  const auto text_length = static_cast<std::int32_t>(text.size());
  // UTF-16 never needs more units than UTF-8 has bytes, so the first conversion fits. The other
  // two can grow: U+0390 is 2 bytes, upper-cases to 3 units and ends as 6 bytes, so both retry.
  std::u16string wide(text.size(), u'\0');
  std::u16string upper(text.size(), u'\0');
  std::string narrow(text.size(), '\0');
  // The order matters: each step reads the buffer the one before it trimmed, and && stops at the
  // first failure.
  const bool ok =
      icu_fill(wide,
               [&](UChar* dest, std::int32_t capacity, UErrorCode& status) {
                 std::int32_t length = 0;
                 u_strFromUTF8(dest, capacity, &length, text.data(), text_length, &status);
                 return length;
               }) &&
      icu_fill(upper,
               [&](UChar* dest, std::int32_t capacity, UErrorCode& status) {
                 return u_strToUpper(dest, capacity, wide.data(),
                                     static_cast<std::int32_t>(wide.size()), ROOT_LOCALE, &status);
               }) &&
      icu_fill(narrow, [&](char* dest, std::int32_t capacity, UErrorCode& status) {
        std::int32_t length = 0;
        u_strToUTF8(dest, capacity, &length, upper.data(), static_cast<std::int32_t>(upper.size()),
                    &status);
        return length;
      });
  out.append(ok ? std::string_view(narrow) : text);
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
    // With the plus removed, "+-5" would otherwise be read as -5.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty() || !float_word_allowed(text)) return std::nullopt;
  // from_chars checks the syntax; strtof then rounds out-of-range values
  // to infinity or zero as a float literal would.
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Checked before the error because an out-of-range number still reports where its text ended;
  // "1e99" passes and "1e99z" does not.
  if (end != text.data() + text.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // strtof needs a terminated string, which a string_view does not promise. "1e99" becomes
    // infinity and "1e-99" becomes 0.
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
    // Items that do not parse are left out, so "1,,3" gives two numbers and an empty text none.
    // With no comma left, substr takes the whole rest.
    if (const auto value = parse_float(text.substr(0, comma))) out.push_back(*value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

std::uint8_t parse_bot_skill(std::string_view text) {
  // The position in the list is the skill level, so "Veteran" gives 2 and reordering the names
  // would change the levels.
  constexpr std::string_view NAMES[] = {"recruit", "regular", "veteran", "elite"};
  for (std::uint8_t level = 0; level < 4; ++level) {
    if (same_ignoring_ascii_case(text, NAMES[level])) return level;
  }
  return NOT_GIVEN;
}

std::string to_upper_utf8(std::string_view text) {
  // ICU counts in 32 bits, and upper-casing can triple a text.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 4))
    return std::string(text);
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  // Start of the well-formed stretch not yet written. ICU's conversion fails on ill-formed bytes,
  // so the text is cut around them: for "ab", a byte 0xFF and "cd", the result is "AB", the same
  // byte, then "CD".
  std::int32_t run = 0;
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t at = i;
    UChar32 c = 0;
    // Moves i past one character or one ill-formed sequence, and makes c negative for the latter.
    U8_NEXT(bytes, i, length, c);
    if (c >= 0) continue;
    // An ill-formed sequence ends the run before it and is copied as it is.
    append_upper(out, text.substr(run, at - run));
    out.append(text.substr(at, i - at));
    run = i;
  }
  // Writes the stretch after the last bad sequence, or the whole text when there was none.
  append_upper(out, text.substr(run));
  return out;
}

LaunchOptions parse_launch_options(const std::vector<std::string>& args, std::ostream& warnings) {
  LaunchOptions options;
  // Starts at index 0, so the list must not include the program's name, which would be reported as
  // unknown.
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
