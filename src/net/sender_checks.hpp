// What a received message may do given who sent it: a peer acts only for the champions it
// drives, only the host sends the host's messages, a splat is no larger than an item makes,
// and one peer's messages cost a bounded amount of work per frame.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "shared/combat_record.hpp"
#include "shared/lobby.hpp"
#include "shared/match_setup.hpp"
#include "shared/peer_id.hpp"
#include "shared/sim_event.hpp"

namespace quillmere::net {

// The knock-out splat is painted by the victim's driver in the attacker's name: 2.4 m as the
// emitter writes it in centimetres.
inline constexpr std::uint16_t KNOCKOUT_SPLAT_RADIUS_CM = 240;

// The most one peer's messages may apply in one frame: what eight champions make. The heaviest
// frame of one champion (a charged shot's trail or a lance, its shots' trails in flight and its
// devices) stays under half of the per-champion count, so a frame of the sender that arrives
// together with the next one still passes.
inline constexpr std::size_t FRAME_CHAMPIONS = 8;
inline constexpr std::size_t EVENTS_PER_CHAMPION_FRAME = 128;
inline constexpr std::size_t SENDER_EVENTS_PER_FRAME = FRAME_CHAMPIONS * EVENTS_PER_CHAMPION_FRAME;
inline constexpr std::size_t RECORDS_PER_CHAMPION_FRAME = 32;
inline constexpr std::size_t SENDER_RECORDS_PER_FRAME =
    FRAME_CHAMPIONS * RECORDS_PER_CHAMPION_FRAME;
// Largest-size splats per champion per frame: a Cataclysm's blast and its paint land together.
inline constexpr std::size_t LARGE_SPLATS_PER_CHAMPION_FRAME = 2;
// The events of one sender that wait for later frames: over 10 s of the busiest play of eight
// champions, so a peer catching up after a stall loses nothing; beyond it they are dropped.
inline constexpr std::size_t HELD_EVENTS_LIMIT = 16 * SENDER_EVENTS_PER_FRAME;

// The largest paint splat any catalogue item makes, with every upgrade it is offered and every
// perk folded in, in centimetres as a splat event carries it.
std::uint16_t largest_splat_radius_cm();

// A champion slot and who drives it, from this peer's champions or, before they exist, the
// roster of the match.
struct SlotOwner {
  std::uint8_t slot = 0;
  std::uint8_t team = 0;
  Controller controller;
};

// The slots and teams `sender` drives.
struct DrivenSlots {
  std::bitset<NAMED_SLOTS> slots;
  std::bitset<2> teams;
  // The slots on a team opposite one the sender drives a champion of.
  std::bitset<NAMED_SLOTS> enemies;
};

// None while this peer knows no slot at all (no roster, no champion): there is nothing to
// check a sender against.
std::optional<DrivenSlots> slots_driven_by(std::span<const SlotOwner> owners, const PeerId& sender);

// The peer this peer's own view names host: the smallest id of the members and itself.
std::optional<PeerId> view_host(const Lobby& lobby);

// Whether that view names `sender`, another peer, host.
bool names_host(const Lobby& lobby, const PeerId& sender);

// "dropping {} from {}: that peer does not host the room", with the message's name.
void warn_not_host(std::string_view message, const PeerId& sender);

// Whether a host-only message from `sender` may apply here; warns when not.
bool from_view_host(const Lobby& lobby, const PeerId& sender, std::string_view message);

// Whether a start from a peer this view does not name host is a new host's: it names this peer,
// the sender is its smallest id, and every member with a smaller id is left out (the sender saw
// them leave before this peer did).
bool start_of_new_host(const Lobby& lobby, const PeerId& sender,
                       std::span<const PeerId> roster_peers);

// What one sender's messages have cost in this frame, and which warnings it has had.
struct SenderFrame {
  PeerId sender;
  std::size_t events = 0;
  std::size_t records = 0;
  double paint_area = 0.0;  // sum of squared splat radii, cm^2
  bool warned_budget = false;
  bool warned_records = false;
  bool warned_radius = false;
  std::bitset<16> warned_event_kinds{};
  std::bitset<4> warned_record_kinds{};
};

// The per-sender ledger of one poll.
class FrameLedger {
 public:
  SenderFrame& of(const PeerId& sender);

 private:
  std::vector<SenderFrame> senders_;
};

// Keeps the events of one sender that it may apply this frame, in order, and counts them
// against its frame; each refusal is logged once per frame, sender and kind. The events past the
// frame's budget are left in `events` for a later frame, at most HELD_EVENTS_LIMIT of them.
// Without `driven` (no roster known) only the size and budget checks run.
std::vector<SimEvent> admit_events(std::vector<SimEvent>& events, SenderFrame& frame,
                                   const std::optional<DrivenSlots>& driven);

// The same for combat records.
std::vector<CombatRecord> admit_records(std::vector<CombatRecord> records, SenderFrame& frame,
                                        const std::optional<DrivenSlots>& driven);

}  // namespace quillmere::net
