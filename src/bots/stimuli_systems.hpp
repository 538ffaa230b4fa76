// The bots' inboxes filled from what the match applied: every hit, knock-out and ping.
#pragma once

#include "bots/stimuli.hpp"
#include "eng/app/system_param.hpp"
#include "events/applied_events.hpp"

namespace quillmere::bots {

void read_stimuli(eng::MessageReader<events::HitApplied> hits,
                  eng::MessageReader<events::KnockoutApplied> knockouts,
                  eng::MessageReader<events::PingApplied> pings, eng::ResMut<Stimuli> stimuli);

}  // namespace quillmere::bots
