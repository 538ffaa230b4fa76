// The crowd mood's reader: the excitement the match applied raises it.
#pragma once

#include "eng/app/system_param.hpp"
#include "events/applied_events.hpp"
#include "stadium/crowd_mood.hpp"

namespace quillmere::stadium {

void read_crowd_excitement(eng::MessageReader<events::CrowdExcitement> excitement,
                           eng::ResMut<CrowdMood> mood);

}  // namespace quillmere::stadium
