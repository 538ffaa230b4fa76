// Field checks per event kind.
#include "events/event_checks.hpp"

#include <cmath>
#include <cstdint>
#include <glm/vec3.hpp>

namespace quillmere::events {

namespace {

// Tests an event's raw fields and returns the reason for the first bad one, or nothing if it
// passes. malformed_event visits the variant with Checker, so a kind added to the variant fails to
// compile until an overload accepts it. The reasons view string literals and so stay valid after
// the event is gone.
constexpr std::string_view BAD_TEAM = "team is not 0 or 1";
constexpr std::string_view BAD_KIND = "enumeration byte out of range";
constexpr std::string_view NOT_FINITE = "value is not finite";

bool bad_team(std::uint8_t team) { return team > 1; }
// Rejects NaN as well as both infinities.
bool finite(float value) { return std::isfinite(value); }
bool finite(glm::vec3 v) { return finite(v.x) && finite(v.y) && finite(v.z); }

// Enumerations arrive as raw bytes; these bounds are the last enumerator of each.
bool bad_source(catalogue::SlotKind kind) { return static_cast<std::uint8_t>(kind) > 2; }

struct Checker {
  std::optional<std::string_view> operator()(const net::Spawned& e) const {
    if (bad_team(e.team)) return BAD_TEAM;
    return std::nullopt;
  }
  // The painter's slot needs no test here, as the handler masks it out of the stamp.
  std::optional<std::string_view> operator()(const paint::PaintSplat& e) const {
    if (bad_team(e.team)) return BAD_TEAM;
    return std::nullopt;
  }
  std::optional<std::string_view> operator()(const net::Hit& e) const {
    if (bad_source(e.source)) return BAD_KIND;
    if (!finite(e.damage)) return NOT_FINITE;
    return std::nullopt;
  }
  std::optional<std::string_view> operator()(const net::Knockout& e) const {
    if (bad_source(e.source)) return BAD_KIND;
    return std::nullopt;
  }
  std::optional<std::string_view> operator()(const net::Status& e) const {
    if (static_cast<std::uint8_t>(e.status) > 2) return BAD_KIND;
    // The sign is not tested: a negative duration passes, and the handler's maximum then keeps the
    // longer time already running.
    if (!finite(e.duration)) return NOT_FINITE;
    return std::nullopt;
  }
  std::optional<std::string_view> operator()(const net::TeamEffect& e) const {
    if (bad_team(e.team)) return BAD_TEAM;
    // The order decides which reason is logged when several fields are bad: team, then
    // enumeration, then floats.
    if (static_cast<std::uint8_t>(e.effect) > 3) return BAD_KIND;
    if (!finite(e.duration) || !finite(e.power)) return NOT_FINITE;
    return std::nullopt;
  }
  std::optional<std::string_view> operator()(const net::Cataclysm& e) const {
    if (bad_team(e.team)) return BAD_TEAM;
    return std::nullopt;
  }
  std::optional<std::string_view> operator()(const net::Ability& e) const {
    if (bad_team(e.team)) return BAD_TEAM;
    // A NaN life would never compare as zero or less, so the wall built from it would never
    // expire.
    if (!finite(e.position) || !finite(e.life) || !finite(e.length)) return NOT_FINITE;
    return std::nullopt;
  }
  // The handler itself turns away a core whose owner or picker it cannot find.
  std::optional<std::string_view> operator()(const net::Core&) const { return std::nullopt; }
  std::optional<std::string_view> operator()(const net::Ping& e) const {
    if (bad_team(e.team)) return BAD_TEAM;
    if (static_cast<std::uint8_t>(e.kind) > 5) return BAD_KIND;
    if (!finite(e.position)) return NOT_FINITE;
    return std::nullopt;
  }
  std::optional<std::string_view> operator()(const net::LoadoutChange&) const {
    return std::nullopt;
  }
};

}  // namespace

std::optional<std::string_view> malformed_event(const net::SimEvent& event) {
  return std::visit(Checker{}, event);
}

}  // namespace quillmere::events
