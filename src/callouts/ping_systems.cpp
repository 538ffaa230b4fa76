// The pings' reader and reset.
#include "callouts/ping_systems.hpp"

#include "callouts/ping_callouts.hpp"
#include "profile/loadouts.hpp"

namespace quillmere::callouts {

void read_applied_pings(eng::MessageReader<events::PingApplied> applied,
                        eng::Res<ChampionNames> names, eng::ResMut<Pings> pings) {
  applied.read([&](const events::PingApplied& ping) {
    if (!ping.shown) return;
    place_ping(*pings, ping.sender,
               profile::champion_display_name(ping.sender, names->reforges[ping.sender & 15]),
               ping.kind, ping.position);
  });
}

void reset_pings(eng::ResMut<Pings> pings) { *pings = Pings{}; }

}  // namespace quillmere::callouts
