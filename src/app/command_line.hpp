// The command line of one run, parsed once into LaunchOptions. Parsing never
// fails: a malformed value counts as absent (or 0, or 255) and an unknown
// argument only prints a warning.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "shared/launch_options.hpp"

namespace quillmere::app {

// The arguments after the program path. Unknown arguments are reported on
// `warnings` as "ignoring unknown argument: {arg}".
LaunchOptions parse_launch_options(const std::vector<std::string>& args, std::ostream& warnings);

// "recruit" 0 .. "elite" 3, ignoring ASCII case; anything else 255.
std::uint8_t parse_bot_skill(std::string_view text);

// Splits at every ",", keeps the pieces that parse as floats, in order.
std::vector<float> parse_float_list(std::string_view text);

// Decimal digits with an optional leading "+", fitting 32 or 64 bits.
std::optional<std::uint32_t> parse_whole_u32(std::string_view text);
std::optional<std::uint64_t> parse_whole_u64(std::string_view text);

// A decimal float (optional sign, fraction, exponent) or one of the words inf,
// infinity, nan in any case (no "nan(...)"); the whole text must be the number.
std::optional<float> parse_float(std::string_view text);

// Full Unicode upper-casing of UTF-8 text by ICU's root rules, so a character
// may become several (German sharp s gives "SS"). Each ill-formed UTF-8
// sequence is copied byte for byte; the text between them is upper-cased.
std::string to_upper_utf8(std::string_view text);

}  // namespace quillmere::app
