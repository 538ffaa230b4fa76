// Sender checks of received messages.
#include "net/sender_checks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <string>
#include <utility>
#include <variant>

#include "arena/arena_layout.hpp"
#include "catalogue/catalogue.hpp"
#include "eng/core/log.hpp"
#include "events/event_checks.hpp"
#include "net/peer_order.hpp"
#include "weapons/combat_record_codec.hpp"

namespace quillmere::net {
namespace {

using catalogue::SlotKind;

constexpr std::array<std::string_view, 11> EVENT_KIND_NAMES{
    "SpawnNote", "PaintSplat", "Hit",  "Knockout", "Status",       "TeamEffect",
    "Cataclysm", "Ability",    "Core", "Ping",     "LoadoutChange"};
constexpr std::array<std::string_view, 4> RECORD_KIND_NAMES{"Shot", "Throw", "Beam", "Device"};
static_assert(EVENT_KIND_NAMES.size() == std::variant_size_v<SimEvent>);
static_assert(RECORD_KIND_NAMES.size() == std::variant_size_v<CombatRecord>);
static_assert(SlotLedger{}.primaries.size() == catalogue::PRIMARIES.size());
static_assert(SlotLedger{}.secondaries.size() == catalogue::SECONDARIES.size());
static_assert(SlotLedger{}.specials.size() == catalogue::SPECIALS.size());

// Room for the rounding of a float product that the sender and this peer take apart.
constexpr float SLACK = 1.001f;
constexpr std::size_t SPAWN_POINTS = 2 * arena::RESPAWN_POINTS.size();

std::string_view event_kind_name(const SimEvent& event) { return EVENT_KIND_NAMES[event.index()]; }

std::string_view record_kind_name(const CombatRecord& record) {
  return RECORD_KIND_NAMES[record.index()];
}

auto net_log() { return eng::log::logger("quillmere::net"); }

// "dropping {kind} from {peer}: {why}", one line a second per sender, kind and cause.
template <class... Args>
void warn_drop(eng::log::LineLimiter& warnings, double now, std::string_view kind,
               const PeerId& sender, std::string_view cause, fmt::format_string<Args...> why,
               Args&&... args) {
  const std::string peer = peer_text(sender);
  eng::log::warn_limited_at(warnings, eng::log::line_time(now), *net_log(),
                            fmt::format("{}|{}|{}", peer, kind, cause), "dropping {} from {}: {}",
                            kind, peer, fmt::format(why, std::forward<Args>(args)...));
}

template <class... Args>
void warn_drop(Admission& a, std::string_view kind, std::string_view cause,
               fmt::format_string<Args...> why, Args&&... args) {
  warn_drop(a.warnings, a.now, kind, a.frame.sender, cause, why, std::forward<Args>(args)...);
}

void warn_actor(Admission& a, std::string_view kind) {
  warn_drop(a, kind, "actor", "it acts for a slot that peer does not drive");
}

void warn_over_budget(Admission& a, std::string_view what, std::string_view span) {
  const std::string peer = peer_text(a.frame.sender);
  eng::log::warn_limited_at(
      a.warnings, eng::log::line_time(a.now), *net_log(), fmt::format("{}|{}|budget", peer, what),
      "dropping {} from {} beyond what eight champions make in {}", what, peer, span);
}

bool drives(const DrivenSlots& d, unsigned slot) { return slot < d.slots.size() && d.slots[slot]; }
bool drives_team(const DrivenSlots& d, unsigned team) { return team < 2 && d.teams[team]; }

bool is_knockout_splat(const paint::PaintSplat& e) {
  return e.radius == KNOCKOUT_SPLAT_RADIUS_CM && e.team < 2;
}

// The actor of each event kind: the slot (or, where the event names none, the team) whose
// driver emits it.
struct EventActor {
  const DrivenSlots& d;
  bool operator()(const Spawned& e) const { return drives(d, e.slot); }
  bool operator()(const paint::PaintSplat& e) const {
    if (drives(d, e.stamp & 15u)) return true;
    // The knock-out splat: the victim's driver paints it for the other side.
    return is_knockout_splat(e) && drives_team(d, 1u - e.team);
  }
  bool operator()(const Hit& e) const { return drives(d, e.attacker); }
  // The victim's driver reports its champion down.
  bool operator()(const Knockout& e) const { return drives(d, e.victim); }
  // Marks, blinds and drains land on an enemy of the champion that causes them.
  bool operator()(const Status& e) const {
    return e.target < d.enemies.size() && d.enemies[e.target];
  }
  // Names the receiving team: the user's own, the enemy's for an EMP.
  bool operator()(const TeamEffect& e) const {
    if (e.effect == TeamEffectKind::Emp) return e.team < 2 && drives_team(d, 1u - e.team);
    return drives_team(d, e.team);
  }
  bool operator()(const Cataclysm& e) const { return drives_team(d, e.team); }
  bool operator()(const Ability& e) const { return drives_team(d, e.team); }
  bool operator()(const Core& e) const { return drives(d, e.picker); }
  bool operator()(const Ping& e) const { return drives(d, e.sender); }
  bool operator()(const LoadoutChange& e) const { return drives(d, e.slot); }
};

// Every record names the team of the champion that fired, threw or placed it.
struct RecordActor {
  const DrivenSlots& d;
  bool operator()(const auto& r) const { return drives_team(d, r.team); }
};

const SlotOwner* owner_of(std::span<const SlotOwner> owners, unsigned slot) {
  for (const SlotOwner& owner : owners) {
    if (owner.slot == slot) return &owner;
  }
  return nullptr;
}

// The largest of a bound over every item the slot was seen with.
template <std::size_t N, class F>
auto over_items(const std::bitset<N>& seen, F bound) {
  decltype(bound(0)) largest{};
  for (std::size_t row = 0; row < N; ++row) {
    if (seen[row]) largest = std::max(largest, bound(row));
  }
  return largest;
}

// A bound of (kind, row) as the bound of a row of that kind.
template <class Bound>
auto rows_of(Bound bound, SlotKind kind) {
  return [bound, kind](std::size_t row) { return bound(kind, row); };
}

float slot_hit_bound(const SlotLedger& slot, SlotKind source) {
  const auto hit = rows_of(largest_hit, source);
  switch (source) {
    case SlotKind::Primary:
      return over_items(slot.primaries, hit);
    case SlotKind::Secondary:
      return over_items(slot.secondaries, hit);
    case SlotKind::Special:
      return over_items(slot.specials, hit);
  }
  return 0.0f;
}

std::uint16_t slot_splat_bound(const SlotLedger& slot) {
  return std::max({over_items(slot.primaries, rows_of(largest_splat_cm, SlotKind::Primary)),
                   over_items(slot.secondaries, rows_of(largest_splat_cm, SlotKind::Secondary)),
                   over_items(slot.specials, rows_of(largest_splat_cm, SlotKind::Special))});
}

// Paint per second and at once of the slot's items: each kind at its largest over the items
// the slot was seen with.
std::pair<double, double> slot_paint_bounds(const SlotLedger& slot) {
  const auto sum = [&](double (*bound)(SlotKind, std::size_t)) {
    return over_items(slot.primaries, rows_of(bound, SlotKind::Primary)) +
           over_items(slot.secondaries, rows_of(bound, SlotKind::Secondary)) +
           over_items(slot.specials, rows_of(bound, SlotKind::Special));
  };
  return {sum(item_paint_rate) + common_paint_rate(), sum(item_paint_burst) + common_paint_burst()};
}

// Whether one more thing of the sender's that ends at `ends` fits beside those still standing:
// so many per champion it drives.
bool keep_live(const Admission& a, std::vector<double>& live, double ends,
               std::size_t per_champion) {
  std::erase_if(live, [&](double end) { return end <= a.now; });
  const std::size_t champions = std::max(a.driven ? a.driven->slots.count() : 0,
                                         a.after_takeover ? a.after_takeover->slots.count() : 0);
  if (live.size() >= per_champion * champions) return false;
  live.push_back(ends);
  return true;
}

enum class Verdict : std::uint8_t { Admit, Refuse, WaitForPaint, WaitForView };

// The bounds of each event kind, for an event whose actor the sender drives.
struct EventBounds {
  Admission& a;
  SenderLedger& sender;

