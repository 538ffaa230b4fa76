// What a received message may do given who sent it: a peer acts only for the champions it
// drives, only the host sends the host's messages, what a peer says its champions did stays
// within what their items can make, and one peer's messages cost a bounded amount of work per
// frame and leave a bounded number of things in the arena.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "eng/core/line_limiter.hpp"
#include "modes/mode_state.hpp"
#include "net/champion_tracks.hpp"
#include "net/item_reach.hpp"
#include "net/rule_bounds.hpp"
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
// The events of one sender that wait for later frames: over 10 s of the busiest play of eight
// champions, so a peer catching up after a stall loses nothing; beyond it they are dropped.
inline constexpr std::size_t HELD_EVENTS_LIMIT = 16 * SENDER_EVENTS_PER_FRAME;
// How long a sender's event waits for this peer's view to catch up with the sender's: a
// take-over it has not handled yet, a knock-out whose core it has not seen yet, a snapshot that
// puts its champion within reach. Peers see a drop within a heartbeat timeout of each other.
// Once a wait for a cause has run out, that sender's later events of the cause are judged at
// once: a view that never came round costs one wait, not one per event.
inline constexpr double CATCH_UP_SECONDS = 10.0;
// Why an event waits for this peer's view.
enum class WaitCause : std::uint8_t { Takeover, Core, Reach, Live };
inline constexpr std::size_t WAIT_CAUSES = 4;
// How much later than its use another peer's Hit or splat may reach here beside its item's own
// delay: its messages and the snapshots of its champion and of the victim travel apart.
inline constexpr double MESSAGE_LAG_SECONDS = 1.0;
// Paint a champion may send ahead of what its items make per second, beside one use of each:
// messages bunch up on the way. Honest paint past it is not lost: it waits for the next frames.
inline constexpr double PAINT_AHEAD_SECONDS = 1.0;
// Knock-out splats a sender may still owe: one per knock-out of its champions.
inline constexpr std::uint32_t OWED_KNOCKOUT_SPLATS_LIMIT = 16;
// Damage a champion's items may deal one champion per second, over the fastest any of them
// deals it: hits of a few frames can arrive together.
inline constexpr double DAMAGE_MARGIN = 2.0;
// A Harvest core lies this long; a pick-up reaches this far from the picker's feet.
inline constexpr double CORE_SECONDS = 30.0;
inline constexpr float CORE_PICKUP_REACH = 2.5f;

// The largest paint splat any catalogue item makes, in centimetres as a splat event carries
// it: the bound while this peer knows nobody's items.
std::uint16_t largest_splat_radius_cm();

// A champion slot, who drives it and with what, from this peer's champions or, before they
// exist, the roster of the match.
struct SlotOwner {
  std::uint8_t slot = 0;
  std::uint8_t team = 0;
  Controller controller;
  LoadoutRows rows;
  // Knock-outs of the champion this peer has seen: each drops the core of that count.
  std::uint16_t downs = 0;
};

// The slots and teams `sender` drives.
struct DrivenSlots {
  std::bitset<NAMED_SLOTS> slots;
  std::bitset<2> teams;
  // The slots on a team opposite one the sender drives a champion of.
  std::bitset<NAMED_SLOTS> enemies;

  bool drives(unsigned slot) const { return slot < slots.size() && slots[slot]; }
  bool drives_team(unsigned team) const { return team < 2 && teams[team]; }
};

// None while this peer knows no slot at all (no roster, no champion): there is nothing to
// check a sender against.
std::optional<DrivenSlots> slots_driven_by(std::span<const SlotOwner> owners, const PeerId& sender);

// The owners as they become when the peers whose slots the take-over rule would hand to
// `sender` drop out: a sender may have seen such a drop before this peer has.
std::vector<SlotOwner> owners_after_takeover(std::span<const SlotOwner> owners, const Lobby& lobby,
                                             const PeerId& sender);

// The peer this peer's own view names host: the smallest id of the members and itself.
std::optional<PeerId> view_host(const Lobby& lobby);

// Whether that view names `sender`, another peer, host.
bool names_host(const Lobby& lobby, const PeerId& sender);

// "dropping {} from {}: that peer does not host the room", with the message's name; `now` is
// the poll's clock in seconds.
void warn_not_host(eng::log::LineLimiter& warnings, double now, std::string_view message,
                   const PeerId& sender);

// Whether a host-only message from `sender` may apply here; warns when not.
bool from_view_host(eng::log::LineLimiter& warnings, double now, const Lobby& lobby,
                    const PeerId& sender, std::string_view message);

// Whether `sender` hosts once the host of this view drops out: it may have seen that drop
// before this peer.
bool heir_of_view_host(const Lobby& lobby, const PeerId& sender);

