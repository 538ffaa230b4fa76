// What one received event or record may say its sender's champion did: no more, no farther,
// no faster and no more at once than the champion's items make.
#include "net/event_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <iterator>
#include <optional>
#include <vector>

#include "arena/arena_layout.hpp"
#include "catalogue/catalogue.hpp"
#include "net/item_reach.hpp"
#include "spawns/spawn_points.hpp"
#include "weapons/projectile.hpp"

namespace quillmere::net {
namespace {

using catalogue::SlotKind;

// Room for the rounding of a float product that the sender and this peer take apart.
constexpr float SLACK = 1.001f;
constexpr std::size_t SPAWN_POINTS = 2 * arena::RESPAWN_POINTS.size();
// A spawn splat lies on its point, give or take the centimetres its position is rounded to.
constexpr float SPAWN_SPLAT_SLACK = 0.1f;

const SlotOwner* owner_of(std::span<const SlotOwner> owners, unsigned slot) {
  for (const SlotOwner& owner : owners) {
    if (owner.slot == slot) return &owner;
  }
  return nullptr;
}

// The spawn points in the arena's one list: each authored point, then its mirror.
glm::vec3 spawn_point(std::size_t index) {
  const glm::vec3 p = arena::RESPAWN_POINTS[(index / 2) % arena::RESPAWN_POINTS.size()];
  return index % 2 == 0 ? p : glm::vec3{-p.x, p.y, -p.z};
}

bool at_a_spawn_point(glm::vec3 p) {
  for (std::size_t i = 0; i < SPAWN_POINTS; ++i) {
    if (glm::distance(spawn_point(i), p) <= SPAWN_SPLAT_SLACK) return true;
  }
  return false;
}

// Every row of the kind the slot was seen with.
template <class F>
void for_each_item(const SlotLedger& slot, SlotKind kind, F f) {
  const auto each = [&](const auto& seen) {
    for (std::size_t row = 0; row < seen.size(); ++row) {
      if (seen[row]) f(row);
    }
  };
  switch (kind) {
    case SlotKind::Primary:
      return each(slot.primaries);
    case SlotKind::Secondary:
      return each(slot.secondaries);
    case SlotKind::Special:
      return each(slot.specials);
  }
}

constexpr std::array<SlotKind, 3> KINDS{SlotKind::Primary, SlotKind::Secondary, SlotKind::Special};

// The largest of a per-item number over the rows of the kind the slot was seen with.
template <class Bound>
double largest_of(const SlotLedger& slot, SlotKind kind, Bound bound) {
  double largest = 0.0;
  for_each_item(slot, kind,
                [&](std::size_t row) { largest = std::max(largest, bound(kind, row)); });
  return largest;
}

std::vector<Landing> hit_landings(const SlotLedger& slot, SlotKind source) {
  std::vector<Landing> out;
  for_each_item(slot, source, [&](std::size_t row) {
    const std::span<const Landing> hits = item_hits(source, row);
    out.insert(out.end(), hits.begin(), hits.end());
  });
  if (source == SlotKind::Secondary) {
    out.insert(out.end(), common_hits().begin(), common_hits().end());
  }
  return out;
}

std::vector<Landing> splat_landings(const SlotLedger& slot) {
  std::vector<Landing> out(common_splats().begin(), common_splats().end());
  for (const SlotKind kind : KINDS) {
    for_each_item(slot, kind, [&](std::size_t row) {
      const std::span<const Landing> splats = item_splats(kind, row);
      out.insert(out.end(), splats.begin(), splats.end());
    });
  }
  return out;
}

float most_of(std::span<const Landing> landings) {
  float most = 0.0f;
  for (const Landing& l : landings) most = std::max(most, l.most);
  return most;
}

// Whether the sender drives the slot in this view, or will once this view sees the take-over
// that hands it the slot.
bool drives_or_inherits(const Admission& a, std::size_t slot) {
  return (a.driven && a.driven->drives(slot)) ||
         (a.after_takeover && a.after_takeover->drives(slot));
}

// One more thing that ends at `ends` beside those still standing fits within so many per
// champion the sender drives, and one more for each knock-out one of them made within `life`:
// a knock-out can reset its champion's secondary.
bool keep_live(const Admission& a, std::vector<double>& live, double ends, std::size_t per_champion,
               double life) {
  std::erase_if(live, [&](double end) { return end <= a.now; });
  std::size_t cap = 0;
  for (std::size_t slot = 0; slot < NAMED_SLOTS; ++slot) {
    if (!drives_or_inherits(a, slot)) continue;
    const std::vector<double>& kos = a.match.slots[slot].knockouts;
    cap +=
        per_champion + static_cast<std::size_t>(std::count_if(
                           kos.begin(), kos.end(), [&](double at) { return at >= a.now - life; }));
  }
  if (live.size() >= cap) return false;
  live.push_back(ends);
  return true;
}

// The bounds of each event kind, for an event whose actor the sender drives.
struct EventBounds {
  Admission& a;
  SenderLedger& sender;
  double sent_from;

