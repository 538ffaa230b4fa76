// Reads the profile file's JSON: a decoder driven by the library's event parser,
// so errors come out in document order with the position where reading stopped.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "eng/core/check.hpp"
#include "profile/profile_file.hpp"

namespace quillmere::profile {
namespace {

using Json = nlohmann::json;

// A value whose key was not a field of its record: read and dropped.
struct Skip {};
// The null value of {"Regular": null}.
struct UnitVariant {};

// Where the next value goes; the alternative says what form it must have.
using Target =
    std::variant<Skip, UnitVariant, std::uint32_t*, std::uint64_t*, float*, bool*, std::string*,
                 std::optional<std::string>*, std::vector<std::string>*, LoadoutPerks*,
                 std::optional<LoadoutPerks>*, BotDifficulty*, ItemProgressMap*,
                 std::vector<SavedLoadout>*, Profile*, Controls*, SavedLoadout*, ItemProgress*>;

using Record = std::variant<Profile*, Controls*, SavedLoadout*, ItemProgress*>;

// Declaration order: the keys of the object form and the order of the array form.
constexpr std::array<std::string_view, 21> PROFILE_FIELDS{
    "version",     "xp",        "spent",       "matches",   "wins",     "kos",    "unlocked",
    "perks_owned", "primaries", "secondaries", "specials",  "loadouts", "active", "reforges",
    "tokens",      "permanent", "primary",     "secondary", "special",  "perks",  "controls"};
// A name's index here selects the pointer at the same index in field_target, so the two lists must
// change together. The loadout and item tables below follow the same rule.
constexpr std::array<std::string_view, 4> CONTROLS_FIELDS{"look", "invert_y", "aim_assist",
                                                          "bot_difficulty"};
constexpr std::array<std::string_view, 5> LOADOUT_FIELDS{"name", "primary", "secondary", "special",
                                                         "perks"};
constexpr std::array<std::string_view, 4> ITEM_FIELDS{"xp", "spent", "owned", "equipped"};
// A name's index is the enumerator's value; difficulty_from_name casts one to the other.
constexpr std::array<std::string_view, 4> DIFFICULTY_NAMES{"Recruit", "Regular", "Veteran",
                                                           "Elite"};

// Used both for a value of the wrong type and for an array that ends too early.
constexpr std::string_view PERKS_EXPECTED = "an array of length 3";
constexpr std::string_view DIFFICULTY_EXPECTED = "variant identifier";

// What the decoder needs to know about a record in either form. The span refers to the constant
// tables above, so copies stay valid.
struct RecordInfo {
  std::span<const std::string_view> fields;
  std::string_view expected;
  bool all_required;
};

// A profile or its controls may lack fields, which then keep their defaults; a saved loadout or an
// item's progress must be complete.
RecordInfo record_info(const Record& record) {
  struct Visitor {
    RecordInfo operator()(Profile*) const { return {PROFILE_FIELDS, "struct Profile", false}; }
    RecordInfo operator()(Controls*) const { return {CONTROLS_FIELDS, "struct Controls", false}; }
    RecordInfo operator()(SavedLoadout*) const {
      return {LOADOUT_FIELDS, "struct SavedLoadout", true};
    }
    RecordInfo operator()(ItemProgress*) const {
      return {ITEM_FIELDS, "struct ItemProgress", true};
    }
  };
  return std::visit(Visitor{}, record);
}

Target profile_field(Profile& p, std::size_t field) {
  // The order must match PROFILE_FIELDS. Two swapped pointers of the same type would still compile
  // and load values into the wrong fields, and a pointer left out at the end would turn into Skip
  // and drop its value.
  const std::array<Target, PROFILE_FIELDS.size()> targets{
      &p.version,  &p.xp,          &p.spent,     &p.matches,     &p.wins,     &p.kos,
      &p.unlocked, &p.perks_owned, &p.primaries, &p.secondaries, &p.specials, &p.loadouts,
      &p.active,   &p.reforges,    &p.tokens,    &p.permanent,   &p.primary,  &p.secondary,
      &p.special,  &p.perks,       &p.controls};
  return targets[field];
}

// The index is not checked here: record_key passes the position of a name it found, and
// next_target compares with the field count first.
Target field_target(const Record& record, std::size_t field) {
  struct Visitor {
    std::size_t field;
    Target operator()(Profile* p) const { return profile_field(*p, field); }
    Target operator()(Controls* c) const {
      const std::array<Target, 4> targets{&c->look, &c->invert_y, &c->aim_assist,
                                          &c->bot_difficulty};
      return targets[field];
    }
    Target operator()(SavedLoadout* l) const {
      const std::array<Target, 5> targets{&l->name, &l->primary, &l->secondary, &l->special,
                                          &l->perks};
      return targets[field];
    }
    Target operator()(ItemProgress* i) const {
      const std::array<Target, 4> targets{&i->xp, &i->spent, &i->owned, &i->equipped};
      return targets[field];
    }
  };
  return std::visit(Visitor{field}, record);
}

// What a value of a target must look like, for "invalid type" messages.
std::string_view expected_text(const Target& target) {
  struct Visitor {
    std::string_view operator()(Skip) const { return "any value"; }
    std::string_view operator()(UnitVariant) const { return "unit variant"; }
    std::string_view operator()(std::uint32_t*) const { return "u32"; }
    std::string_view operator()(std::uint64_t*) const { return "u64"; }
    std::string_view operator()(float*) const { return "f32"; }
    std::string_view operator()(bool*) const { return "a boolean"; }
    std::string_view operator()(std::string*) const { return "a string"; }
    std::string_view operator()(std::optional<std::string>*) const { return "a string"; }
    std::string_view operator()(std::vector<std::string>*) const { return "a sequence"; }
    std::string_view operator()(LoadoutPerks*) const { return PERKS_EXPECTED; }
    std::string_view operator()(std::optional<LoadoutPerks>*) const { return PERKS_EXPECTED; }
    std::string_view operator()(BotDifficulty*) const { return DIFFICULTY_EXPECTED; }
    std::string_view operator()(ItemProgressMap*) const { return "a map"; }
    std::string_view operator()(std::vector<SavedLoadout>*) const { return "a sequence"; }
    // The pointer converts to a Record, so a record's name in messages comes from record_info
    // alone.
    std::string_view operator()(Profile* r) const { return record_info(r).expected; }
    std::string_view operator()(Controls* r) const { return record_info(r).expected; }
    std::string_view operator()(SavedLoadout* r) const { return record_info(r).expected; }
    std::string_view operator()(ItemProgress* r) const { return record_info(r).expected; }
  };
  return std::visit(Visitor{}, target);
}

// Containers being filled, innermost last.
struct RecordObject {
  Record record;
  // One bit per field limits a record to 32 fields; the profile uses 21.
  std::uint32_t seen = 0;  // bit per field: a second key fails the read
  // Set by the key and taken by the value that follows it.
  Target pending = Skip{};
};
struct RecordArray {
  Record record;
  // Serves as the index of the next field and as the number of elements read so far, which
  // end_array reports.
  std::size_t next = 0;
};
struct StringList {
  std::vector<std::string>* list;
};
struct PerkArray {
  LoadoutPerks* perks;
  // The next position to fill, and so also the number of perks read.
  std::size_t count = 0;
};
struct ItemMapObject {
  ItemProgressMap* map;
  // Points at an entry inside the map; std::map keeps entries in place when others are added.
  Target pending = Skip{};
};
struct LoadoutList {
  std::vector<SavedLoadout>* loadouts;
};
// {"Regular": null}: the difficulty as a map with one unit variant.
struct DifficultyObject {
  BotDifficulty* difficulty;
  // Tells an empty object from a complete one and makes a second key fail.
  bool has_variant = false;
};
struct SkipNested {
  // Containers nested inside a dropped value raise this count instead of adding frames of their
  // own.
  std::size_t depth = 1;
};

using Frame = std::variant<RecordObject, RecordArray, StringList, PerkArray, ItemMapObject,
                           LoadoutList, DifficultyObject, SkipNested>;

// The event parser reads one byte past a number before it reports it.
bool is_number_byte(char byte) {
  return (byte >= '0' && byte <= '9') || byte == '-' || byte == '+' || byte == '.' || byte == 'e' ||
         byte == 'E';
}

// Drops the exception's id and position, since error_at supplies the position. Text without these
// marks is returned as it is.
std::string library_message(const Json::exception& error) {
  // "[json.exception.parse_error.101] parse error at line 1, column 2: <message>"
  std::string_view text = error.what();
  if (const auto end = text.find("] "); end != std::string_view::npos) {
    text.remove_prefix(end + 2);
  }
  if (text.starts_with("parse error")) {
    // The first ": " ends the position, so later colons in the message itself are kept.
    if (const auto colon = text.find(": "); colon != std::string_view::npos) {
      text.remove_prefix(colon + 2);
    }
  }
  return std::string(text);
}

// The match is exact, including case; an unknown name gives nullopt and the caller words the
// error.
std::optional<BotDifficulty> difficulty_from_name(std::string_view name) {
  for (std::size_t i = 0; i < DIFFICULTY_NAMES.size(); ++i) {
    if (DIFFICULTY_NAMES[i] == name) {
      return static_cast<BotDifficulty>(i);
    }
  }
  return std::nullopt;
}

std::string unknown_difficulty(std::string_view name) {
  return fmt::format("unknown variant `{}`, expected one of `{}`, `{}`, `{}`, `{}`", name,
                     DIFFICULTY_NAMES[0], DIFFICULTY_NAMES[1], DIFFICULTY_NAMES[2],
                     DIFFICULTY_NAMES[3]);
}

// A number beyond the float range is clamped rather than refused: the field is
// documented to take any JSON number.
float look_from_text(double value, const std::string& text) {
  float look = 0.0f;
  // Parsed straight from the text, because going through the double would round twice and could
  // give a neighbouring float.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), look);
  if (result.ec == std::errc::result_out_of_range) {
    // Out of range covers both too large and too small, and the double tells which: 1e39 becomes
    // the largest float, -1e39 its negative, while 1e-60 goes to the cast below and becomes 0.
    if (std::fabs(value) >= 1.0) {
      return std::copysign(std::numeric_limits<float>::max(), static_cast<float>(value));
    }
    return static_cast<float>(value);
  }
  if (result.ec != std::errc{}) {
    return static_cast<float>(value);
  }
  return look;
}

ProfileReadError error_at(std::string message, std::string_view bytes, std::size_t consumed) {
  const std::string_view read = bytes.substr(0, std::min(consumed, bytes.size()));
  const auto line_start = read.rfind('\n');
  return ProfileReadError{
      .message = std::move(message),
      .line = 1 + static_cast<std::size_t>(std::count(read.begin(), read.end(), '\n')),
      .column = line_start == std::string_view::npos ? read.size() : read.size() - line_start - 1,
  };
}

// Hands the parser one byte at a time and counts them, so each event knows
// how far reading has got.
class CountingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // A forward iterator has to be default constructible.
  CountingIterator() = default;
  // Both ends of the range share one counter. Creating an iterator leaves it alone; only advancing
  // one writes to it.
  CountingIterator(const char* at, const char* begin, std::size_t* consumed)
      : at_(at), begin_(begin), consumed_(consumed) {}

  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    *consumed_ = static_cast<std::size_t>(at_ - begin_);
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    // Goes through the prefix form so that the counter is updated here as well.
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_ = nullptr;
  const char* begin_ = nullptr;
  std::size_t* consumed_ = nullptr;
};

// The event handler of the library's parser: each value is checked against
// the field it lands in as it arrives; the first failure stops the parse.
class ProfileDecoder {
 public:
  // Keeps a view and not a copy, so the text must outlive the decoder.
  explicit ProfileDecoder(std::string_view bytes) : bytes_(bytes) {}

