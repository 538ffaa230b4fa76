// The pings' systems: the local player's ping button, the team's pings the match applied placed
// on show, and each match starting with none.
#pragma once

#include <vector>

#include "arena/arena.hpp"
#include "callouts/pings.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "events/applied_events.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "shared/death_recap.hpp"
#include "shared/event_bus.hpp"
#include "shared/match_setup.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"

namespace quillmere::callouts {

// Ages the pings' timers every frame; while playing, turns the local player's presses into ping
// events. A ping is stored only when the consumer applies its event, as a peer's would be.
void handle_ping_input(eng::Res<eng::Time> time, eng::Res<sim::MatchClock> clock,
                       eng::Query<const sim::Champion&, const sim::Intent&> champions,
                       eng::Res<deathcam::DeathRecap> recap, eng::Res<arena::Arena> arena,
                       eng::Res<paint::PaintGrid> grid, eng::Res<modes::ModeState> mode,
                       eng::ResMut<Pings> pings, eng::ResMut<net::EventBus> bus,
                       eng::Local<std::vector<const sim::Champion*>> kept_champions);

// Places every ping shown to this machine's team, named after its sender.
void read_applied_pings(eng::MessageReader<events::PingApplied> applied,
                        eng::Res<ChampionNames> names, eng::ResMut<Pings> pings);

// On entering a match: every list empty, every timer 0.
void reset_pings(eng::ResMut<Pings> pings);

}  // namespace quillmere::callouts
