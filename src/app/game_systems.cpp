// Registration table. Groups carry no order among their systems unless a row
// says so; the in-match group runs in the order listed, so a seeded match
// replays.
#include "app/game_systems.hpp"

#include "app/default_font.hpp"
#include "app/routing.hpp"
#include "app/screenshots.hpp"
#include "shared/app_state.hpp"
#include "eng/app/state.hpp"
#include "shared/event_bus.hpp"
#include "devices/barrier.hpp"
#include "deathcam/held_spot.hpp"
#include "input/input_device.hpp"
#include "input/player_input.hpp"
#include "modes/match_end.hpp"
#include "profile/profile_storage_systems.hpp"
#include "modes/zone_status.hpp"
#include "weapons/hit_marker.hpp"
#include "sim/match_clock.hpp"
#include "sim/match_start.hpp"
#include "sim/movement.hpp"
#include "events/sim_events_apply.hpp"
#include "events/unsent_events.hpp"
#include "abilities/device_behaviour.hpp"
#include "abilities/specials.hpp"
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
      system<abilities::reset_intel>(),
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
      system<events::discard_unsent_events>(),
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
      system<devices::update_barriers>(),
      system<sim::paint_under_feet>(),
      system<weapons::fade_beams>(),
      system<weapons::tick_hit_marker>(),
      system<events::apply_sim_events>(),
      system<deathcam::track_held_spot>(),
      system<modes::update_zone_status>(),
      system<modes::finish_match>(),
  }).run_if(in_match);
}

}  // namespace quillmere