  // The iterators write through this pointer, so the decoder has to stay where it is during the
  // parse.
  std::size_t* consumed() { return &consumed_; }
  const std::optional<ProfileReadError>& error() const { return error_; }
  // Not const, so that the caller can move the finished profile out.
  Profile& profile() { return profile_; }

  // Null is accepted for the legacy optional fields, which it empties, for a difficulty variant's
  // value and for dropped values. Elsewhere it is a type error.
  bool null() {
    const std::optional<Target> target = next_target();
    if (!target) {
      return false;
    }
    if (auto* text = std::get_if<std::optional<std::string>*>(&*target)) {
      (*text)->reset();
      return true;
    }
    if (auto* perks = std::get_if<std::optional<LoadoutPerks>*>(&*target)) {
      (*perks)->reset();
      return true;
    }
    if (is_any<Skip, UnitVariant>(*target)) {
      return true;
    }
    return invalid_type("null", *target, consumed_);
  }

  bool boolean(bool value) {
    const std::optional<Target> target = next_target();
    if (!target) {
      return false;
    }
    if (auto* field = std::get_if<bool*>(&*target)) {
      **field = value;
      return true;
    }
    // A dropped value passes at the first operand; otherwise invalid_type records the error and
    // returns false, which stops the parser. The other handlers end in the same way.
    return skipped(*target) || invalid_type(fmt::format("boolean `{}`", value), *target, consumed_);
  }

