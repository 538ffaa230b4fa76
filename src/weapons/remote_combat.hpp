// Replays another peer's combat records as visuals that cannot hit, paint or hurt.
#pragma once

#include <optional>

#include "eng/ecs/commands.hpp"
#include "shared/combat_record.hpp"
#include "shared/sfx_queue.hpp"
#include "shared/vfx_queue.hpp"
#include "weapons/combat_context.hpp"
#include "weapons/combat_record_codec.hpp"

namespace quillmere::weapons {

// The inert projectile a Shot record replays as.
Projectile replayed_shot(const net::ShotRecord& record);
// The inert grenade a Throw record replays as; its fuse rides in `damage`.
Projectile replayed_throw(const net::ThrowRecord& record);

// Cues, flashes and spawns of one record. A record unfit to replay (team, model, kind or
// non-finite numbers) changes nothing and returns its fault.
std::optional<RecordFault> replay_combat_record(CombatSpawns& spawns, audio::SfxQueue& sfx,
                                                vfx::VfxQueue& vfx,
                                                const net::CombatRecord& record);

// Replays one received record; a record unfit to replay is dropped with a log line.
void apply_remote_combat(eng::Commands& commands, audio::SfxQueue& sfx, vfx::VfxQueue& vfx,
                         const net::CombatRecord& record);

}  // namespace quillmere::weapons