// Whether a start from a peer this view does not name host is a new host's: it names this peer,
// the sender is its smallest id, and every member with a smaller id is left out (the sender saw
// them leave before this peer did).
bool start_of_new_host(const Lobby& lobby, const PeerId& sender,
                       std::span<const PeerId> roster_peers);

// What one sender's messages have cost in this frame.
struct SenderFrame {
  PeerId sender;
  std::size_t events = 0;
  std::size_t records = 0;
};

// The per-sender ledger of one poll.
class FrameLedger {
 public:
  SenderFrame& of(const PeerId& sender);

 private:
  std::vector<SenderFrame> senders_;
};

// What a champion may still send of something the rules make at a rate: it grows with time up
// to a cap, and each thing sent spends from it.
struct Credit {
  double left = 0.0;
  std::optional<double> at;

  // Grows the credit to `now` and spends `cost` when it covers it.
  bool spend(double now, double rate, double cap, double cost);
};

// What this peer keeps of one slot through a match: every item it was seen with (a device
// outlives a change of loadout), where it was seen, when it knocked a champion out, the paint
// it may still send and the damage it may still deal each champion by each source.
struct SlotLedger {
  std::bitset<40> primaries;
  std::bitset<18> secondaries;
  std::bitset<14> specials;
  // What those items paint, worked out once for every splat until another item is seen.
  struct Paint {
    std::vector<Landing> landings;
    std::uint16_t largest_cm = 0;
    double rate = 0.0;
    double burst = 0.0;
  };
  std::optional<Paint> paints;
  ChampionTrack track;
  std::vector<double> knockouts;
  Credit paint;
  std::array<std::array<Credit, 3>, NAMED_SLOTS> damage{};
};

// What this peer keeps of one sender through a match: when each of the barriers, devices and
// thrown objects its champions left in the arena ends, the knock-out splats it owes and the
// cores it picked up.
// The shots it has in flight, and when its last reliable message came; the causes whose wait
// has run out once.
struct SenderLedger {
  PeerId sender;
  std::vector<double> barriers;
  std::vector<double> devices;
  std::vector<double> throws;
  std::vector<double> shots;
  std::uint32_t knockout_splats = 0;
  std::vector<std::uint32_t> cores;
  std::optional<double> last_reliable;
  std::bitset<WAIT_CAUSES> waited_out;
};

// A Harvest core as this peer saw it lie: where, and since when.
struct SeenCore {
  std::uint32_t id = 0;
  glm::vec3 position{0.0f};
  double since = 0.0;
};

struct MatchLedger {
  std::array<SlotLedger, NAMED_SLOTS> slots{};
  std::vector<SenderLedger> senders;
  std::vector<SeenCore> cores;

  SenderLedger& of(const PeerId& sender);
  // The slot's items join those it was seen with.
  void note_items(std::uint8_t slot, const LoadoutRows& rows);
  // Where the slot's champion stood at `now`; `jumped` when it came there by a respawn.
  void note_position(std::uint8_t slot, double now, glm::vec3 position, bool jumped = false);
  // The slot's champion knocked another out.
  void note_knockout(std::uint8_t attacker, double now);
  // The cores lying in this peer's match; each keeps where it was last seen.
  void note_cores(const modes::ModeState& mode, double now);
  const SeenCore* seen_core(std::uint32_t id) const;
  // Nothing seen yet: a match has not begun to fill it.
  bool empty() const;
};

// A sender's events that wait for a later frame, each with the earliest it can have been sent
// (its message's arrival less the silence before it), and since when the first of them waits
// for this peer's view to catch up.
struct HeldEvents {
  PeerId sender;
  std::vector<SimEvent> events;
  std::vector<double> sent_from;
  std::optional<double> waiting_since;

  void hold(std::span<const SimEvent> more, double earliest);
};

// Everything one sender's messages are judged by in this poll.
struct Admission {
  SenderFrame& frame;
  // The slots it drives in this peer's view, and once this peer sees the take-overs the sender
  // may have seen first; none without a roster.
  std::optional<DrivenSlots> driven;
  std::optional<DrivenSlots> after_takeover;
  std::span<const SlotOwner> owners;
  MatchLedger& match;
  const modes::ModeState* mode = nullptr;
  // Seconds on this peer's real clock.
  double now = 0.0;
  eng::log::LineLimiter& warnings;
};

// Keeps the held events of one sender that it may apply this frame, in order. An event out of
// bounds is refused with a warning, at most one a second per sender and kind; one that waits
// (this frame's budget spent, its champion's paint or damage ahead of its items, this view
// behind the sender's) stays held with those after it, at most HELD_EVENTS_LIMIT of them.
// Without a roster only the size and budget checks run.
std::vector<SimEvent> admit_events(HeldEvents& held, Admission& admission);

// The same for combat records, which never wait: a record past the frame's budget goes.
std::vector<CombatRecord> admit_records(std::vector<CombatRecord> records, Admission& admission);

}  // namespace quillmere::net
