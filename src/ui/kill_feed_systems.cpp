// The kill feed's reader and reset.
#include "ui/kill_feed_systems.hpp"

#include <utility>

#include "profile/loadouts.hpp"
#include "ui/banner.hpp"
#include "ui/kill_feed_rows.hpp"

namespace quillmere::ui {

void read_match_notices(eng::MessageReader<events::KnockoutApplied> knockouts,
                        eng::MessageReader<BannerRequest> banners, eng::Res<ChampionNames> names,
                        eng::ResMut<KillFeed> feed) {
  // Mutable access only when something arrived, so the feed is not marked changed idly.
  if (knockouts.is_empty() && banners.is_empty()) return;
  const auto name = [&](std::uint8_t slot) {
    return profile::champion_display_name(slot, names->reforges[slot & 15]);
  };
  knockouts.read([&](const events::KnockoutApplied& ko) {
    if (ko.both_found) push_kill_feed(*feed, name(ko.attacker), name(ko.victim), ko.place);
  });
  banners.read([&](const BannerRequest& banner) {
    set_banner(*feed, banner.text, banner.colour, banner.seconds);
  });
}

void reset_kill_feed(eng::ResMut<KillFeed> feed) { clear_kill_feed(*feed); }

}  // namespace quillmere::ui
