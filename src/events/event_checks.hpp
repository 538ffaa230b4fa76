// The check that keeps a malformed event of another peer from reaching the handlers: a bad team,
// enumeration byte or float can neither stop the program nor corrupt match state.
#pragma once

#include <optional>
#include <string_view>

#include "shared/sim_event.hpp"

namespace quillmere::events {

// Why the event cannot be applied, or none for an event the handlers take as it is. Slots and
// catalogue rows need no check: handlers find no champion for a wild slot and reduce rows.
std::optional<std::string_view> malformed_event(const net::SimEvent& event);

}  // namespace quillmere::events
