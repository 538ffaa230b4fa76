// The match's effect systems: the emitters push requests, one system turns the frame's requests
// into flash and droplet entities within the budgets, and the others age and move them.
#pragma once

#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/query.hpp"
#include "eng/transform/transform.hpp"
#include "render/scene_assets.hpp"
#include "shared/game_rng.hpp"
#include "shared/vfx_queue.hpp"
#include "sim/champion.hpp"
#include "vfx/effects.hpp"

namespace quillmere::vfx {

// Flashes (the first few with a point light) and droplets from the three lists, which it
// empties; every entity is scoped to the match.
void spawn_queued_effects(eng::Commands commands, eng::ResMut<VfxQueue> queue,
                          eng::Res<render::SceneAssets> assets, eng::ResMut<GameRng> rng,
                          eng::Query<eng::With<Flash>> flashes,
                          eng::Query<eng::With<Droplet>> droplets,
                          eng::Local<EffectSpawns> kept_spawns);

void update_flashes(eng::Commands commands, eng::Res<eng::Time> time, eng::Query<Flash&> flashes);

void update_droplets(eng::Commands commands, eng::Res<eng::Time> time,
                     eng::Query<Droplet&, eng::Transform&> droplets);

void emit_swim_wakes(eng::Res<eng::Time> time, eng::Local<EmitTimer> timer,
                     eng::Query<const sim::Champion&> champions, eng::ResMut<VfxQueue> queue);

void emit_muzzle_sprays(eng::Res<eng::Time> time, eng::Local<EmitTimer> timer,
                        eng::Query<const sim::Champion&> champions, eng::ResMut<VfxQueue> queue);

}  // namespace quillmere::vfx