  const SlotOwner* owner(unsigned slot) const { return owner_of(a.owners, slot); }
  SlotLedger* ledger(unsigned slot) const {
    return slot < a.match.slots.size() ? &a.match.slots[slot] : nullptr;
  }

  Verdict refuse(std::string_view kind, std::string_view cause, std::string_view why) const {
    warn_drop(a, kind, cause, "{}", why);
    return Verdict::Refuse;
  }

  Verdict operator()(const Spawned& e) const {
    const SlotOwner* o = owner(e.slot);
    if (!o || o->team != e.team) return refuse("SpawnNote", "team", "not its champion's team");
    if (e.spawn_index >= SPAWN_POINTS) return refuse("SpawnNote", "point", "no such spawn point");
    return Verdict::Admit;
  }

  Verdict operator()(const paint::PaintSplat& e) const {
    const unsigned painter = e.stamp & 15u;
    const SlotOwner* o = owner(painter);
    if (!drives(*a.driven, painter) || !o) {
      // The knock-out splat of one of its champions, painted in the attacker's name.
      if (sender.knockout_splats == 0)
        return refuse("PaintSplat", "knockout", "no knock-out of its champions to paint for");
      --sender.knockout_splats;
      return Verdict::Admit;
    }
    if (!ledger(painter)) return refuse("PaintSplat", "slot", "no such champion");
    SlotLedger& slot = *ledger(painter);
    const std::uint16_t largest = slot_splat_bound(slot);
    if (e.radius > largest) {
      warn_drop(a, "PaintSplat", "radius",
                "radius {} cm is above the {} cm its champion's items make", e.radius, largest);
      return Verdict::Refuse;
    }
    if (e.team != o->team) return refuse("PaintSplat", "team", "not its champion's team");
    const auto [rate, burst] = slot_paint_bounds(slot);
    const double cap = rate * PAINT_AHEAD_SECONDS + burst;
    if (!slot.credited_at) {
      slot.paint_credit = cap;
    } else {
      slot.paint_credit = std::min(cap, slot.paint_credit + rate * (a.now - *slot.credited_at));
    }
    slot.credited_at = a.now;
    const double cost = static_cast<double>(e.radius) * e.radius;
    if (cost > slot.paint_credit) return Verdict::WaitForPaint;
    slot.paint_credit -= cost;
    return Verdict::Admit;
  }

