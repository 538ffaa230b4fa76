// The crowd's systems: the mood's reader, the start-up build of the figures, and their animation
// in every state.
#pragma once

#include "eng/app/system_param.hpp"
#include "eng/asset/assets.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/material.hpp"
#include "eng/render/mesh.hpp"
#include "eng/transform/transform.hpp"
#include "events/applied_events.hpp"
#include "shared/game_rng.hpp"
#include "stadium/crowd.hpp"
#include "stadium/crowd_mood.hpp"

namespace quillmere::stadium {

// The excitement the match applied raises the mood.
void read_crowd_excitement(eng::MessageReader<events::CrowdExcitement> excitement,
                           eng::ResMut<CrowdMood> mood);

// Start-up: the shared mesh and five materials, then one figure per filled seat. The seats are
// drawn from the game's generator, so a seed always gives the same crowd. No figure casts a
// shadow; all share one mesh, so the renderer draws each colour in one instanced batch.
void build_crowd(eng::Commands commands, eng::ResMut<GameRng> rng,
                 eng::ResMut<eng::Assets<eng::Mesh>> meshes,
                 eng::ResMut<eng::Assets<eng::StandardMaterial>> materials);

// Every state, every frame: the mood decays; at most 20 times a second the figures move.
void animate_crowd(eng::Res<eng::Time> time, eng::ResMut<CrowdMood> mood, eng::Local<float> timer,
                   eng::Query<const Spectator&, eng::Transform&> spectators);

}  // namespace quillmere::stadium