  bool number_unsigned(std::uint64_t value) { return integer(value, fmt::format("{}", value)); }

  bool number_integer(std::int64_t value) {
    // Only "-..." arrives here; "-0" is still a valid unsigned 0.
    if (value >= 0) {
      return integer(static_cast<std::uint64_t>(value), fmt::format("{}", value));
    }
    // Taken before the target is asked for, so that an error about a full container also points at
    // the number's end.
    const std::size_t at = number_end();
    const std::optional<Target> target = next_target(at);
    if (!target) {
      return false;
    }
    if (auto* look = std::get_if<float*>(&*target)) {
      **look = static_cast<float>(value);
      return true;
    }
    // A negative number is of the right type but out of range, hence "invalid value": -3 for xp
    // gives "invalid value: integer `-3`, expected u32".
    if (is_any<std::uint32_t*, std::uint64_t*>(*target)) {
      return fail(
          fmt::format("invalid value: integer `{}`, expected {}", value, expected_text(*target)),
          at);
    }
    return skipped(*target) || invalid_type(fmt::format("integer `{}`", value), *target, at);
  }

  // The text is needed beside the value: look is parsed from it, and errors quote the number as
  // the file spells it. Integer fields refuse even 5.0.
  bool number_float(double value, const std::string& text) {
    const std::size_t at = number_end();
    const std::optional<Target> target = next_target(at);
    if (!target) {
      return false;
    }
    if (auto* look = std::get_if<float*>(&*target)) {
      **look = look_from_text(value, text);
      return true;
    }
    return skipped(*target) || invalid_type(fmt::format("floating point `{}`", text), *target, at);
  }