  Verdict operator()(const Hit& e) const {
    const SlotOwner* attacker = owner(e.attacker);
    const SlotOwner* victim = owner(e.victim);
    if (!attacker || !victim || !ledger(e.attacker))
      return refuse("Hit", "victim", "no such champion");
    if (victim->team == attacker->team)
      return refuse("Hit", "team", "it hits its own team, and no champion hurts a team-mate");
    if (e.damage < 0.0f) return refuse("Hit", "negative", "damage below 0");
    const float largest = slot_hit_bound(*ledger(e.attacker), e.source) * SLACK;
    if (!(e.damage <= largest)) {
      warn_drop(a, "Hit", "damage", "damage {:.0f} is above the {:.0f} its champion's items deal",
                e.damage, largest);
      return Verdict::Refuse;
    }
    return Verdict::Admit;
  }

  Verdict operator()(const Knockout&) const {
    sender.knockout_splats = std::min(sender.knockout_splats + 1, OWED_KNOCKOUT_SPLATS_LIMIT);
    return Verdict::Admit;
  }

  Verdict operator()(const Status& e) const {
    const float largest = largest_status_seconds(e.status) * SLACK;
    if (!(e.duration >= 0.0f && e.duration <= largest)) {
      warn_drop(a, "Status", "duration", "{:.1f} s is longer than any item makes it", e.duration);
      return Verdict::Refuse;
    }
    return Verdict::Admit;
  }

  Verdict operator()(const TeamEffect& e) const {
    const float seconds = largest_team_effect_seconds(e.effect) * SLACK;
    if (!(e.duration >= 0.0f && e.duration <= seconds)) {
      warn_drop(a, "TeamEffect", "duration", "{:.1f} s is longer than any special makes it",
                e.duration);
      return Verdict::Refuse;
    }
    const float armour = e.effect == TeamEffectKind::Armor ? largest_armour() * SLACK : 0.0f;
    if (!(e.power >= 0.0f && e.power <= armour)) {
      warn_drop(a, "TeamEffect", "power", "power {:.0f} is above what any special gives", e.power);
      return Verdict::Refuse;
    }
    return Verdict::Admit;
  }

  Verdict operator()(const Cataclysm&) const { return Verdict::Admit; }

  Verdict operator()(const Ability& e) const {
    if (!(e.life >= 0.0f && e.life <= largest_barrier_life() * SLACK) ||
        !(e.length >= 0.0f && e.length <= largest_barrier_length() * SLACK)) {
      return refuse("Ability", "size", "a wall longer or longer-lived than any item raises");
    }
    if (!keep_live(a, sender.barriers, a.now + e.life, live_barriers_per_champion()))
      return refuse("Ability", "live", "more walls than its champions can have standing");
    return Verdict::Admit;
  }

