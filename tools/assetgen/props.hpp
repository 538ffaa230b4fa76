// Stadium props and map props: static vertex-coloured models placed around the arena.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillmere::assetgen {

inline constexpr std::array<std::string_view, 6> STADIUM_PROPS{
    "grandstand", "jumbotron", "floodlight", "gate", "drums", "bomb"};

inline constexpr std::array<std::string_view, 12> MAP_PROPS{
    "container", "barrier", "pad",      "silo", "pipes",  "lift_pad",
    "pump",      "crane",   "crucible", "hall", "stacks", "tower"};

// "models/{STADIUM_PROPS[index]}.glb".
std::vector<std::uint8_t> build_stadium_prop(std::size_t index);
// "models/{MAP_PROPS[index]}.glb".
std::vector<std::uint8_t> build_map_prop(std::size_t index);

}  // namespace quillmere::assetgen
