// What the event consumer applied that owners above the match show or react to, written as
// engine messages in the order applied; each owner's reader updates its own state from them in
// the same frame.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <variant>
#include <vector>

#include "eng/app/param_bundle.hpp"
#include "eng/app/system_param.hpp"
#include "shared/banner_request.hpp"
#include "shared/ping_kind.hpp"
#include "shared/slot_kind.hpp"
#include "sim/champion.hpp"

namespace quillmere::events {

// Every applied hit, whichever team it concerns.
struct HitApplied {
  std::uint8_t victim = 0;
  std::uint8_t attacker = 0;
};

// Every applied knock-out.
struct KnockoutApplied {
  std::uint8_t victim = 0;
  std::uint8_t attacker = 0;
  // Both champions were found on this machine, so the kill feed shows a row.
  bool both_found = false;
  // Row of the arena's places where the victim went down.
  std::uint64_t place = 0;
};

// Every applied ping.
struct PingApplied {
  callouts::PingKind kind = callouts::PingKind::Enemy;
  std::uint8_t sender = 0;
  // The team the ping addresses.
  std::uint8_t team = 0;
  // Metres.
  glm::vec3 position{0.0f};
  // This machine's player is in that team, so the ping is shown here.
  bool shown = false;
};

// Excitement for the crowd: big splats and knock-outs.
struct CrowdExcitement {
  float amount = 0.0f;
};

// Damage the local champion took.
struct DamageTaken {
  std::uint8_t attacker = 0;
  catalogue::SlotKind source = catalogue::SlotKind::Primary;
  float amount = 0.0f;
  // Match clock's elapsed seconds.
  float time = 0.0f;
};

// Raw damage the local champion dealt to a slot.
struct DamageDealt {
  std::uint8_t victim = 0;
  float amount = 0.0f;
};

// The local champion was knocked out: the two champions as they stood when it was applied.
struct LocalKnockedOut {
  sim::Champion victim;
  sim::Champion killer;
  catalogue::SlotKind source = catalogue::SlotKind::Primary;
  float time = 0.0f;
  // Every champion's loadout packed by pack_recap_loadout, in query order.
  std::vector<std::uint32_t> loadouts;
};

// One champion's loadout in one word: slot + 256 primary + 65536 secondary + 16777216 special.
constexpr std::uint32_t pack_recap_loadout(std::uint8_t slot, std::uint8_t primary,
                                           std::uint8_t secondary, std::uint8_t special) {
  return std::uint32_t{slot} | std::uint32_t{primary} << 8 | std::uint32_t{secondary} << 16 |
         std::uint32_t{special} << 24;
}

// The death recap's material; one stream, because its order matters (a recap clears the log).
// The rare knock-out is held by pointer, so the frequent damage entries stay small.
using RecapEntry = std::variant<DamageTaken, DamageDealt, std::shared_ptr<const LocalKnockedOut>>;

// The consumer's writers, fetched as one system parameter.
struct AppliedWriters : eng::ParamBundle {
  eng::MessageWriter<HitApplied> hits;
  eng::MessageWriter<KnockoutApplied> knockouts;
  eng::MessageWriter<PingApplied> pings;
  eng::MessageWriter<CrowdExcitement> crowd;
  eng::MessageWriter<RecapEntry> recap;
  eng::MessageWriter<ui::BannerRequest> banners;
};

}  // namespace quillmere::events