  Verdict operator()(const Core& e) const {
    if (!a.mode || a.mode->mode != modes::GameMode::Harvest)
      return refuse("Core", "mode", "no cores in this match");
    if (std::find(sender.cores.begin(), sender.cores.end(), e.core_id) != sender.cores.end())
      return refuse("Core", "again", "that peer picked up this core already");
    const bool lying = std::any_of(a.mode->cores.begin(), a.mode->cores.end(),
                                   [&](const modes::Core& c) { return c.id == e.core_id; });
    // Another peer's champion may have taken it first: the consumer keeps the first.
    if (!lying && !a.mode->collected_ids.contains(e.core_id)) return Verdict::WaitForView;
    sender.cores.push_back(e.core_id);
    return Verdict::Admit;
  }

  Verdict operator()(const Ping&) const { return Verdict::Admit; }

  Verdict operator()(const LoadoutChange& e) const {
    a.match.note_items(e.slot, LoadoutRows{e.primary, e.secondary, e.special});
    return Verdict::Admit;
  }
};

// Why the event cannot be applied as it is, by the rules every event keeps whoever sends it.
bool refuse_malformed(Admission& a, const SimEvent& event) {
  const std::optional<std::string_view> fault = events::malformed_event(event);
  if (!fault) return false;
  warn_drop(a, event_kind_name(event), "malformed", "{}", *fault);
  return true;
}

Verdict judge_event(Admission& a, const SimEvent& event) {
  if (refuse_malformed(a, event)) return Verdict::Refuse;
  if (!a.driven) {
    // Nobody's items are known yet: only the largest any item makes.
    const auto* splat = std::get_if<paint::PaintSplat>(&event);
    if (splat && splat->radius > largest_splat_radius_cm()) {
      warn_drop(a, "PaintSplat", "radius", "radius {} cm is above the {} cm an item makes",
                splat->radius, largest_splat_radius_cm());
      return Verdict::Refuse;
    }
    return Verdict::Admit;
  }
  if (!std::visit(EventActor{*a.driven}, event)) {
    if (a.after_takeover && std::visit(EventActor{*a.after_takeover}, event))
      return Verdict::WaitForView;
    warn_actor(a, event_kind_name(event));
    return Verdict::Refuse;
  }
  return std::visit(EventBounds{a, a.match.of(a.frame.sender)}, event);
}

// The bounds of a record whose team the sender plays for: how fast, how long and how large,
// and how many of its things stand in the arena at once.
struct RecordBounds {
  Admission& a;
  SenderLedger& sender;

  bool refuse(std::string_view kind, std::string_view cause, std::string_view why) const {
    warn_drop(a, kind, cause, "{}", why);
    return false;
  }
  bool within(float value, float largest) const {
    return value >= 0.0f && value <= largest * SLACK + 0.001f;
  }

