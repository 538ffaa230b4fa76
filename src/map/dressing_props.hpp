// Where the dressing's prop models stand: a container or barrier fitted into every cover box,
// and the yard's fixed props (base pads, silos, pipes, lift pads, pumps, crane and crucible,
// distant buildings). Each prop is scene 0 of "models/<name>.glb".
#pragma once

#include <vector>

#include "arena/arena.hpp"
#include "eng/transform/transform.hpp"
#include "render/world_setup.hpp"

namespace quillmere::map {

// The base pads' x (team 0 west, team 1 east); each carries a team ring above its pad prop.
inline constexpr float BASE_PAD_X = 31.0f;
inline constexpr float BASE_RING_Y = 1.58f;

// The container model is 1.9 long on x, 1.12 high and 1.29 deep; the barrier 1.9, 0.906 and
// 0.78. Each box gets its model stretched to fill it, turned a quarter about y when the box is
// deeper along z than along x.
eng::Transform fitted_cover(const arena::ArenaBox& box);

// Every prop in spawn order: the fitted covers in box order, then the base pads, silos, pipes,
// the lift pads of the arena's list, the pumps, crane and crucible, and the buildings around.
std::vector<render::PropPlacement> dressing_props(const arena::Arena& arena);

}  // namespace quillmere::map