  bool string(std::string& value) {
    const std::optional<Target> target = next_target();
    if (!target) {
      return false;
    }
    // The parser hands over its string by non-const reference, so the content can be moved instead
    // of copied.
    if (auto* field = std::get_if<std::string*>(&*target)) {
      **field = std::move(value);
      return true;
    }
    if (auto* field = std::get_if<std::optional<std::string>*>(&*target)) {
      **field = std::move(value);
      return true;
    }
    // The short form of a difficulty, such as "Regular"; the object form starts in start_object.
    if (auto* field = std::get_if<BotDifficulty*>(&*target)) {
      const std::optional<BotDifficulty> difficulty = difficulty_from_name(value);
      if (!difficulty) {
        return fail(unknown_difficulty(value), consumed_);
      }
      **field = *difficulty;
      return true;
    }
    return skipped(*target) ||
           invalid_type(fmt::format("string \"{}\"", value), *target, consumed_);
  }

  // The parser's handler interface requires this event, though JSON text has no binary values.
  bool binary(Json::binary_t& /*value*/) { return fail("invalid type: binary", consumed_); }

  bool start_object(std::size_t /*size*/) {
    const std::optional<Target> target = next_target();
    if (!target) {
      return false;
    }
    if (const std::optional<Record> record = as_record(*target)) {
      // The record is not reset, so fields the object does not name keep the values they had,
      // which for the profile and its controls are the defaults.
      frames_.emplace_back(RecordObject{*record});
      return true;
    }
    // Emptied first, so that the map holds just the entries of this object.
    if (auto* map = std::get_if<ItemProgressMap*>(&*target)) {
      (*map)->clear();
      frames_.emplace_back(ItemMapObject{*map});
      return true;
    }
    if (auto* difficulty = std::get_if<BotDifficulty*>(&*target)) {
      frames_.emplace_back(DifficultyObject{*difficulty});
      return true;
    }
    return skip_container(*target) || invalid_type("map", *target, consumed_);
  }