  bool operator()(const ShotRecord& r) const {
    if (!within(glm::length(r.velocity), largest_shot_speed()))
      return refuse("Shot", "speed", "faster than any shot flies");
    return true;
  }
  bool operator()(const ThrowRecord& r) const {
    if (!within(glm::length(r.velocity), largest_throw_speed()) ||
        !within(r.fuse, largest_fuse())) {
      return refuse("Throw", "size", "faster or with a longer fuse than any throw");
    }
    if (!keep_live(a, sender.throws, a.now + THROW_FLIGHT_SECONDS + r.fuse,
                   live_throws_per_champion())) {
      return refuse("Throw", "live", "more thrown things than its champions can have out");
    }
    return true;
  }
  bool operator()(const BeamRecord& r) const {
    if (!within(glm::distance(r.from, r.to), largest_beam_length()))
      return refuse("Beam", "length", "longer than any beam reaches");
    return true;
  }
  bool operator()(const DeviceRecord& r) const {
    // combat_record_fault has held the kind to the devices there are.
    const auto kind = static_cast<devices::DeviceKind>(r.kind);
    if (!within(r.life, largest_device_life(kind)) ||
        !within(r.radius, largest_device_radius(kind)) ||
        !within(glm::length(r.velocity), largest_device_speed(kind))) {
      return refuse("Device", "size", "longer-lived, wider or faster than any item makes it");
    }
    if (!keep_live(a, sender.devices, a.now + r.life, live_devices_per_champion()))
      return refuse("Device", "live", "more devices than its champions can have placed");
    return true;
  }
};

bool admit_record(Admission& a, const CombatRecord& record) {
  if (const std::optional<weapons::RecordFault> fault = weapons::combat_record_fault(record)) {
    warn_drop(a, record_kind_name(record), "malformed", "{}", weapons::record_fault_name(*fault));
    return false;
  }
  if (!a.driven) return true;
  // A record is only a look: one for a slot a take-over hands the sender shows at once.
  const bool actor = std::visit(RecordActor{*a.driven}, record) ||
                     (a.after_takeover && std::visit(RecordActor{*a.after_takeover}, record));
  if (!actor) {
    warn_actor(a, record_kind_name(record));
    return false;
  }
  return std::visit(RecordBounds{a, a.match.of(a.frame.sender)}, record);
}

}  // namespace

std::uint16_t largest_splat_radius_cm() {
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
  if (owners.empty()) return std::nullopt;
  DrivenSlots driven;
  for (const SlotOwner& owner : owners) {
    if (!owner.controller.is_remote() || owner.controller.peer != sender) continue;
    if (owner.slot < driven.slots.size()) driven.slots.set(owner.slot);
    if (owner.team < 2) driven.teams.set(owner.team);
  }
  for (const SlotOwner& owner : owners) {
    if (owner.slot < driven.enemies.size() && owner.team < 2 && driven.teams[1u - owner.team])
      driven.enemies.set(owner.slot);
  }
  return driven;
}

std::vector<SlotOwner> owners_after_takeover(std::span<const SlotOwner> owners, const Lobby& lobby,
                                             const PeerId& sender) {
  std::vector<SlotOwner> after(owners.begin(), owners.end());
  if (!lobby.own_id || !(sender < *lobby.own_id)) return after;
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
  if (!host || !lobby.own_id || *host == *lobby.own_id || *host == sender) return false;
  PeerId heir = *lobby.own_id;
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
  for (const PeerId& peer : roster_peers) {
    if (peer < sender) return false;
  }
  for (const LobbyMember& member : lobby.members) {
    if (member.peer < sender && in_roster(member.peer)) return false;
  }
  return true;
}

SenderFrame& FrameLedger::of(const PeerId& sender) {
  for (SenderFrame& frame : senders_) {
    if (frame.sender == sender) return frame;
  }
  SenderFrame frame;
  frame.sender = sender;
  senders_.push_back(frame);
  return senders_.back();
}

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
  ledger.primaries.set(rows.primary % catalogue::PRIMARIES.size());
  ledger.secondaries.set(rows.secondary % catalogue::SECONDARIES.size());
  ledger.specials.set(rows.special % catalogue::SPECIALS.size());
}

bool MatchLedger::empty() const {
  return senders.empty() && std::all_of(slots.begin(), slots.end(), [](const SlotLedger& slot) {
           return slot.primaries.none() && slot.secondaries.none() && slot.specials.none();
         });
}

std::vector<SimEvent> admit_events(HeldEvents& held, Admission& a) {
  std::vector<SimEvent> kept;
  std::vector<SimEvent>& events = held.events;
  std::size_t i = 0;
  for (; i < events.size() && a.frame.events < SENDER_EVENTS_PER_FRAME; ++i) {
    const Verdict verdict = judge_event(a, events[i]);
    if (verdict == Verdict::WaitForPaint) break;
    if (verdict == Verdict::WaitForView) {
      if (!held.waiting_since) held.waiting_since = a.now;
      if (a.now - *held.waiting_since < CATCH_UP_SECONDS) break;
      // This view never came round to the sender's.
      warn_drop(a, event_kind_name(events[i]), "catch-up",
                "this peer's view of the match never named that peer for it");
    } else if (verdict == Verdict::Admit) {
      kept.push_back(events[i]);
    }
    held.waiting_since.reset();
    ++a.frame.events;
  }
  events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(i));
  if (events.size() > HELD_EVENTS_LIMIT) {
    events.resize(HELD_EVENTS_LIMIT);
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
    ++a.frame.records;
    if (!admit_record(a, records[i])) continue;
    if (kept != i) records[kept] = records[i];
    ++kept;
  }
  records.resize(kept);
  return records;
}

}  // namespace quillmere::net
