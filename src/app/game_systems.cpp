// Registration table. Groups carry no order among their systems unless a row
// says so; the in-match group runs in the order listed, so a seeded match
// replays.
#include "app/game_systems.hpp"

#include "app/default_font.hpp"
#include "app/routing.hpp"
#include "app/screenshots.hpp"
#include "app_state/app_state.hpp"
#include "eng/app/state.hpp"
#include "events/event_bus.hpp"
#include "abilities/barrier.hpp"
#include "deathcam/held_spot.hpp"
#include "input/input_device.hpp"
#include "input/player_input.hpp"
#include "match_end/match_end.hpp"
#include "profile/profile_storage_systems.hpp"
#include "scoring/zone_status.hpp"
#include "sim/hit_marker.hpp"
#include "sim/match_clock.hpp"
#include "sim/match_start.hpp"
#include "sim/movement.hpp"
#include "sim_events/sim_events_apply.hpp"
#include "specials/device_behaviour.hpp"
#include "specials/specials.hpp"
#include "spawns/respawn.hpp"
#include "spawns/spawn_memory.hpp"
#include "weapons/beam.hpp"
#include "weapons/firing.hpp"
#include "weapons/projectile_flight.hpp"

namespace quillmere {

void register_game_systems(eng::App& app) {
  using eng::system;
  const eng::Condition in_match = eng::in_state(AppState::Match);

  app.add_systems(eng::Startup, {
      system<install_default_font>(),
      system<apply_launch_options>(),
  });

  app.add_systems(eng::OnEnter(AppState::Match), {
      system<spawns::reset_spawn_memory>(),
      system<sim::start_match>(),
  });

  app.add_systems(eng::Update, {
      system<input::update_cursor_grab>(),
      system<take_scheduled_screenshots>(),
  });

  app.add_systems(eng::Update, {
      system<input::detect_input_device>(),
      system<input::report_controller_disconnect>(),
  });

  app.add_systems(eng::Update, {
      system<profile::save_profile_on_change>(),
  });

  // No room socket exists yet, so nothing sends the outgoing lists.
  app.add_systems(eng::Update, {
      system<net::discard_unsent_events>(),
  });

  app.add_systems(eng::Update, {
      system<sim::tick_match_clock>(),
      system<input::read_player_input>(),
      system<abilities::activate_specials>(),
      system<sim::move_champion>(),
      system<spawns::respawn_champion>(),
      system<abilities::update_abilities>(),
      system<weapons::fire_weapons>(),
      system<weapons::move_projectiles>(),
      system<abilities::run_devices>(),
      system<abilities::update_barriers>(),
      system<sim::paint_under_feet>(),
      system<weapons::fade_beams>(),
      system<weapons::tick_hit_marker>(),
      system<sim_events::apply_sim_events>(),
      system<deathcam::track_held_spot>(),
      system<scoring::update_zone_status>(),
      system<match_end::finish_match>(),
  }).run_if(in_match);
}

}  // namespace quillmere
