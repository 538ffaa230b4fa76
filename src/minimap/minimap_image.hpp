// The minimap's picture: a top-down view of the arena at half a metre a texel, tops shaded by
// height, drops outlined dark, painted floor in its team's colour. Built once from the arena;
// the paint is copied in four times a second during a match. The big-map flags are not here:
// local input and the match start write them in MapView (shared/map_view.hpp), which sits
// below input.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "arena/arena.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ui/node.hpp"
#include "paint/paint_grid.hpp"

namespace quillmere::minimap {

// The picture covers x -36..36 and z -24..24 m; row 0 is the z = -24 side, column 0 x = -36.
inline constexpr std::int32_t MAP_COLUMNS = 144;
inline constexpr std::int32_t MAP_ROWS = 96;
inline constexpr std::int32_t MAP_TEXELS = MAP_COLUMNS * MAP_ROWS;
inline constexpr float TEXEL_M = 0.5f;
inline constexpr float MAP_MIN_X = -36.0f;
inline constexpr float MAP_MIN_Z = -24.0f;
inline constexpr float MAP_WIDTH_M = 72.0f;
inline constexpr float MAP_DEPTH_M = 48.0f;

inline constexpr float REFRESH_SECONDS = 0.25f;
// A neighbour more than this much lower makes a texel an edge.
inline constexpr float EDGE_DROP_M = 0.3f;
inline constexpr glm::u8vec3 EDGE_COLOUR{18, 20, 26};

struct MinimapImage {
  // Per texel, row-major: the paint-atlas cell of the top face it shows, or -1.
  std::vector<std::int32_t> atlas_cells;
  // Per texel: the unpainted colour.
  std::vector<glm::u8vec3> base_colours;
  // What the HUD's image node shows; rewritten by each refresh.
  std::shared_ptr<eng::UiImage> image;
  // Seconds to the next refresh; 0 refreshes in the first match frame.
  float refresh_timer = 0.0f;
};

// The shade of a top at `height` metres: lighter the higher, flat from 8 m up.
glm::u8vec3 height_shade(float height);

// The cells and unpainted colours of every texel, from the arena's upward faces; the image is
// left empty.
MinimapImage build_minimap_texels(const arena::Arena& arena);

// Counts the timer down by `delta`; true when a refresh is due, the timer then set to a full
// period whatever the overshoot.
bool refresh_due(float& timer, float delta);

// Writes every texel's colour (its team's paint where its cell is painted, else its base
// colour) into the RGB bytes of `pixels`; alpha is left alone. True when a byte changed.
bool paint_texels(const MinimapImage& map, const paint::PaintGrid& grid,
                  std::vector<std::uint8_t>& pixels);

// The texels with an opaque white image of their size, which the first refresh colours.
MinimapImage new_minimap_image(const arena::Arena& arena);

// Start-up, once the arena exists: the texels and an opaque white image, inserted as
// MinimapImage, and the big-map flags at rest.
void build_minimap_image(eng::Commands commands, eng::Res<arena::Arena> arena);

// Match, every frame: at most four times a second, the paint copied into the image. The
// renderer uploads the image again only when a texel changed.
void refresh_minimap_paint(eng::Res<eng::Time> time, eng::Res<paint::PaintGrid> grid,
                           eng::ResMut<MinimapImage> map);

}  // namespace quillmere::minimap
