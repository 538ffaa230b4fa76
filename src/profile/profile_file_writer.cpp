// Writes a profile as the two-space pretty-printed JSON text of the profile file.
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "profile/profile_file.hpp"

namespace quillmere::profile {
namespace {

// Insertion order is the file's key order.
using Json = nlohmann::ordered_json;

// Builds the file text in two stages: profile_document copies the profile into an ordered JSON
// tree, then append_value walks that tree recursively and appends to a single string. Line breaks
// and indentation are made here, which lets floats get their own formatting while other scalars
// still go through the library for quoting and escaping. The look setting is made finite while the
// tree is built, before any text is formatted.
std::string_view difficulty_name(BotDifficulty difficulty) {
  switch (difficulty) {
    case BotDifficulty::Recruit:
      return "Recruit";
    case BotDifficulty::Regular:
      return "Regular";
    case BotDifficulty::Veteran:
      return "Veteran";
    case BotDifficulty::Elite:
      return "Elite";
  }
  // Reached when the value matches none of the four enumerators, as a cast can produce; the file
  // still gets a valid name.
  return "Regular";
}

// The reader rejects non-finite numbers, so the writer never emits one.
float writable_look(float look) {
  // NaN has no size or direction worth keeping, so the default look replaces it.
  if (std::isnan(look)) {
    return Controls{}.look;
  }
  // An infinity keeps its direction: minus infinity becomes about -3.4e38, the lowest finite
  // float.
  if (std::isinf(look)) {
    return std::copysign(std::numeric_limits<float>::max(), look);
  }
  return look;
}

Json item_map_json(const ItemProgressMap& items) {
  // A default Json is null, so without this an empty map would be written as "null" and not as
  // "{}".
  Json object = Json::object();
  for (const auto& [id, progress] : items) {
    object[id] = Json{{"xp", progress.xp},
                      {"spent", progress.spent},
                      {"owned", progress.owned},
                      {"equipped", progress.equipped}};
  }
  return object;
}

Json loadouts_json(const std::vector<SavedLoadout>& loadouts) {
  Json array = Json::array();
  for (const SavedLoadout& loadout : loadouts) {
    array.push_back(Json{{"name", loadout.name},
                         {"primary", loadout.primary},
                         {"secondary", loadout.secondary},
                         {"special", loadout.special},
                         {"perks", loadout.perks}});
  }
  return array;
}

// The entries appear in the file in the order listed here. The profile's own primary, secondary,
// special and perks fields are left out, since normalise folds them into the first loadout on
// loading.
Json profile_document(const Profile& profile) {
  const Controls& controls = profile.controls;
  return Json{
      {"version", profile.version},
      {"xp", profile.xp},
      {"spent", profile.spent},
      {"matches", profile.matches},
      {"wins", profile.wins},
      {"kos", profile.kos},
      {"unlocked", profile.unlocked},
      {"perks_owned", profile.perks_owned},
      {"primaries", item_map_json(profile.primaries)},
      {"secondaries", item_map_json(profile.secondaries)},
      {"specials", item_map_json(profile.specials)},
      {"loadouts", loadouts_json(profile.loadouts)},
      {"active", profile.active},
      {"reforges", profile.reforges},
      {"tokens", profile.tokens},
      {"permanent", profile.permanent},
      {"controls", Json{{"look", writable_look(controls.look)},
                        {"invert_y", controls.invert_y},
                        {"aim_assist", controls.aim_assist},
                        {"bot_difficulty", difficulty_name(controls.bot_difficulty)}}},
  };
}

// The shortest text that reads back as the same 32-bit value; the library
// would print the widened double instead. Whole numbers keep ".0".
void append_float(std::string& out, double value) {
  // A float needs at most nine significant digits plus sign, point and exponent, so 32 bytes hold
  // any result and the error code is not consulted.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  out += text;
  // 3 becomes "3.0", while 0.5 and 1e+20 already show that they are floats. Without the suffix a
  // JSON parser would take 3 for an integer.
  if (text.find_first_of(".e") == std::string_view::npos) {
    out += ".0";
  }
}

// Opens a member or element on its own line, one level deeper.
void begin_entry(std::string& out, bool first, int depth) {
  out += first ? "\n" : ",\n";
  // The depth is that of the enclosing container: members of the root (0) get two spaces, those of
  // "controls" (1) get four.
  out.append(static_cast<std::size_t>(depth + 1) * 2, ' ');
}

void end_container(std::string& out, char close, int depth) {
  out += '\n';
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += close;
}

void append_value(std::string& out, const Json& value, int depth) {
  constexpr auto replace_bad_utf8 = Json::error_handler_t::replace;
  if (value.is_object() && !value.empty()) {
    out += '{';
    bool first = true;
    for (const auto& member : value.items()) {
      begin_entry(out, first, depth);
      first = false;
      // Wrapping the key in a Json string gets it quoted and escaped. Invalid UTF-8 becomes the
      // replacement character, where the default handler would throw and abort the save.
      out += Json(member.key()).dump(-1, ' ', false, replace_bad_utf8);
      out += ": ";
      append_value(out, member.value(), depth + 1);
    }
    end_container(out, '}', depth);
  } else if (value.is_array() && !value.empty()) {
    out += '[';
    bool first = true;
    for (const Json& element : value) {
      begin_entry(out, first, depth);
      first = false;
      append_value(out, element, depth + 1);
    }
    end_container(out, ']', depth);
  } else if (value.is_number_float()) {
    append_float(out, value.get<double>());
  } else {
    // Scalars and the empty "[]" / "{}" as the library writes them.
    out += value.dump(-1, ' ', false, replace_bad_utf8);
  }
}

}  // namespace

std::string write_profile_json(const Profile& profile) {
  std::string out;
  // The root is at depth 0, and the text ends at its closing brace with no newline after it.
  append_value(out, profile_document(profile), 0);
  return out;
}

}  // namespace quillmere::profile
