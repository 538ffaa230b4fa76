// The thirteen hand-held weapon models: muzzle or working end along -X, up +Y,
// origin on the barrel axis, neutral colours so both teams carry the same look.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillmere::assetgen {

// The model of models::WEAPON_MODELS[index], whose hand points it is shaped around.
std::vector<std::uint8_t> build_weapon(std::size_t index);

}  // namespace quillmere::assetgen