  const SlotOwner* owner(unsigned slot) const { return owner_of(a.owners, slot); }
  SlotLedger* ledger(unsigned slot) const {
    return slot < a.match.slots.size() ? &a.match.slots[slot] : nullptr;
  }

  Verdict refuse(std::string_view kind, std::string_view cause, std::string_view why) const {
    warn_drop(a, kind, cause, "{}", why);
    return Verdict::refuse();
  }

  // Where the slot's champion may have been from `window` seconds before the event's earliest
  // sending, less the lag of the messages that tell of it, until now.
  std::vector<Whereabout> places(unsigned slot, double window) const {
    std::vector<Whereabout> out;
    if (const SlotLedger* l = ledger(slot)) {
      l->track.whereabouts(sent_from - MESSAGE_LAG_SECONDS - window, a.now,
                           fastest_champion_speed(), out);
    }
    return out;
  }

  // Whether one of the landings reaches `target` (a point, or where another champion stood)
  // from where the slot's champion stood. What this peer has not seen stand anywhere is in reach.
  template <class Target>
  bool reaches(unsigned slot, std::span<const Landing> landings, const Target& target) const {
    std::vector<Whereabout> from;
    std::optional<float> window;
    for (const Landing& landing : landings) {
      if (landing.carry >= arena_span()) return true;
      // An item's landings mostly share one window: the places are worked out once for it.
      if (window != landing.window) {
        from = places(slot, landing.window);
        window = landing.window;
      }
      if (from.empty() || within_reach(from, target, landing.carry + BODY_SLACK)) return true;
    }
    return false;
  }

  Verdict operator()(const Spawned& e) const {
    const SlotOwner* o = owner(e.slot);
    if (!o || o->team != e.team) return refuse("SpawnNote", "team", "not its champion's team");
    if (e.spawn_index >= SPAWN_POINTS) return refuse("SpawnNote", "point", "no such spawn point");
    // Its champion stands there from now on, however far it was before.
    a.match.note_position(e.slot, a.now, spawn_point(e.spawn_index), true);
    return Verdict::admit();
  }

  Verdict knockout_splat(const paint::PaintSplat& e, glm::vec3 at) const {
    // The knock-out splat of one of its champions, painted in the attacker's name where the
    // champion went down.
    if (sender.knockout_splats == 0)
      return refuse("PaintSplat", "knockout", "no knock-out of its champions to paint for");
    const std::array<Landing, 1> fall{{{static_cast<float>(e.radius), 0.0f, 0.0f}}};
    bool near = false;
    for (unsigned slot = 0; slot < NAMED_SLOTS && !near; ++slot) {
      near = a.driven->drives(slot) && reaches(slot, fall, at);
    }
    if (!near) return Verdict::wait_for(WaitCause::Reach);
    --sender.knockout_splats;
    return Verdict::admit();
  }