  bool start_array(std::size_t /*size*/) {
    const std::optional<Target> target = next_target();
    if (!target) {
      return false;
    }
    // A record may also be written as an array, with its values in field order and without keys.
    if (const std::optional<Record> record = as_record(*target)) {
      frames_.emplace_back(RecordArray{*record});
      return true;
    }
    if (auto* list = std::get_if<std::vector<std::string>*>(&*target)) {
      (*list)->clear();
      frames_.emplace_back(StringList{*list});
      return true;
    }
    if (auto* perks = std::get_if<LoadoutPerks*>(&*target)) {
      **perks = {};
      frames_.emplace_back(PerkArray{*perks});
      return true;
    }
    if (auto* perks = std::get_if<std::optional<LoadoutPerks>*>(&*target)) {
      // The optional must hold an array before the frame can point at it; emplace creates one with
      // three empty strings.
      frames_.emplace_back(PerkArray{&(*perks)->emplace()});
      return true;
    }
    // Clearing matters here: a fresh profile already has its default loadouts, and the file's
    // would otherwise be added behind them.
    if (auto* loadouts = std::get_if<std::vector<SavedLoadout>*>(&*target)) {
      (*loadouts)->clear();
      frames_.emplace_back(LoadoutList{*loadouts});
      return true;
    }
    return skip_container(*target) || invalid_type("sequence", *target, consumed_);
  }

  bool key(std::string& name) {
    // A key arrives only inside an open object, so there is a frame to look at.
    Frame& frame = frames_.back();
    if (auto* object = std::get_if<RecordObject>(&frame)) {
      return record_key(*object, name);
    }
    if (auto* items = std::get_if<ItemMapObject>(&frame)) {
      // A repeated item id replaces the earlier entry.
      ItemProgress& entry = (*items->map)[name];
      entry = ItemProgress{};
      // The value that follows is decoded straight into the map's entry.
      items->pending = &entry;
      return true;
    }
    if (auto* variant = std::get_if<DifficultyObject>(&frame)) {
      // The object form names exactly one variant, so {"Regular": null, "Elite": null} fails at
      // the second key.
      if (variant->has_variant) {
        return fail("trailing characters", consumed_);
      }
      const std::optional<BotDifficulty> difficulty = difficulty_from_name(name);
      if (!difficulty) {
        return fail(unknown_difficulty(name), consumed_);
      }
      *variant->difficulty = *difficulty;
      variant->has_variant = true;
    }
    // Keys inside a dropped object need no check, as their values are dropped too.
    return true;
  }

  bool end_object() {
    Frame& frame = frames_.back();
    if (auto* object = std::get_if<RecordObject>(&frame)) {
      const RecordInfo info = record_info(object->record);
      // The loop does not run for records that may be incomplete. For the others the first missing
      // field in declaration order is reported, whatever the order in the file.
      for (std::size_t field = 0; info.all_required && field < info.fields.size(); ++field) {
        if ((object->seen & (1u << field)) == 0) {
          return fail(fmt::format("missing field `{}`", info.fields[field]), consumed_);
        }
      }
    } else if (auto* variant = std::get_if<DifficultyObject>(&frame)) {
      // An empty object names no difficulty, so it is refused like a value of the wrong type.
      if (!variant->has_variant) {
        return fail(fmt::format("invalid type: map, expected {}", DIFFICULTY_EXPECTED), consumed_);
      }
    }
    return close_container();
  }

  bool end_array() {
    Frame& frame = frames_.back();
    if (auto* array = std::get_if<RecordArray>(&frame)) {
      const RecordInfo info = record_info(array->record);
      // A short array is accepted for the profile and its controls: [0.5, true] sets look and
      // invert_y and leaves the rest. An item array of two values fails with "invalid length 2,
      // expected struct ItemProgress with 4 elements".
      if (info.all_required && array->next < info.fields.size()) {
        return fail(fmt::format("invalid length {}, expected {} with {} elements", array->next,
                                info.expected, info.fields.size()),
                    consumed_);
      }
    } else if (auto* perks = std::get_if<PerkArray>(&frame)) {
      // Only too few perks can show up here; a fourth one already failed in next_target.
      if (perks->count < PERK_POSITIONS) {
        return fail(fmt::format("invalid length {}, expected {}", perks->count, PERKS_EXPECTED),
                    consumed_);
      }
    }
    return close_container();
  }

