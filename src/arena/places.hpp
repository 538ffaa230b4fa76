// The named rectangles of the arena floor and the lookup that names the place of a point.
#pragma once

#include <array>
#include <cstddef>
#include <glm/vec3.hpp>
#include <string_view>

namespace quillmere::arena {

// A rectangle of the floor in metres, bounds included; key for logs and pings, display name for
// the HUD, kill feed, recap and minimap.
struct Place {
  std::string_view key;
  std::string_view display_name;
  float min_x = 0.0f;
  float min_z = 0.0f;
  float max_x = 0.0f;
  float max_z = 0.0f;
};

// In lookup order: the first rectangle that holds a point names it.
inline constexpr std::array<Place, 22> PLACES{{
    {"underpass", "Underpass", -1.0f, -5.0f, 1.0f, 5.0f},
    {"mid", "Mid", -5.0f, -5.0f, 5.0f, 5.0f},
    {"west_hall", "West Hall", -31.0f, -24.0f, -22.0f, -14.0f},
    {"east_hall", "East Hall", 22.0f, 14.0f, 31.0f, 24.0f},
    {"west_stairs", "West Stairs", -14.0f, -5.0f, -5.0f, 5.0f},
    {"east_stairs", "East Stairs", 5.0f, -5.0f, 14.0f, 5.0f},
    {"north_walk", "North Walk", -14.0f, -14.0f, 14.0f, -5.0f},
    {"south_walk", "South Walk", -14.0f, 5.0f, 14.0f, 14.0f},
    {"north_bridge", "North Bridge", -10.0f, -24.0f, 10.0f, -14.0f},
    {"south_bridge", "South Bridge", -10.0f, 14.0f, 10.0f, 24.0f},
    {"nw_tower", "Northwest Tower", -21.0f, -24.0f, -10.0f, -14.0f},
    {"sw_tower", "Southwest Tower", -21.0f, 14.0f, -10.0f, 24.0f},
    {"ne_tower", "Northeast Tower", 10.0f, -24.0f, 21.0f, -14.0f},
    {"se_tower", "Southeast Tower", 10.0f, 14.0f, 21.0f, 24.0f},
    {"west_lane", "West Lane", -25.0f, -6.0f, -14.0f, 6.0f},
    {"east_lane", "East Lane", 14.0f, -6.0f, 25.0f, 6.0f},
    {"west_base", "West Base", -36.0f, -10.0f, -25.0f, 10.0f},
    {"east_base", "East Base", 25.0f, -10.0f, 36.0f, 10.0f},
    {"nw_yard", "Northwest Yard", -36.0f, -24.0f, -14.0f, -6.0f},
    {"sw_yard", "Southwest Yard", -36.0f, 6.0f, -14.0f, 24.0f},
    {"ne_yard", "Northeast Yard", 14.0f, -24.0f, 36.0f, -6.0f},
    {"se_yard", "Southeast Yard", 14.0f, 6.0f, 36.0f, 24.0f},
}};

// Row of PLACES for a world point (metres). The underpass only counts below 2 m, so a point on
// the bridge deck above it is in "mid"; a point in no rectangle is in "mid" too.
std::size_t place_index_at(glm::vec3 point);

}  // namespace quillmere::arena