  Verdict operator()(const paint::PaintSplat& e) const {
    const unsigned painter = e.stamp & 15u;
    const SlotOwner* o = owner(painter);
    const glm::vec3 at = glm::vec3{e.x, e.y, e.z} / 100.0f;
    if (!a.driven->drives(painter) || !o) return knockout_splat(e, at);
    if (!ledger(painter)) return refuse("PaintSplat", "slot", "no such champion");
    SlotLedger& slot = *ledger(painter);
    const SlotLedger::Paint& paints = slot_paints(slot);
    if (e.radius > paints.largest_cm) {
      warn_drop(a, "PaintSplat", "radius",
                "radius {} cm is above the {} cm its champion's items make", e.radius,
                paints.largest_cm);
      return Verdict::refuse();
    }
    if (e.team != o->team) return refuse("PaintSplat", "team", "not its champion's team");
    if (!spawn_splat(e, at)) {
      const float most = most_of(paints.landings);
      std::vector<Landing> landings;
      std::copy_if(paints.landings.begin(), paints.landings.end(), std::back_inserter(landings),
                   [&](const Landing& l) { return l.most >= e.radius; });
      if (landings.empty()) {
        warn_drop(a, "PaintSplat", "radius",
                  "radius {} cm is above the {:.0f} cm its champion's items make", e.radius, most);
        return Verdict::refuse();
      }
      if (!reaches(painter, landings, at)) {
        // Its champion went down at another's hands and paints the knock-out where it fell.
        if (e.radius == KNOCKOUT_SPLAT_RADIUS_CM && sender.knockout_splats > 0)
          return knockout_splat(e, at);
        return Verdict::wait_for(WaitCause::Reach);
      }
    }
    const double cost = static_cast<double>(e.radius) * e.radius;
    if (!slot.paint.spend(a.now, paints.rate, paints.rate * PAINT_AHEAD_SECONDS + paints.burst,
                          cost))
      return Verdict::wait_for_credit();
    return Verdict::admit();
  }

  static bool spawn_splat(const paint::PaintSplat& e, glm::vec3 at) {
    return e.radius == largest_spawn_splat_cm() && at_a_spawn_point(at);
  }

  static std::uint16_t largest_spawn_splat_cm() {
    return static_cast<std::uint16_t>(spawns::SPAWN_SPLAT_RADIUS * 100.0f);
  }

  // What the slot's items paint: its landings, its largest splat, and paint per second and at
  // once, each kind at its largest over the items the slot was seen with.
  static const SlotLedger::Paint& slot_paints(SlotLedger& slot) {
    if (slot.paints) return *slot.paints;
    SlotLedger::Paint& p = slot.paints.emplace();
    p.landings = splat_landings(slot);
    p.rate = common_paint_rate();
    p.burst = common_paint_burst();
    for (const SlotKind kind : KINDS) {
      for_each_item(slot, kind, [&](std::size_t row) {
        p.largest_cm = std::max(p.largest_cm, largest_splat_cm(kind, row));
      });
      p.rate += largest_of(slot, kind, item_paint_rate);
      p.burst += largest_of(slot, kind, item_paint_burst);
    }
    return p;
  }

  Verdict operator()(const Hit& e) const {
    const SlotOwner* attacker = owner(e.attacker);
    const SlotOwner* victim = owner(e.victim);
    if (!attacker || !victim || !ledger(e.attacker) || !ledger(e.victim))
      return refuse("Hit", "victim", "no such champion");
    if (victim->team == attacker->team)
      return refuse("Hit", "team", "it hits its own team, and no champion hurts a team-mate");
    if (e.damage < 0.0f) return refuse("Hit", "negative", "damage below 0");
    SlotLedger& slot = *ledger(e.attacker);
    std::vector<Landing> landings = hit_landings(slot, e.source);
    const float largest = most_of(landings) * SLACK;
    if (!(e.damage <= largest)) {
      warn_drop(a, "Hit", "damage", "damage {:.0f} is above the {:.0f} its champion's items deal",
                e.damage, largest);
      return Verdict::refuse();
    }
    std::erase_if(landings, [&](const Landing& l) { return l.most * SLACK < e.damage; });
    const std::vector<Whereabout> victim_places = places(e.victim, 0.0);
    if (!victim_places.empty() && !reaches(e.attacker, landings, victim_places))
      return Verdict::wait_for(WaitCause::Reach);
    return spend_damage(slot, e);
  }