  // The parser calls this for its own errors. When a handler returns false it just stops, so the
  // error recorded there is kept.
  bool parse_error(std::size_t position, const std::string& /*last_token*/,
                   const Json::exception& error) {
    // Set once the outermost container has closed, so this error concerns what follows a complete
    // document.
    if (root_end_) {
      // Only whitespace may follow the document: point at the first other byte.
      std::size_t at = *root_end_;
      while (at < bytes_.size() && is_json_whitespace(bytes_[at])) {
        ++at;
      }
      // The count includes the offending byte: for "{} x" the document ends at 2, the x has index
      // 3, and the error is at column 4.
      return fail("trailing characters", at + 1);
    }
    // Plain syntax errors keep the library's wording and its own position.
    return fail(library_message(error), position);
  }

 private:
  template <typename... Kinds>
  static bool is_any(const Target& target) {
    return (std::holds_alternative<Kinds>(target) || ...);
  }

  static bool is_json_whitespace(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
  }

  // Narrows a target to the record kinds, which start_object and start_array treat alike; nullopt
  // for everything else.
  static std::optional<Record> as_record(const Target& target) {
    if (auto* p = std::get_if<Profile*>(&target)) return Record{*p};
    if (auto* c = std::get_if<Controls*>(&target)) return Record{*c};
    if (auto* l = std::get_if<SavedLoadout*>(&target)) return Record{*l};
    if (auto* i = std::get_if<ItemProgress*>(&target)) return Record{*i};
    return std::nullopt;
  }

  // Reading is one byte past a number when the parser reports it.
  std::size_t number_end() const {
    // In "[12," the parser has read 4 bytes when it reports 12, and the comma is not part of the
    // number, so the result is 3. A number at the very end of the text has no such extra byte, and
    // the count is right as it stands.
    if (consumed_ > 0 && consumed_ <= bytes_.size() && !is_number_byte(bytes_[consumed_ - 1])) {
      return consumed_ - 1;
    }
    return consumed_;
  }

  // Returns false so that a handler can record the error and stop the parser in one statement.
  bool fail(std::string message, std::size_t consumed) {
    error_ = error_at(std::move(message), bytes_, consumed);
    return false;
  }

  bool invalid_type(std::string_view unexpected, const Target& target, std::size_t at) {
    return fail(fmt::format("invalid type: {}, expected {}", unexpected, expected_text(target)),
                at);
  }

  static bool skipped(const Target& target) { return std::holds_alternative<Skip>(target); }

  // False means that the target is not a dropped value and nothing was changed, so callers go on
  // to invalid_type.
  bool skip_container(const Target& target) {
    if (!skipped(target)) {
      return false;
    }
    if (!frames_.empty()) {
      // Dropping [[1],[2]] takes one frame, whose depth goes 1, 2, 1, 2, 1, 0.
      if (auto* nested = std::get_if<SkipNested>(&frames_.back())) {
        ++nested->depth;
        return true;
      }
    }
    frames_.emplace_back(SkipNested{});
    return true;
  }

  // Handles the numbers that are not negative, including "-0" passed on by number_integer.
  bool integer(std::uint64_t value, const std::string& text) {
    const std::size_t at = number_end();
    const std::optional<Target> target = next_target(at);
    if (!target) {
      return false;
    }
    if (auto* field = std::get_if<std::uint32_t*>(&*target)) {
      // 4294967295 still fits; 4294967296 is refused, not wrapped or clamped.
      if (value > std::numeric_limits<std::uint32_t>::max()) {
        return fail(fmt::format("invalid value: integer `{}`, expected u32", text), at);
      }
      **field = static_cast<std::uint32_t>(value);
      return true;
    }
    if (auto* field = std::get_if<std::uint64_t*>(&*target)) {
      **field = value;
      return true;
    }
    // A whole number such as 1 is a valid look value, although the parser reports it as an
    // integer.
    if (auto* look = std::get_if<float*>(&*target)) {
      **look = static_cast<float>(value);
      return true;
    }
    return skipped(*target) || invalid_type(fmt::format("integer `{}`", text), *target, at);
  }

  bool record_key(RecordObject& object, const std::string& name) {
    const RecordInfo info = record_info(object.record);
    const auto found = std::find(info.fields.begin(), info.fields.end(), name);
    if (found == info.fields.end()) {
      // Unknown keys are not recorded in `seen`, so they may even repeat.
      object.pending = Skip{};
      return true;
    }
    const auto field = static_cast<std::size_t>(found - info.fields.begin());
    // Checked before the value is read, so the error points at the second key.
    if ((object.seen & (1u << field)) != 0) {
      return fail(fmt::format("duplicate field `{}`", name), consumed_);
    }
    object.seen |= 1u << field;
    object.pending = field_target(object.record, field);
    return true;
  }

