// Sender checks of received messages.
#include "net/sender_checks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "eng/core/log.hpp"
#include "net/peer_order.hpp"

namespace quillmere::net {
namespace {

using catalogue::SlotKind;

// A full charge widens a charger's end splat by 55 %, the most any primary emitter widens the
// item's paint radius (a roller's stroke adds 19 %).
constexpr float PRIMARY_SPLAT_GROWTH = 1.55f;
constexpr float CM_PER_M = 100.0f;

constexpr std::array<std::string_view, 11> EVENT_KIND_NAMES{
    "SpawnNote", "PaintSplat", "Hit",  "Knockout", "Status",       "TeamEffect",
    "Cataclysm", "Ability",    "Core", "Ping",     "LoadoutChange"};
constexpr std::array<std::string_view, 4> RECORD_KIND_NAMES{"Shot", "Throw", "Beam", "Device"};

// Every upgrade an item is offered, as if all were fitted at once: never below what the
// Armory's one-per-type rule allows, nor below what a hand-edited profile resolves to.
float upgrade_growth(SlotKind kind, std::size_t index,
                     float catalogue::UpgradeMultipliers::*factor) {
  float growth = 1.0f;
  for (const catalogue::UpgradeDef* upgrade : catalogue::upgrade_choices(kind, index))
    growth *= std::max(upgrade->multipliers.*factor, 1.0f);
  return growth;
}

// Every perk that widens a secondary, base and pro versions together.
float secondary_perk_growth() {
  float power = 1.0f;
  for (const catalogue::PerkDef& perk : catalogue::PERKS) {
    power *= std::max(perk.base_effect.secondary_power, 1.0f);
    power *= std::max(perk.pro_effect.secondary_power, 1.0f);
  }
  return std::sqrt(power);
}

// The lance's radius is its beam length and the sentry's its range: neither paints with it.
bool special_radius_paints(catalogue::SpecialKind kind) {
  return kind != catalogue::SpecialKind::Lance && kind != catalogue::SpecialKind::Sentry;
}

float largest_splat_radius_m() {
  float largest = 0.0f;
  for (std::size_t i = 0; i < catalogue::PRIMARIES.size(); ++i) {
    const float r =
        catalogue::PRIMARIES[i].stats.paint_radius *
        upgrade_growth(SlotKind::Primary, i, &catalogue::UpgradeMultipliers::paint_radius) *
        PRIMARY_SPLAT_GROWTH;
    largest = std::max(largest, r);
  }
  const float perks = secondary_perk_growth();
  for (std::size_t i = 0; i < catalogue::SECONDARIES.size(); ++i) {
    const float r = catalogue::SECONDARIES[i].stats.radius *
                    upgrade_growth(SlotKind::Secondary, i, &catalogue::UpgradeMultipliers::radius) *
                    perks;
    largest = std::max(largest, r);
  }
  for (std::size_t i = 0; i < catalogue::SPECIALS.size(); ++i) {
    if (!special_radius_paints(catalogue::SPECIALS[i].kind)) continue;
    const float r = catalogue::SPECIALS[i].stats.radius *
                    upgrade_growth(SlotKind::Special, i, &catalogue::UpgradeMultipliers::radius);
    largest = std::max(largest, r);
  }
  return largest;
}

bool drives(const DrivenSlots& d, unsigned slot) { return slot < d.slots.size() && d.slots[slot]; }
bool drives_team(const DrivenSlots& d, unsigned team) { return team < 2 && d.teams[team]; }

// The actor of each event kind: the slot (or, where the event names none, the team) whose
// driver emits it.
struct EventActor {
  const DrivenSlots& d;
  bool operator()(const Spawned& e) const { return drives(d, e.slot); }
  bool operator()(const paint::PaintSplat& e) const {
    if (drives(d, e.stamp & 15u)) return true;
    // The knock-out splat: the victim's driver paints it for the other side.
    return e.radius == KNOCKOUT_SPLAT_RADIUS_CM && e.team < 2 && drives_team(d, 1u - e.team);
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

std::string_view event_kind_name(const SimEvent& event) { return EVENT_KIND_NAMES[event.index()]; }

std::string_view record_kind_name(const CombatRecord& record) {
  return RECORD_KIND_NAMES[record.index()];
}

double paint_area_budget() {
  const double r = largest_splat_radius_cm();
  return static_cast<double>(FRAME_CHAMPIONS * LARGE_SPLATS_PER_CHAMPION_FRAME) * r * r;
}

auto net_log() { return eng::log::logger("quillmere::net"); }

void warn_actor(std::string_view kind, const PeerId& sender) {
  net_log()->warn("dropping {} from {}: it acts for a slot that peer does not drive", kind,
                  peer_text(sender));
}

void warn_over_budget(std::string_view what, const PeerId& sender, std::string_view span) {
  net_log()->warn("dropping {} from {} beyond what eight champions make in {}", what,
                  peer_text(sender), span);
}

// Why the event goes, after it was counted; a refusal warns once per frame, sender and kind.
bool admit_event(const SimEvent& event, SenderFrame& frame,
                 const std::optional<DrivenSlots>& driven) {
  if (const auto* splat = std::get_if<paint::PaintSplat>(&event)) {
    const std::uint16_t largest = largest_splat_radius_cm();
    if (splat->radius > largest) {
      if (!std::exchange(frame.warned_radius, true)) {
        net_log()->warn(
            "dropping PaintSplat from {}: radius {} cm is above the {} cm an item makes",
            peer_text(frame.sender), splat->radius, largest);
      }
      return false;
    }
  }
  if (driven && !std::visit(EventActor{*driven}, event)) {
    const std::size_t kind = event.index();
    if (!frame.warned_event_kinds[kind]) {
      frame.warned_event_kinds.set(kind);
      warn_actor(event_kind_name(event), frame.sender);
    }
    return false;
  }
  if (const auto* splat = std::get_if<paint::PaintSplat>(&event))
    frame.paint_area += static_cast<double>(splat->radius) * splat->radius;
  return true;
}

// Whether the frame has room for one more of the sender's events.
bool frame_has_room(const SenderFrame& frame, const SimEvent& event) {
  if (frame.events >= SENDER_EVENTS_PER_FRAME) return false;
  const auto* splat = std::get_if<paint::PaintSplat>(&event);
  if (!splat || splat->radius > largest_splat_radius_cm()) return true;
  return frame.paint_area + static_cast<double>(splat->radius) * splat->radius <=
         paint_area_budget();
}

}  // namespace

std::uint16_t largest_splat_radius_cm() {
  // Rounded up with a centimetre to spare: the emitters truncate their own products.
  static const auto cm =
      static_cast<std::uint16_t>(std::ceil(largest_splat_radius_m() * CM_PER_M) + 1.0f);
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

std::optional<PeerId> view_host(const Lobby& lobby) {
  std::optional<PeerId> host = lobby.own_id;
  for (const LobbyMember& member : lobby.members) {
    if (!host || member.peer < *host) host = member.peer;
  }
  return host;
}

void warn_not_host(std::string_view message, const PeerId& sender) {
  net_log()->warn("dropping {} from {}: that peer does not host the room", message,
                  peer_text(sender));
}

bool names_host(const Lobby& lobby, const PeerId& sender) {
  return view_host(lobby) == sender && lobby.own_id != sender;
}

bool from_view_host(const Lobby& lobby, const PeerId& sender, std::string_view message) {
  if (names_host(lobby, sender)) return true;
  warn_not_host(message, sender);
  return false;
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

std::vector<SimEvent> admit_events(std::vector<SimEvent>& events, SenderFrame& frame,
                                   const std::optional<DrivenSlots>& driven) {
  std::vector<SimEvent> kept;
  std::size_t i = 0;
  for (; i < events.size() && frame_has_room(frame, events[i]); ++i) {
    ++frame.events;
    if (admit_event(events[i], frame, driven)) kept.push_back(events[i]);
  }
  events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(i));
  if (events.size() > HELD_EVENTS_LIMIT) {
    events.resize(HELD_EVENTS_LIMIT);
    if (!std::exchange(frame.warned_budget, true))
      warn_over_budget("events", frame.sender, "ten seconds");
  }
  return kept;
}

std::vector<CombatRecord> admit_records(std::vector<CombatRecord> records, SenderFrame& frame,
                                        const std::optional<DrivenSlots>& driven) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const CombatRecord& record = records[i];
    if (frame.records >= SENDER_RECORDS_PER_FRAME) {
      if (!std::exchange(frame.warned_records, true))
        warn_over_budget("combat records", frame.sender, "a frame");
      break;
    }
    ++frame.records;
    if (driven && !std::visit(RecordActor{*driven}, record)) {
      const std::size_t kind = record.index();
      if (!frame.warned_record_kinds[kind]) {
        frame.warned_record_kinds.set(kind);
        warn_actor(record_kind_name(record), frame.sender);
      }
      continue;
    }
    if (kept != i) records[kept] = records[i];
    ++kept;
  }
  records.resize(kept);
  return records;
}

}  // namespace quillmere::net
