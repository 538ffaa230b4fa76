// The minimap picture: heights and cells from the arena once, colours from the paint at each
// refresh. Painted texels take the team colours the world is drawn in.
#include "minimap/minimap_image.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shared/map_view.hpp"
#include "shared/team_colours.hpp"

namespace quillmere::minimap {
namespace {

// Turns the arena's upward faces into a top-down picture and later lays the paint over it. The
// build finds the highest face under each texel centre, keeps its atlas cell and derives an
// unpainted colour from the heights. During a match the refresh, held back by a timer, merges the
// paint grid into the shared image. Cells, colours and pixels use one row-major order, so texel i
// owns the four bytes from 4 * i.
constexpr float NO_HEIGHT = std::numeric_limits<float>::lowest();

// A texel centre in whole centimetres, truncated toward zero.
std::int32_t centre_cm(std::int32_t index, float origin) {
  // Column 0 gives (0.25 - 36) * 100 = -3575 and column 143 gives 3575.
  return static_cast<std::int32_t>(((static_cast<float>(index) + 0.5f) * TEXEL_M + origin) *
                                   100.0f);
}

bool faces_up(const arena::PaintSurface& face) { return face.axis == 1 && face.side == 1; }

// The atlas cell under (xc, zc), which the face contains; -1 for a face without whole cells.
std::int32_t cell_under(const arena::PaintSurface& face, std::int32_t xc, std::int32_t zc) {
  if (!face.atlas_place || face.columns <= 0 || face.rows <= 0) return -1;
  // On these faces u runs along z and v along x. The division yields whole cells, and the cap puts
  // a leftover strip past the last whole cell into that cell.
  const std::int32_t c = std::min(face.columns - 1, (zc - face.u_origin) / arena::CELL_CM);
  const std::int32_t r = std::min(face.rows - 1, (xc - face.v_origin) / arena::CELL_CM);
  return arena::atlas_index(*face.atlas_place, c, r);
}

}  // namespace

glm::u8vec3 height_shade(float height) {
  // A top at 2 m gives 46 + 32 = 78, so the colour is (78, 80, 86). At 8 m the value is 174, which
  // leaves room for the added 8 in a byte.
  const float s = std::clamp(46.0f + 16.0f * std::clamp(height, 0.0f, 8.0f), 0.0f, 255.0f);
  const auto v = static_cast<std::uint8_t>(s);
  return {v, static_cast<std::uint8_t>(v + 2), static_cast<std::uint8_t>(v + 8)};
}

MinimapImage build_minimap_texels(const arena::Arena& arena) {
  // Only upward faces can be the top of a texel; kept in the arena's order, which breaks ties.
  std::vector<const arena::PaintSurface*> tops;
  for (const arena::PaintSurface& face : arena.surfaces)
    if (faces_up(face)) tops.push_back(&face);

  MinimapImage map;
  map.atlas_cells.assign(MAP_TEXELS, -1);
  std::vector<float> heights(MAP_TEXELS, NO_HEIGHT);
  for (std::int32_t row = 0; row < MAP_ROWS; ++row) {
    const std::int32_t zc = centre_cm(row, MAP_MIN_Z);
    for (std::int32_t column = 0; column < MAP_COLUMNS; ++column) {
      const std::int32_t xc = centre_cm(column, MAP_MIN_X);
      const std::size_t i = static_cast<std::size_t>(row * MAP_COLUMNS + column);
      for (const arena::PaintSurface* face : tops) {
        const std::int32_t du = zc - face->u_origin;
        const std::int32_t dv = xc - face->v_origin;
        // The ranges are half open, so a centre on the edge shared by two adjoining faces belongs
        // to just one of them.
        if (du < 0 || du >= face->width || dv < 0 || dv >= face->height) continue;
        const float height = static_cast<float>(face->plane) / 100.0f;
        // Strictly higher, so the first of several equally high faces keeps the texel.
        if (!(height > heights[i])) continue;
        heights[i] = height;
        map.atlas_cells[i] = cell_under(*face, xc, zc);
      }
    }
  }

  map.base_colours.reserve(MAP_TEXELS);
  const auto height_at = [&](std::int32_t row, std::int32_t column, float own) {
    // Outside the map the texel's own height is returned, so the picture's border isn't outlined
    // as a drop.
    if (row < 0 || row >= MAP_ROWS || column < 0 || column >= MAP_COLUMNS) return own;
    return heights[static_cast<std::size_t>(row * MAP_COLUMNS + column)];
  };
  for (std::int32_t row = 0; row < MAP_ROWS; ++row) {
    for (std::int32_t column = 0; column < MAP_COLUMNS; ++column) {
      const float h = heights[static_cast<std::size_t>(row * MAP_COLUMNS + column)];
      // Only the higher side is outlined: with tops at 2 m and 1.5 m, 1.5 < 1.7 marks the first,
      // not the second. A texel without a face stays at the lowest float, so it is no edge itself,
      // but a face beside it is.
      const float t = h - EDGE_DROP_M;
      const bool edge = height_at(row, column + 1, h) < t || height_at(row, column - 1, h) < t ||
                        height_at(row + 1, column, h) < t || height_at(row - 1, column, h) < t;
      map.base_colours.push_back(edge ? EDGE_COLOUR : height_shade(h));
    }
  }
  return map;
}

bool refresh_due(float& timer, float delta) {
  timer -= delta;
  if (timer > 0.0f) return false;
  timer = REFRESH_SECONDS;
  return true;
}

bool paint_texels(const MinimapImage& map, const paint::PaintGrid& grid,
                  std::vector<std::uint8_t>& pixels) {
  // The shortest of the three bounds the loop, so a size mismatch leaves texels untouched and
  // reads nothing out of range.
  const std::size_t count =
      std::min({map.atlas_cells.size(), map.base_colours.size(), pixels.size() / 4});
  bool changed = false;
  for (std::size_t i = 0; i < count; ++i) {
    glm::u8vec3 colour = map.base_colours[i];
    const std::int32_t cell = map.atlas_cells[i];
    // Texels with cell -1, or a cell beyond the grid, keep their base colour.
    if (cell >= 0 && static_cast<std::size_t>(cell) < grid.cells.size()) {
      const std::uint8_t byte = grid.cells[static_cast<std::size_t>(cell)];
      if (byte == 1 || byte == 2) colour = render::TEAM_SRGB[byte - 1];
    }
    std::uint8_t* texel = &pixels[4 * i];
    // The comparison has to come before the writes below, which would otherwise make the bytes
    // equal.
    changed = changed || texel[0] != colour.r || texel[1] != colour.g || texel[2] != colour.b;
    texel[0] = colour.r;
    texel[1] = colour.g;
    texel[2] = colour.b;
  }
  return changed;
}

MinimapImage new_minimap_image(const arena::Arena& arena) {
  MinimapImage map = build_minimap_texels(arena);
  map.image = std::make_shared<eng::UiImage>(eng::UiImage{
      MAP_COLUMNS, MAP_ROWS, std::vector<std::uint8_t>(std::size_t{MAP_TEXELS} * 4, 255), 0});
  return map;
}

void build_minimap_image(eng::Commands commands, eng::Res<arena::Arena> arena) {
  commands.insert_resource(new_minimap_image(*arena));
  commands.insert_resource(MapView{});
}

void refresh_minimap_paint(eng::Res<eng::Time> time, eng::Res<paint::PaintGrid> grid,
                           eng::ResMut<MinimapImage> map) {
  if (!refresh_due(map->refresh_timer, time->delta_secs())) return;
  if (!map->image) return;
  // The image is shared with the HUD's node; a new revision makes the renderer upload it.
  if (paint_texels(*map, *grid, map->image->rgba)) ++map->image->revision;
}

}  // namespace quillmere::minimap