  // Damage on one champion by one source comes no faster than the slot's items of that source
  // deal it, one use of them ahead.
  Verdict spend_damage(SlotLedger& slot, const Hit& e) const {
    const double rate = DAMAGE_MARGIN * largest_of(slot, e.source, item_damage_rate);
    double burst = largest_of(slot, e.source, item_damage_burst);
    if (e.source == SlotKind::Secondary) burst += common_damage_burst();
    Credit& credit = slot.damage[e.victim % NAMED_SLOTS][static_cast<std::size_t>(e.source) % 3];
    if (!credit.spend(a.now, rate, burst, e.damage)) return Verdict::wait_for_credit();
    return Verdict::admit();
  }

  Verdict operator()(const Knockout& e) const {
    sender.knockout_splats = std::min(sender.knockout_splats + 1, OWED_KNOCKOUT_SPLATS_LIMIT);
    a.match.note_knockout(e.attacker, a.now);
    return Verdict::admit();
  }

  Verdict operator()(const Status& e) const {
    const float largest = largest_status_seconds(e.status) * SLACK;
    if (!(e.duration >= 0.0f && e.duration <= largest)) {
      warn_drop(a, "Status", "duration", "{:.1f} s is longer than any item makes it", e.duration);
      return Verdict::refuse();
    }
    return Verdict::admit();
  }

  Verdict operator()(const TeamEffect& e) const {
    const float seconds = largest_team_effect_seconds(e.effect) * SLACK;
    if (!(e.duration >= 0.0f && e.duration <= seconds)) {
      warn_drop(a, "TeamEffect", "duration", "{:.1f} s is longer than any special makes it",
                e.duration);
      return Verdict::refuse();
    }
    const float armour = e.effect == TeamEffectKind::Armor ? largest_armour() * SLACK : 0.0f;
    if (!(e.power >= 0.0f && e.power <= armour)) {
      warn_drop(a, "TeamEffect", "power", "power {:.0f} is above what any special gives", e.power);
      return Verdict::refuse();
    }
    return Verdict::admit();
  }

  Verdict operator()(const Cataclysm&) const { return Verdict::admit(); }

  Verdict operator()(const Ability& e) const {
    if (!(e.life >= 0.0f && e.life <= largest_barrier_life() * SLACK) ||
        !(e.length >= 0.0f && e.length <= largest_barrier_length() * SLACK)) {
      return refuse("Ability", "size", "a wall longer or longer-lived than any item raises");
    }
    // A knock-out may yet come that lets its champion raise this one: it waits for it.
    if (!keep_live(a, sender.barriers, a.now + e.life, live_barriers_per_champion(),
                   largest_barrier_life()))
      return Verdict::wait_for(WaitCause::Live);
    return Verdict::admit();
  }

  Verdict operator()(const Core& e) const {
    if (!a.mode || a.mode->mode != modes::GameMode::Harvest)
      return refuse("Core", "mode", "no cores in this match");
    if (std::find(sender.cores.begin(), sender.cores.end(), e.core_id) != sender.cores.end())
      return refuse("Core", "again", "that peer picked up this core already");
    const auto lying = std::find_if(a.mode->cores.begin(), a.mode->cores.end(),
                                    [&](const modes::Core& c) { return c.id == e.core_id; });
    const SeenCore* seen = a.match.seen_core(e.core_id);
    const SlotOwner* dropper = owner(e.core_id >> 16);
    const std::uint32_t count = e.core_id & 0xFFFFu;
    // The core's knock-out this peer has seen drops it, even where it has aged out since;
    // another peer's champion may have taken it first, and the consumer keeps the first.
    const bool known = lying != a.mode->cores.end() || seen ||
                       a.mode->collected_ids.contains(e.core_id) ||
                       (dropper && count >= 1 && dropper->downs >= count);
    if (!known) return Verdict::wait_for(WaitCause::Core);
    if (seen && a.now - seen->since > CORE_SECONDS + CATCH_UP_SECONDS)
      return refuse("Core", "gone", "that core had long gone");
    const std::optional<glm::vec3> where = lying != a.mode->cores.end()
                                               ? std::optional<glm::vec3>(lying->position)
                                           : seen ? std::optional<glm::vec3>(seen->position)
                                                  : std::nullopt;
    const std::array<Landing, 1> pickup{{{0.0f, CORE_PICKUP_REACH, 0.0f}}};
    if (where && !reaches(e.picker, pickup, *where)) return Verdict::wait_for(WaitCause::Reach);
    sender.cores.push_back(e.core_id);
    return Verdict::admit();
  }

