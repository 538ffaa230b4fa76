// The effect systems.
#include "vfx/effect_systems.hpp"

#include "eng/app/state.hpp"
#include "eng/render/light.hpp"
#include "eng/render/material.hpp"
#include "eng/render/shadow.hpp"
#include "render/team_colours.hpp"
#include "shared/app_state.hpp"

namespace quillmere::vfx {
namespace {

// Turns queued effect requests into short-lived entities and removes them when they run out. The
// emitters add bursts and sprays to VfxQueue at set intervals; spawn_queued_effects has
// take_queued_effects turn what waits there into flashes and droplets and spawns an entity for
// each; update_flashes and update_droplets then age them. Both kinds are scoped to the Match
// state, so leaving it also removes those still alive.
eng::Transform placed(glm::vec3 position, float scale) {
  eng::Transform transform = eng::Transform::from_translation(position);
  transform.scale = glm::vec3{scale};
  return transform;
}

void spawn_flash(eng::Commands& commands, const render::SceneAssets& assets,
                 const FlashSpawn& flash) {
  // The team indexes the material table directly, so it must be a valid row.
  const eng::Entity entity = commands.spawn(
      Flash{}, eng::Mesh3d{assets.effect_mesh}, eng::MeshMaterial3d{assets.team_flash[flash.team]},
      placed(flash.position, flash.scale), eng::NotShadowCaster{},
      eng::StateScoped<AppState>{AppState::Match});
  // The light sits on the flash's own entity, so it goes out when the flash is despawned.
  if (flash.lit) {
    const glm::vec3 colour{render::team_linear(flash.team)};
    commands.entity(entity).insert(eng::PointLight{colour, FLASH_INTENSITY, FLASH_RANGE, 0.0f});
  }
}

void spawn_droplet(eng::Commands& commands, const render::SceneAssets& assets,
                   const DropletSpawn& droplet) {
  // The Droplet is stored whole as a component, and its size also sets the starting scale.
  commands.spawn(droplet.droplet, eng::Mesh3d{assets.effect_mesh},
                 eng::MeshMaterial3d{assets.team_glow[droplet.team]},
                 placed(droplet.position, droplet.droplet.size), eng::NotShadowCaster{},
                 eng::StateScoped<AppState>{AppState::Match});
}

// When the emitter is due, each champion's request under `rule` goes onto one of the lists.
template <class Request>
void emit_requests(EmitTimer& timer, float dt, float interval,
                   const eng::Query<const sim::Champion&>& champions,
                   std::optional<Request> (*rule)(const sim::Champion&),
                   eng::ResMut<VfxQueue>& queue, std::vector<Request> VfxQueue::*list) {
  // The timer gets dt on every run, even when no champion has a request. Once it is due, all
  // champions are asked in the same run.
  if (!emission_due(timer, dt, interval)) return;
  for (auto [entity, champion] : champions) {
    // An empty result adds nothing. The member pointer lets one loop fill either list.
    if (const std::optional<Request> request = rule(champion)) ((*queue).*list).push_back(*request);
  }
}

}  // namespace

void spawn_queued_effects(eng::Commands commands, eng::ResMut<VfxQueue> queue,
                          eng::Res<render::SceneAssets> assets, eng::ResMut<GameRng> rng,
                          eng::Query<eng::With<Flash>> flashes,
                          eng::Query<eng::With<Droplet>> droplets,
                          eng::Local<EffectSpawns> kept_spawns) {
  // Looks through read() first, so with nothing waiting the queue and the random numbers stay
  // untouched.
  const VfxQueue& waiting = queue.read();
  if (waiting.flashes.empty() && waiting.sprays.empty() && waiting.bursts.empty()) return;
  EffectSpawns& spawns = *kept_spawns;
  // The counts cover effects already alive, not those this call is about to add. The lists persist
  // between runs and are spawned in full below, so they must hold only this run's effects.
  take_queued_effects(*queue, *rng, LiveEffects{flashes.count(), droplets.count()}, spawns);
  for (const FlashSpawn& flash : spawns.flashes) spawn_flash(commands, *assets, flash);
  for (const DropletSpawn& droplet : spawns.droplets) spawn_droplet(commands, *assets, droplet);
}

void update_flashes(eng::Commands commands, eng::Res<eng::Time> time, eng::Query<Flash&> flashes) {
  const float dt = time->delta_secs();
  for (auto [entity, flash] : flashes) {
    flash.life -= dt;
    if (flash.life <= 0.0f) commands.entity(entity).despawn();
  }
}

void update_droplets(eng::Commands commands, eng::Res<eng::Time> time,
                     eng::Query<Droplet&, eng::Transform&> droplets) {
  const float dt = time->delta_secs();
  droplets.for_each([&](eng::Entity entity, Droplet& droplet, eng::Transform& transform) {
    // A false result from step_droplet ends the droplet.
    if (!step_droplet(droplet, transform, dt)) commands.entity(entity).despawn();
  });
}

void emit_swim_wakes(eng::Res<eng::Time> time, eng::Local<EmitTimer> timer,
                     eng::Query<const sim::Champion&> champions, eng::ResMut<VfxQueue> queue) {
  // Request is deduced from both the rule and the list, so pairing a rule with the wrong list does
  // not compile. The Local timer keeps wakes independent of muzzle sprays.
  emit_requests(*timer, time->delta_secs(), SWIM_WAKE_INTERVAL, champions, swim_wake, queue,
                &VfxQueue::bursts);
}

void emit_muzzle_sprays(eng::Res<eng::Time> time, eng::Local<EmitTimer> timer,
                        eng::Query<const sim::Champion&> champions, eng::ResMut<VfxQueue> queue) {
  emit_requests(*timer, time->delta_secs(), MUZZLE_SPRAY_INTERVAL, champions, muzzle_spray, queue,
                &VfxQueue::sprays);
}

}  // namespace quillmere::vfx
