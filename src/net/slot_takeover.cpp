// The owner rule and the per-slot step of a take-over.
#include "net/slot_takeover.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "catalogue/catalogue.hpp"
#include "catalogue/loadout_stats.hpp"
#include "eng/core/log.hpp"
#include "profile/loadouts.hpp"

namespace quillmere::net {

// Hands a lost peer's champions on, one slot at a time. The smallest-id rule names the owner, and
// the per-slot step compares it with this peer's id to choose between a local bot and a remote
// champion. The candidate test must run before that step, which overwrites the controller the test
// reads.
std::optional<PeerId> disconnect_new_owner(const Lobby& lobby) {
  if (!lobby.own_id) return std::nullopt;
  PeerId owner = *lobby.own_id;
  // With own id 7 and members 3 and 9 the owner is 3; with no members left, this peer is the
  // owner.
  for (const LobbyMember& member : lobby.members) owner = std::min(owner, member.peer);
  return owner;
}

std::string takeover_banner_text(std::uint8_t slot, std::uint32_t reforges) {
  return fmt::format("{} dropped  -  a bot took over",
                     profile::champion_display_name(slot, reforges));
}

bool takeover_candidate(const sim::Champion& champion, const std::optional<PeerId>& dropped) {
  if (!champion.controller.is_remote()) return false;
  return !dropped || champion.controller.peer == *dropped;
}

bool take_over_slot(sim::Champion& champion, eng::MessageWriter<ui::BannerRequest>& banners,
                    const ChampionNames& names, const PeerId& own_id, const PeerId& new_owner) {
  const bool ours = new_owner == own_id;
  eng::log::logger("quillmere::net")
      ->info("slot {} now owned by {}", champion.slot, ours ? "this peer" : "another peer");
  banners.write(ui::BannerRequest{
      takeover_banner_text(champion.slot, names.reforges[champion.slot % NAMED_SLOTS]),
      TAKEOVER_BANNER_COLOUR, TAKEOVER_BANNER_SECONDS});
  // Zeroed ahead of the branch, so neither outcome inherits the age built up under the lost peer.
  champion.snapshot_age = 0.0f;
  if (!ours) {
    champion.controller = Controller::remote(new_owner);
    return false;
  }
  champion.controller = Controller::bot();
  // As the match start builds any slot but the local player's: plain rows, reduced into their
  // tables, no upgrades, neutral perks.
  const catalogue::LoadoutItems items{
      static_cast<std::uint8_t>(champion.loadout_primary % catalogue::PRIMARIES.size()),
      static_cast<std::uint8_t>(champion.secondary % catalogue::SECONDARIES.size()),
      static_cast<std::uint8_t>(champion.special % catalogue::SPECIALS.size())};
  // The reduced rows are written back so the champion's bytes agree with its stats: byte 5 in a
  // table of 3 rows is stored as 2.
  champion.primary = items.primary;
  champion.loadout_primary = items.primary;
  champion.secondary = items.secondary;
  champion.special = items.special;
  champion.stats = catalogue::plain_loadout_stats(items);
  champion.remote_target = champion.position;
  return true;
}

}  // namespace quillmere::net
