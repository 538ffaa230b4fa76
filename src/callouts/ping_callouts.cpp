// Placing pings and writing their callout lines.
#include "callouts/ping_callouts.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "arena/places.hpp"
#include "eng/core/check.hpp"
#include "eng/core/log.hpp"

namespace quillmere::callouts {

// Turns a ping request into shared state. place_ping resolves the position to a named place,
// replaces the sender's record in the active list and queues a coloured subtitle line. The id,
// colour, lifetime and subtitle all come from one table row, looked up here with a range check.
const PingKindRow& ping_kind_row(PingKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  CHECK(index < PING_KINDS.size(), "ping kind out of range");
  return PING_KINDS[index];
}

// fmt::runtime moves the check of the table's format string to run time, so a malformed subtitle
// throws here instead of failing to compile.
std::string callout_text(PingKind kind, std::string_view place_name) {
  return fmt::format(fmt::runtime(ping_kind_row(kind).subtitle), place_name);
}

void place_ping(Pings& pings, std::uint8_t slot, std::string_view sender_name, PingKind kind,
                glm::vec3 position) {
  const PingKindRow& row = ping_kind_row(kind);
  const std::size_t place = arena::place_index_at(position);
  const arena::Place& where = arena::PLACES[place];
  eng::log::logger("quillmere::callouts")
      ->info("PING slot={} kind={} place={}", slot, row.id, where.key);

  // Erasing before appending keeps one ping per slot and leaves the newest last.
  std::erase_if(pings.active, [slot](const PingRecord& ping) { return ping.slot == slot; });
  pings.active.push_back(PingRecord{place, position, row.life, slot, kind});

  pings.lines.push_back(
      CalloutLine{fmt::format("{}: {}", sender_name, callout_text(kind, where.display_name)),
                  row.colour, CALLOUT_LINE_SECONDS});
  // Each call adds one line, so dropping the front one restores the limit.
  if (pings.lines.size() > CALLOUT_LINES) pings.lines.erase(pings.lines.begin());
}

}  // namespace quillmere::callouts