  std::optional<Target> next_target() { return next_target(consumed_); }

  // Where the value that starts now goes; fails when its container is full.
  std::optional<Target> next_target(std::size_t at) {
    if (frames_.empty()) {
      // Without an open container the value is the document itself and must be a profile; a bare
      // number or string fails with "expected struct Profile".
      return Target{&profile_};
    }
    Frame& frame = frames_.back();
    if (auto* object = std::get_if<RecordObject>(&frame)) {
      // Taken and reset together, so a target serves one value and a stale pointer is not used
      // again.
      return std::exchange(object->pending, Skip{});
    }
    if (auto* array = std::get_if<RecordArray>(&frame)) {
      // Reports the surplus element as soon as it starts, before its type is looked at.
      if (array->next >= record_info(array->record).fields.size()) {
        fail("trailing characters", at);
        return std::nullopt;
      }
      // Advances when the value starts, so a nested container finds this array already at the next
      // field once it closes.
      return field_target(array->record, array->next++);
    }
    if (auto* list = std::get_if<StringList>(&frame)) {
      // The element is added before its type is checked. A wrong type leaves an empty string
      // behind, but the read then fails and the profile is not returned.
      return Target{&list->list->emplace_back()};
    }
    if (auto* perks = std::get_if<PerkArray>(&frame)) {
      if (perks->count >= PERK_POSITIONS) {
        fail("trailing characters", at);
        return std::nullopt;
      }
      return Target{&(*perks->perks)[perks->count++]};
    }
    if (auto* items = std::get_if<ItemMapObject>(&frame)) {
      return std::exchange(items->pending, Skip{});
    }
    if (auto* loadouts = std::get_if<LoadoutList>(&frame)) {
      // Adding an element may move the earlier ones. That is harmless because the previous
      // loadout's frame has closed, so no frame still points at it.
      return Target{&loadouts->loadouts->emplace_back()};
    }
    if (std::holds_alternative<DifficultyObject>(frame)) {
      // After the variant's name, null is the one value accepted.
      return Target{UnitVariant{}};
    }
    // The remaining kind of frame is a dropped container, so what it holds is dropped as well.
    return Target{Skip{}};
  }

  bool close_container() {
    // The depth is lowered inside the condition: the frame stays while inner dropped containers
    // were closed, and goes when the depth reaches 0. Other kinds of frame are removed at once.
    if (auto* nested = std::get_if<SkipNested>(&frames_.back()); nested && --nested->depth > 0) {
      return true;
    }
    frames_.pop_back();
    // No frame left means the document is complete; parse_error uses this point to find what
    // follows it.
    if (frames_.empty()) {
      root_end_ = consumed_;
    }
    return true;
  }

  std::string_view bytes_;
  std::size_t consumed_ = 0;
  // Starts with the defaults, which remain wherever the file says nothing.
  Profile profile_;
  // The frames hold pointers into `profile_`, which is another reason not to copy or move a
  // decoder during the parse.
  std::vector<Frame> frames_;
  std::optional<std::size_t> root_end_;
  std::optional<ProfileReadError> error_;
};

}  // namespace

std::string ProfileReadError::text() const {
  return fmt::format("{} at line {} column {}", message, line, column);
}

ProfileReadResult read_profile_json(std::string_view bytes) {
  // The library would skip a byte-order mark; the file format does not allow one.
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    return error_at("expected value", bytes, 1);
  }
  ProfileDecoder decoder(bytes);
  const CountingIterator first(bytes.data(), bytes.data(), decoder.consumed());
  const CountingIterator last(bytes.data() + bytes.size(), bytes.data(), decoder.consumed());
  // The result is false after a handler's failure as well as after a syntax error.
  if (!Json::sax_parse(first, last, &decoder)) {
    // Holds because the handlers return false only through fail, directly or by way of
    // next_target, and parse_error records its error too.
    CHECK(decoder.error().has_value(), "a failed profile read must say why");
    return *decoder.error();
  }
  return std::move(decoder.profile());
}

}  // namespace quillmere::profile
