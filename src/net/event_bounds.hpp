// The bounds each kind of received event and combat record is held to once its sender is known
// to act for it, and the one warning line a refusal writes.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "eng/core/line_limiter.hpp"
#include "eng/core/log.hpp"
#include "net/peer_order.hpp"
#include "net/sender_checks.hpp"
#include "shared/combat_record.hpp"
#include "shared/sim_event.hpp"

namespace quillmere::net {

// What becomes of one event: applied, refused, or held until the sender's champion has the
// credit for it or this peer's view has caught up.
struct Verdict {
  enum class Kind : std::uint8_t { Admit, Refuse, WaitForCredit, WaitForView };
  Kind kind = Kind::Admit;
  WaitCause cause = WaitCause::Takeover;

  static Verdict admit() { return {Kind::Admit}; }
  static Verdict refuse() { return {Kind::Refuse}; }
  static Verdict wait_for_credit() { return {Kind::WaitForCredit}; }
  static Verdict wait_for(WaitCause cause) { return {Kind::WaitForView, cause}; }
};

// Why an event that waited for a cause went: the end of its warning line.
std::string_view wait_cause_text(WaitCause cause);
std::string_view wait_cause_name(WaitCause cause);

// "dropping {kind} from {peer}: {why}", one line a second per sender, kind and cause.
template <class... Args>
void warn_drop(eng::log::LineLimiter& warnings, double now, std::string_view kind,
               const PeerId& sender, std::string_view cause, fmt::format_string<Args...> why,
               Args&&... args) {
  const std::string peer = peer_text(sender);
  eng::log::warn_limited_at(warnings, eng::log::line_time(now), *eng::log::logger("quillmere::net"),
                            fmt::format("{}|{}|{}", peer, kind, cause), "dropping {} from {}: {}",
                            kind, peer, fmt::format(why, std::forward<Args>(args)...));
}

template <class... Args>
void warn_drop(Admission& a, std::string_view kind, std::string_view cause,
               fmt::format_string<Args...> why, Args&&... args) {
  warn_drop(a.warnings, a.now, kind, a.frame.sender, cause, why, std::forward<Args>(args)...);
}

// The bounds of an event whose actor the sender drives. `sent_from` is the earliest the event
// can have been sent, on this peer's clock. Side effects (credit spent, things counted) happen
// only for an event admitted.
Verdict judge_event_bounds(Admission& a, const SimEvent& event, double sent_from);

// The bounds of a record whose team the sender plays for; records never wait.
bool record_within_bounds(Admission& a, const CombatRecord& record);

}  // namespace quillmere::net
