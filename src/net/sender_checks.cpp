// Sender checks of received messages.
#include "net/sender_checks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <string>
#include <tuple>
#include <utility>
#include <variant>

#include "arena/arena_layout.hpp"
#include "catalogue/catalogue.hpp"
#include "eng/core/log.hpp"
#include "events/event_checks.hpp"
#include "net/event_bounds.hpp"
#include "net/peer_order.hpp"
#include "weapons/combat_record_codec.hpp"

namespace quillmere::net {
namespace {

using catalogue::SlotKind;

// Indexed by the variant's index(), so the names must stand in the order of SimEvent's
// alternatives. The assert below catches a changed count, but not two alternatives that swapped
// places.
constexpr std::array<std::string_view, 11> EVENT_KIND_NAMES{
    "SpawnNote", "PaintSplat", "Hit",  "Knockout", "Status",       "TeamEffect",
    "Cataclysm", "Ability",    "Core", "Ping",     "LoadoutChange"};
constexpr std::array<std::string_view, 4> RECORD_KIND_NAMES{"Shot", "Throw", "Beam", "Device"};
static_assert(EVENT_KIND_NAMES.size() == std::variant_size_v<SimEvent>);
static_assert(RECORD_KIND_NAMES.size() == std::variant_size_v<CombatRecord>);
// The bitset widths in SlotLedger are plain literals. These asserts tie them to the catalogue
// tables, so a row reduced by the table's size in note_items lands inside its bitset; a new item
// fails the build until the width follows.
static_assert(decltype(SlotLedger::primaries){}.size() == catalogue::PRIMARIES.size());
static_assert(decltype(SlotLedger::secondaries){}.size() == catalogue::SECONDARIES.size());
static_assert(decltype(SlotLedger::specials){}.size() == catalogue::SPECIALS.size());

std::string_view event_kind_name(const SimEvent& event) { return EVENT_KIND_NAMES[event.index()]; }

std::string_view record_kind_name(const CombatRecord& record) {
  return RECORD_KIND_NAMES[record.index()];
}

void warn_actor(Admission& a, std::string_view kind) {
  warn_drop(a, kind, "actor", "it acts for a slot that peer does not drive");
}

// The limiter key joins the peer and the subject, so events and combat records of one peer are
// limited apart, and so are two peers.
void warn_over_budget(Admission& a, std::string_view what, std::string_view span) {
  const std::string peer = peer_text(a.frame.sender);
  eng::log::warn_limited_at(
      a.warnings, eng::log::line_time(a.now), *eng::log::logger("quillmere::net"),
      fmt::format("{}|{}|budget", peer, what),
      "dropping {} from {} beyond what eight champions make in {}", what, peer, span);
}

// The radius must match exactly, and a team other than 0 or 1 does not count, so the caller's 1u -
// e.team names the opposite team.
bool is_knockout_splat(const paint::PaintSplat& e) {
  return e.radius == KNOCKOUT_SPLAT_RADIUS_CM && e.team < 2;
}

// The actor of each event kind: the slot (or, where the event names none, the team) whose
// driver emits it.
struct EventActor {
  const DrivenSlots& d;
  bool operator()(const Spawned& e) const { return d.drives(e.slot); }
  bool operator()(const paint::PaintSplat& e) const {
    // The low four bits of the stamp are read as the painter's slot: a stamp of 0x35 is judged as
    // slot 5.
    if (d.drives(e.stamp & 15u)) return true;
    // The knock-out splat: the victim's driver paints it for the other side.
    return is_knockout_splat(e) && d.drives_team(1u - e.team);
  }
  bool operator()(const Hit& e) const { return d.drives(e.attacker); }
  // The victim's driver reports its champion down.
  bool operator()(const Knockout& e) const { return d.drives(e.victim); }
  // Marks, blinds and drains land on an enemy of the champion that causes them.
  bool operator()(const Status& e) const {
    // The range test has to come first, as operator[] on a bitset does not check its index.
    return e.target < d.enemies.size() && d.enemies[e.target];
  }
  // Names the receiving team: the user's own, the enemy's for an EMP.
  bool operator()(const TeamEffect& e) const {
    // An Emp on team 0 passes for a sender that drives a champion of team 1.
    if (e.effect == TeamEffectKind::Emp) return e.team < 2 && d.drives_team(1u - e.team);
    return d.drives_team(e.team);
  }
  // The event names only a team, so a driver of any champion on that team passes here.
  bool operator()(const Cataclysm& e) const { return d.drives_team(e.team); }
  bool operator()(const Ability& e) const { return d.drives_team(e.team); }
  bool operator()(const Core& e) const { return d.drives(e.picker); }
  bool operator()(const Ping& e) const { return d.drives(e.sender); }
  bool operator()(const LoadoutChange& e) const { return d.drives(e.slot); }
};

// Every record names the team of the champion that fired, threw or placed it.
struct RecordActor {
  const DrivenSlots& d;
  // One generic call serves all the record kinds; a new kind needs a `team` member to compile
  // here.
  bool operator()(const auto& r) const { return d.drives_team(r.team); }
};

// Why the event cannot be applied as it is, by the rules every event keeps whoever sends it.
bool refuse_malformed(Admission& a, const SimEvent& event) {
  const std::optional<std::string_view> fault = events::malformed_event(event);
  if (!fault) return false;
  warn_drop(a, event_kind_name(event), "malformed", "{}", *fault);
  return true;
}

// The order matters: the shape of the event is checked before its fields are trusted as slots or
// teams, and the bounds come last, once the sender is known to act for the champion. A refusal is
// final, while a wait makes admit_events stop and keep the event with those behind it.
Verdict judge_event(Admission& a, const SimEvent& event, double sent_from) {
  if (refuse_malformed(a, event)) return Verdict::refuse();
  if (!a.driven) {
    // Nobody's items are known yet: only the largest any item makes.
    const auto* splat = std::get_if<paint::PaintSplat>(&event);
    // A splat of exactly the largest radius still passes.
    if (splat && splat->radius > largest_splat_radius_cm()) {
      warn_drop(a, "PaintSplat", "radius", "radius {} cm is above the {} cm an item makes",
                splat->radius, largest_splat_radius_cm());
      return Verdict::refuse();
    }
    return Verdict::admit();
  }
  if (!std::visit(EventActor{*a.driven}, event)) {
    // Asked only when the present view says no. The event is not applied ahead of the take-over:
    // it waits until this view hands the slot over or the wait runs out.
    if (a.after_takeover && std::visit(EventActor{*a.after_takeover}, event))
      return Verdict::wait_for(WaitCause::Takeover);
    warn_actor(a, event_kind_name(event));
    return Verdict::refuse();
  }
  return judge_event_bounds(a, event, sent_from);
}

bool admit_record(Admission& a, const CombatRecord& record) {
  if (const std::optional<weapons::RecordFault> fault = weapons::combat_record_fault(record)) {
    warn_drop(a, record_kind_name(record), "malformed", "{}", weapons::record_fault_name(*fault));
    return false;
  }
  // With no roster a well-formed record passes without an actor or a bounds check, and only the
  // frame's record budget limits it.
  if (!a.driven) return true;
  // A record is only a look: one for a slot a take-over hands the sender shows at once.
  const bool actor = std::visit(RecordActor{*a.driven}, record) ||
                     (a.after_takeover && std::visit(RecordActor{*a.after_takeover}, record));
  if (!actor) {
    warn_actor(a, record_kind_name(record));
    return false;
  }
  return record_within_bounds(a, record);
}

}  // namespace

std::uint16_t largest_splat_radius_cm() {
  // Worked out on the first call and kept, so splats judged without a roster do not scan the
  // catalogue again.
  static const std::uint16_t cm = [] {
    std::uint16_t largest = 0;
    for (std::size_t i = 0; i < catalogue::PRIMARIES.size(); ++i)
      largest = std::max(largest, largest_splat_cm(SlotKind::Primary, i));
    for (std::size_t i = 0; i < catalogue::SECONDARIES.size(); ++i)
      largest = std::max(largest, largest_splat_cm(SlotKind::Secondary, i));
    for (std::size_t i = 0; i < catalogue::SPECIALS.size(); ++i)
      largest = std::max(largest, largest_splat_cm(SlotKind::Special, i));
    return largest;
  }();
  return cm;
}

std::optional<DrivenSlots> slots_driven_by(std::span<const SlotOwner> owners,
                                           const PeerId& sender) {
  // None and an empty result differ. With no owners the actor checks are skipped; with owners of
  // whom the sender drives none, the sets stay empty and the actor checks fail.
  if (owners.empty()) return std::nullopt;
  DrivenSlots driven;
  for (const SlotOwner& owner : owners) {
    if (!owner.controller.is_remote() || owner.controller.peer != sender) continue;
    if (owner.slot < driven.slots.size()) driven.slots.set(owner.slot);
    if (owner.team < 2) driven.teams.set(owner.team);
  }
  // A second pass, because the sender's teams must be complete first: an enemy may be listed
  // before the sender's own slot. If the sender drives only slot 5 on team 1, the listed slots of
  // team 0 become enemies.
  for (const SlotOwner& owner : owners) {
    if (owner.slot < driven.enemies.size() && owner.team < 2 && driven.teams[1u - owner.team])
      driven.enemies.set(owner.slot);
  }
  return driven;
}

std::vector<SlotOwner> owners_after_takeover(std::span<const SlotOwner> owners, const Lobby& lobby,
                                             const PeerId& sender) {
  std::vector<SlotOwner> after(owners.begin(), owners.end());
  // The heir is at most this peer's own id, so a sender with a larger id can inherit nothing and
  // the owners stay as they are.
  if (!lobby.own_id || !(sender < *lobby.own_id)) return after;
  // Each remote owner is judged as if it alone dropped out. With this peer 5, sender 2 and member
  // 7, the slots of 7 go to 2. Add a member 1 and the slots of 7 would go to 1, so they stay
  // unchanged here, while those of 1 go to 2.
  for (SlotOwner& owner : after) {
    if (!owner.controller.is_remote() || owner.controller.peer == sender) continue;
    // The heir of the owner's drop: the smallest of this peer and the members left.
    PeerId heir = *lobby.own_id;
    for (const LobbyMember& member : lobby.members) {
      if (member.peer != owner.controller.peer) heir = std::min(heir, member.peer);
    }
    if (heir == sender) owner.controller = Controller::remote(sender);
  }
  return after;
}

// Empty only when this peer's own id is unknown and the lobby has no members.
std::optional<PeerId> view_host(const Lobby& lobby) {
  std::optional<PeerId> host = lobby.own_id;
  for (const LobbyMember& member : lobby.members) {
    if (!host || member.peer < *host) host = member.peer;
  }
  return host;
}

void warn_not_host(eng::log::LineLimiter& warnings, double now, std::string_view message,
                   const PeerId& sender) {
  warn_drop(warnings, now, message, sender, "host", "that peer does not host the room");
}

bool names_host(const Lobby& lobby, const PeerId& sender) {
  // While the own id is unset it differs from any sender, so a member can still be named host
  // then.
  return view_host(lobby) == sender && lobby.own_id != sender;
}

bool from_view_host(eng::log::LineLimiter& warnings, double now, const Lobby& lobby,
                    const PeerId& sender, std::string_view message) {
  if (names_host(lobby, sender)) return true;
  warn_not_host(warnings, now, message, sender);
  return false;
}

bool heir_of_view_host(const Lobby& lobby, const PeerId& sender) {
  const std::optional<PeerId> host = view_host(lobby);
  // There is no heir to look for without a host or an own id, when this peer hosts itself, or when
  // the sender is already the host.
  if (!host || !lobby.own_id || *host == *lobby.own_id || *host == sender) return false;
  PeerId heir = *lobby.own_id;
  // With members 1, 3 and 4 and this peer 6, the host is 1 and the heir is 3.
  for (const LobbyMember& member : lobby.members) {
    if (member.peer != *host) heir = std::min(heir, member.peer);
  }
  return heir == sender;
}

bool start_of_new_host(const Lobby& lobby, const PeerId& sender,
                       std::span<const PeerId> roster_peers) {
  const auto in_roster = [&](const PeerId& peer) {
    return std::find(roster_peers.begin(), roster_peers.end(), peer) != roster_peers.end();
  };
  if (!lobby.own_id || !in_roster(*lobby.own_id) || !in_roster(sender)) return false;
  // This peer is in the roster too, so a sender with a larger id than its own fails here.
  for (const PeerId& peer : roster_peers) {
    if (peer < sender) return false;
  }
  for (const LobbyMember& member : lobby.members) {
    if (member.peer < sender && in_roster(member.peer)) return false;
  }
  return true;
}

// Finds the sender's entry or adds a zeroed one. The reference points into a vector, so a later
// call that adds another sender may leave it dangling.
SenderFrame& FrameLedger::of(const PeerId& sender) {
  for (SenderFrame& frame : senders_) {
    if (frame.sender == sender) return frame;
  }
  SenderFrame frame;
  frame.sender = sender;
  senders_.push_back(frame);
  return senders_.back();
}

// Same lifetime as in FrameLedger: admit_events holds on to `waited_out` through its loop, so no
// new sender may be added to the ledger while it runs.
SenderLedger& MatchLedger::of(const PeerId& sender) {
  for (SenderLedger& ledger : senders) {
    if (ledger.sender == sender) return ledger;
  }
  SenderLedger ledger;
  ledger.sender = sender;
  senders.push_back(std::move(ledger));
  return senders.back();
}

void MatchLedger::note_items(std::uint8_t slot, const LoadoutRows& rows) {
  if (slot >= slots.size()) return;
  SlotLedger& ledger = slots[slot];
  // The sets before the change, compared below so that the costly paint figures are thrown away
  // only when an item is really new.
  const auto seen = std::tuple{ledger.primaries, ledger.secondaries, ledger.specials};
  // Rows wrap around the table: with 40 primaries, row 43 counts as row 3. Bits are only added
  // here, so earlier items stay.
  ledger.primaries.set(rows.primary % catalogue::PRIMARIES.size());
  ledger.secondaries.set(rows.secondary % catalogue::SECONDARIES.size());
  ledger.specials.set(rows.special % catalogue::SPECIALS.size());
  if (seen != std::tuple{ledger.primaries, ledger.secondaries, ledger.specials})
    ledger.paints.reset();
}

void MatchLedger::note_position(std::uint8_t slot, double now, glm::vec3 position, bool jumped) {
  if (slot < slots.size()) slots[slot].track.record(now, position, jumped);
}

void MatchLedger::note_knockout(std::uint8_t attacker, double now) {
  if (attacker >= slots.size()) return;
  std::vector<double>& kos = slots[attacker].knockouts;
  // Pruning on each new knock-out keeps the list to the last TRACK_SECONDS.
  std::erase_if(kos, [&](double at) { return at < now - TRACK_SECONDS; });
  kos.push_back(now);
}

void MatchLedger::note_cores(const modes::ModeState& mode, double now) {
  for (const modes::Core& core : mode.cores) {
    const auto it = std::find_if(cores.begin(), cores.end(),
                                 [&](const SeenCore& seen) { return seen.id == core.id; });
    if (it == cores.end()) {
      // `since` is set at the first sight only; later calls move the position but do not extend
      // the core's time in the list.
      cores.push_back({core.id, core.position, now});
    } else {
      // It settles on the floor once it is shown.
      it->position = core.position;
    }
  }
  // Age alone removes a core, not its absence from the mode. It can be looked up for 30 + 2 * 10 =
  // 50 seconds after it was first seen, which leaves room for a pick-up reported late.
  std::erase_if(cores, [&](const SeenCore& seen) {
    return seen.since < now - CORE_SECONDS - 2.0 * CATCH_UP_SECONDS;
  });
}

// The pointer leads into `cores` and holds only until note_cores next changes the list.
const SeenCore* MatchLedger::seen_core(std::uint32_t id) const {
  const auto it =
      std::find_if(cores.begin(), cores.end(), [&](const SeenCore& c) { return c.id == id; });
  return it == cores.end() ? nullptr : &*it;
}

bool MatchLedger::empty() const {
  return senders.empty() && cores.empty() &&
         std::all_of(slots.begin(), slots.end(), [](const SlotLedger& slot) {
           return slot.primaries.none() && slot.secondaries.none() && slot.specials.none() &&
                  slot.track.empty();
         });
}

bool Credit::spend(double now, double rate, double cap, double cost) {
  // The first use starts with a full cap, and a `now` before the last one adds nothing. With rate
  // 10, cap 30 and 5 left, two seconds later there is 25; a cost of 20 then leaves 5.
  left = at ? std::min(cap, left + rate * std::max(now - *at, 0.0)) : cap;
  // Moved on even when the spending is refused below, since the growth is already in `left` and
  // would otherwise be counted twice.
  at = now;
  // More than the cap ever holds waits for a full cap, so it is not held for good.
  const double due = std::min(cost, cap);
  if (due > left) return false;
  left -= due;
  return true;
}

void HeldEvents::hold(std::span<const SimEvent> more, double earliest) {
  events.insert(events.end(), more.begin(), more.end());
  // Only the entries that were just added take `earliest`; the two vectors must stay the same
  // length, as they are read by one index.
  sent_from.resize(events.size(), earliest);
}

std::vector<SimEvent> admit_events(HeldEvents& held, Admission& a) {
  std::vector<SimEvent> kept;
  std::vector<SimEvent>& events = held.events;
  held.sent_from.resize(events.size(), a.now);
  std::bitset<WAIT_CAUSES>& waited_out = a.match.of(a.frame.sender).waited_out;
  std::size_t i = 0;
  // The count lives in the sender's frame, so several calls in one frame share the budget of 8 *
  // 128 = 1024 events.
  for (; i < events.size() && a.frame.events < SENDER_EVENTS_PER_FRAME; ++i) {
    const Verdict verdict = judge_event(a, events[i], held.sent_from[i]);
    // The event stays at index i, uncounted, and is judged again next time; nothing behind it
    // overtakes it.
    if (verdict.kind == Verdict::Kind::WaitForCredit) break;
    if (verdict.kind == Verdict::Kind::WaitForView) {
      const auto cause = static_cast<std::size_t>(verdict.cause);
      if (!waited_out[cause]) {
        if (!held.waiting_since) held.waiting_since = a.now;
        // A wait that began at 100.0 holds the queue until 110.0. After that the event is dropped
        // with a warning and the queue moves on.
        if (a.now - *held.waiting_since < CATCH_UP_SECONDS) break;
        // This view never came round to the sender's: the cause's later events go at once.
        waited_out.set(cause);
      }
      warn_drop(a, event_kind_name(events[i]), wait_cause_name(verdict.cause), "{}",
                wait_cause_text(verdict.cause));
    } else if (verdict.kind == Verdict::Kind::Admit) {
      kept.push_back(events[i]);
    }
    // Reached once an event is settled, whether kept, refused or waited out, so the next one to
    // wait starts its own ten seconds. Refused events use up the budget as well.
    held.waiting_since.reset();
    ++a.frame.events;
  }
  // Everything before i is settled. Both vectors lose the same front part, which keeps times and
  // events paired.
  events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(i));
  held.sent_from.erase(held.sent_from.begin(),
                       held.sent_from.begin() + static_cast<std::ptrdiff_t>(i));
  // Cutting the tail drops the newest events and keeps the oldest, so what remains is still an
  // unbroken run in order.
  if (events.size() > HELD_EVENTS_LIMIT) {
    events.resize(HELD_EVENTS_LIMIT);
    held.sent_from.resize(HELD_EVENTS_LIMIT);
    warn_over_budget(a, "events", "ten seconds");
  }
  return kept;
}

std::vector<CombatRecord> admit_records(std::vector<CombatRecord> records, Admission& a) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (a.frame.records >= SENDER_RECORDS_PER_FRAME) {
      warn_over_budget(a, "combat records", "a frame");
      break;
    }
    // Counted before it is judged, so refused records cost budget too; past 8 * 32 = 256 in a
    // frame the rest are dropped.
    ++a.frame.records;
    if (!admit_record(a, records[i])) continue;
    // Kept records are packed to the front in order. `kept` does not pass i, so no record still to
    // be judged is overwritten.
    if (kept != i) records[kept] = records[i];
    ++kept;
  }
  records.resize(kept);
  return records;
}

}  // namespace quillmere::net
