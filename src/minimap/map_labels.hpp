// The place names of the big map, laid out once per match so that no name covers another name or
// a zone's marker: each name stands over the middle of its place or is nudged within the place,
// the smaller places, which have the least room, choosing first; a name with no clear spot in its
// place at its size steps down a size, and at the smallest takes the spot in its place that covers
// the least. Every name is placed.
#pragma once

#include <cstddef>
#include <functional>
#include <glm/vec2.hpp>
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
// The smallest a name shrinks to, in whole px, as far as the screens' labels shrink.
inline constexpr float PLACE_LABEL_MIN_SIZE = 11.0f;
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

// Where one place's name stands and the font size it is drawn at.
struct MapLabel {
  MapBox box;
  float size = PLACE_LABEL_SIZE;
};

// The width in px of a PLACES row's name at a font size.
using LabelWidth = std::function<float(std::size_t row, float size)>;

// The label of each PLACES row, in table order, given the names' widths, the zone points and the
// boxes that no name should cover.
std::vector<MapLabel> place_map_labels(const LabelWidth& width, std::span<const glm::vec2> zones,
                                       std::span<const MapBox> keep_clear);

}  // namespace quillmere::minimap
