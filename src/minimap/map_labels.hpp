// The place names of the big map, laid out once per match so that no name covers another name or
// a zone's marker: each name stands over the middle of its place or is nudged within the place,
// the larger places choosing first; a name with no clear spot in its place is left out.
#pragma once

#include <cstddef>
#include <glm/vec2.hpp>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "eng/ui/font.hpp"
#include "shared/game_mode.hpp"

namespace quillmere::minimap {

// A box in px of the big map's inner box (inside its border), top-left origin.
struct MapBox {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
};

inline constexpr float PLACE_LABEL_SIZE = 14.0f;  // font px
inline constexpr float ZONE_MARKER_SIDE = 18.0f;  // px, the same on the big map

// Every floor point (x, z) where the mode puts a zone during a match: the outposts, or each stop
// of the hot spot; none in the other modes.
std::vector<glm::vec2> mode_zone_points(modes::GameMode mode);

// The big map's px of a world point (x, z), clamped to the map.
glm::vec2 big_map_point(glm::vec2 world);

// The zone marker's box over a zone at the world point.
MapBox zone_marker_box(glm::vec2 world);

// The HUD's text columns that lie over the big map at 1280 x 720, at their longest: the kill
// feed's rows at the right and the call-outs at the left, given their widest lines in px. A name
// under them would be covered whenever rows come in.
std::vector<MapBox> hud_text_columns(float feed_width, float callout_width);
// The same with the widest lines measured: the last slot's names and the longest place.
std::vector<MapBox> hud_text_columns(eng::FontStore* fonts);

// A text's width in px at a font size in the default font; a rough one without a font to measure.
float text_width(eng::FontStore* fonts, std::string_view text, float size);

// The box of each PLACES row's name, in table order, given the names' text widths in px, the
// zone points and the boxes that no name may cover; none for a name left out.
std::vector<std::optional<MapBox>> place_map_labels(std::span<const float> widths,
                                                    std::span<const glm::vec2> zones,
                                                    std::span<const MapBox> keep_clear);

bool boxes_overlap(const MapBox& a, const MapBox& b);

}  // namespace quillmere::minimap