  Verdict operator()(const Ping&) const { return Verdict::admit(); }

  Verdict operator()(const LoadoutChange& e) const {
    a.match.note_items(e.slot, LoadoutRows{e.primary, e.secondary, e.special});
    return Verdict::admit();
  }
};

// How fast, how long and how large a record may be, and how many of its sender's things stand
// in the arena at once.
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

  // Shots the sender's champions keep in flight at once, by the items each was seen with.
  std::size_t shots_cap() const {
    std::size_t cap = 0;
    for (std::size_t slot = 0; slot < NAMED_SLOTS; ++slot) {
      if (!drives_or_inherits(a, slot)) continue;
      for (const SlotKind kind : KINDS) {
        cap += static_cast<std::size_t>(
            largest_of(a.match.slots[slot], kind, [](SlotKind k, std::size_t r) {
              return static_cast<double>(item_shots_in_flight(k, r));
            }));
      }
    }
    return cap;
  }

  bool operator()(const ShotRecord& r) const {
    if (!within(glm::length(r.velocity), largest_shot_speed()))
      return refuse("Shot", "speed", "faster than any shot flies");
    std::erase_if(sender.shots, [&](double end) { return end <= a.now; });
    if (sender.shots.size() >= shots_cap())
      return refuse("Shot", "live", "more shots than its champions can have in flight");
    sender.shots.push_back(a.now + weapons::PROJECTILE_MAX_AGE);
    return true;
  }
  bool operator()(const ThrowRecord& r) const {
    if (!within(glm::length(r.velocity), largest_throw_speed()) ||
        !within(r.fuse, largest_fuse())) {
      return refuse("Throw", "size", "faster or with a longer fuse than any throw");
    }
    const double lasts = THROW_FLIGHT_SECONDS + r.fuse;
    if (!keep_live(a, sender.throws, a.now + lasts, live_throws_per_champion(),
                   THROW_FLIGHT_SECONDS + largest_fuse())) {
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
    if (!keep_live(a, sender.devices, a.now + r.life, live_devices_per_champion(),
                   largest_device_life(kind)))
      return refuse("Device", "live", "more devices than its champions can have placed");
    return true;
  }
};

}  // namespace

std::string_view wait_cause_text(WaitCause cause) {
  switch (cause) {
    case WaitCause::Takeover:
      return "this peer's view of the match never named that peer for it";
    case WaitCause::Core:
      return "this peer never saw the knock-out that drops that core";
    case WaitCause::Reach:
      return "it lands beyond what its champion's items reach from where this peer saw it";
    case WaitCause::Live:
      return "more walls than its champions can have standing";
  }
  return "";
}

std::string_view wait_cause_name(WaitCause cause) {
  switch (cause) {
    case WaitCause::Takeover:
      return "catch-up";
    case WaitCause::Core:
      return "core";
    case WaitCause::Reach:
      return "reach";
    case WaitCause::Live:
      return "live";
  }
  return "";
}

Verdict judge_event_bounds(Admission& a, const SimEvent& event, double sent_from) {
  return std::visit(EventBounds{a, a.match.of(a.frame.sender), sent_from}, event);
}

bool record_within_bounds(Admission& a, const CombatRecord& record) {
  return std::visit(RecordBounds{a, a.match.of(a.frame.sender)}, record);
}

}  // namespace quillmere::net
