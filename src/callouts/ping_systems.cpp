// The ping button, the pings' reader and reset.
#include "callouts/ping_systems.hpp"

#include <vector>

#include "callouts/ping_callouts.hpp"
#include "callouts/ping_input.hpp"
#include "profile/loadouts.hpp"

namespace quillmere::callouts {

// Ages the ping timers, turns the local player's presses into ping events on the bus, and puts
// applied pings on show. The input half changes only timers in Pings and pushes an event; the
// record itself is placed by read_applied_pings when a PingApplied message arrives. Both halves
// and the reset share the one Pings resource.
void handle_ping_input(eng::Res<eng::Time> time, eng::Res<sim::MatchClock> clock,
                       eng::Query<const sim::Champion&, const sim::Intent&> champions,
                       eng::Res<deathcam::DeathRecap> recap, eng::Res<arena::Arena> arena,
                       eng::Res<paint::PaintGrid> grid, eng::Res<modes::ModeState> mode,
                       eng::ResMut<Pings> pings, eng::ResMut<net::EventBus> bus,
                       eng::Local<std::vector<const sim::Champion*>> kept_champions) {
  const float dt = time->delta_secs();
  // Runs before the early returns, so pings still expire without a local champion or outside play.
  age_pings(*pings, dt);
  // Kept between frames so a steady frame allocates nothing; refilled before any use.
  std::vector<const sim::Champion*>& all = *kept_champions;
  all.clear();
  const sim::Champion* local = nullptr;
  const sim::Intent* intent = nullptr;
  for (auto [entity, champion, wish] : champions) {
    all.push_back(&champion);
    if (local == nullptr && champion.controller.is_local()) {
      local = &champion;
      intent = &wish;
    }
  }
  if (local == nullptr) return;
  if (clock->phase != sim::MatchPhase::Playing) {
    // Closes an open window; otherwise a press made just before play stopped could fire once play
    // resumes.
    pings->double_press = 0.0f;
    return;
  }
  const PingPress press = step_ping_press(pings->double_press, intent->ping, dt);
  // A single press comes out only when its window ends, so the aim below is read then, not at the
  // press.
  if (press == PingPress::None) return;
  // A double press keeps this order, even when knocked out.
  PingOrder order{PingKind::Backup, local->position};
  if (press == PingPress::Single && local->knocked_out) {
    const sim::Champion* killer =
        recap->has_killer ? find_live_champion_in_slot(all, recap->killer_slot) : nullptr;
    order = knocked_out_ping(*local, killer);
  } else if (press == PingPress::Single) {
    order = aimed_ping(aim_ping(*local, *intent, all, *arena, *grid, *mode));
  }
  // Asked last because an admitted ping uses up one of the recent places.
  if (!admit_ping(*pings)) return;
  net::push_sim_event(*bus, net::Ping{local->slot, local->team, order.kind, order.position});
}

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
