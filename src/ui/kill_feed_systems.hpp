// The kill feed's systems: it hears the match's knock-outs and banners, and starts each match
// empty.
#pragma once

#include "eng/app/system_param.hpp"
#include "events/applied_events.hpp"
#include "shared/banner_request.hpp"
#include "shared/match_setup.hpp"
#include "ui/kill_feed.hpp"

namespace quillmere::ui {

// A row per knock-out whose two champions this machine knows; the newest banner replaces the
// one on show.
void read_match_notices(eng::MessageReader<events::KnockoutApplied> knockouts,
                        eng::MessageReader<BannerRequest> banners, eng::Res<ChampionNames> names,
                        eng::ResMut<KillFeed> feed);

// On entering a match: no rows, no banner.
void reset_kill_feed(eng::ResMut<KillFeed> feed);

}  // namespace quillmere::ui
