// The paint extension's values, the coverage image and its upload.
#include "render/paint_material.hpp"

#include <bitset>
#include <utility>

#include "arena/arena.hpp"
#include "eng/core/check.hpp"
#include "render/team_colours.hpp"

namespace quillmere::render {
namespace {

// Turns changes in the paint grid into texels that the paint shader samples, one texel per cell.
// The grid collects the indices of changed cells; the upload takes that list at a limited rate,
// writes the cells' present values into the CPU copy of the image and marks the touched rows
// dirty. Image and grid must both be SIDE cells wide, since a cell's index serves directly as its
// texel's index.
constexpr auto SIDE = std::uint32_t(arena::ATLAS_SIZE);

// Every run of consecutive marked rows as one full-width rectangle.
void mark_rows(eng::Image& image, const std::bitset<SIDE>& rows) {
  // Rows 3, 4 and 7 give two rectangles, one from row 3 with height 2 and one from row 7 with
  // height 1.
  std::uint32_t row = 0;
  while (row < SIDE) {
    if (!rows[row]) {
      ++row;
      continue;
    }
    const std::uint32_t first = row;
    while (row < SIDE && rows[row]) ++row;
    image.mark_dirty({0, first, SIDE, row - first});
  }
}

}  // namespace

eng::Image coverage_image() {
  eng::Image image = eng::Image::filled(SIDE, SIDE, 0, 0, 0, 255, eng::ImageFormat::Rgba8Linear);
  image.sampler = {.mag_filter = eng::ImageFilter::Linear,
                   .min_filter = eng::ImageFilter::Linear,
                   .mipmap_filter = eng::ImageFilter::Nearest,
                   .wrap_u = eng::ImageWrap::ClampToEdge,
                   .wrap_v = eng::ImageWrap::ClampToEdge,
                   .wrap_w = eng::ImageWrap::ClampToEdge,
                   .mipmaps = false,
                   .anisotropy_clamp = 1,
                   .lod_min_clamp = 0.0f,
                   .lod_max_clamp = 32.0f};
  // write_coverage_cells edits these bytes in place and returns early when there are none, so
  // without the CPU copy no paint would show.
  image.keep_cpu_copy = true;
  return image;
}

PaintExtension paint_extension(eng::Handle<eng::Image> coverage) {
  return PaintExtension{.team_a = team_linear(0),
                        .team_b = team_linear(1),
                        .params = {1.0f / float(SIDE), 0.9f, 0.2f, 0.0f},
                        .coverage = coverage};
}

void write_coverage_cells(eng::Image& image, const std::vector<std::uint8_t>& cells,
                          std::span<const std::uint32_t> changed) {
  if (image.data.empty()) return;
  CHECK(image.width == SIDE && image.height == SIDE &&
            image.data.size() >= std::size_t(SIDE) * SIDE * 4,
        "the coverage image holds one RGBA8 texel per atlas cell");
  std::bitset<SIDE> rows;
  // An index listed twice does no harm: the same present value is written again and its row is
  // already set.
  for (const std::uint32_t i : changed) {
    CHECK(i < cells.size() && i < std::size_t(SIDE) * SIDE, "changed paint cell out of range");
    const std::uint8_t value = cells[i];
    // Both channels are written every time, so a cell repainted from team 0 to team 1 loses its
    // red as it gains green, and any other value clears both.
    image.data[4 * std::size_t(i)] = value == TEAM_0_CELL ? 255 : 0;
    image.data[4 * std::size_t(i) + 1] = value == TEAM_1_CELL ? 255 : 0;
    // Cells run row by row: with a side of 1024, index 2050 lies in row 2, column 2.
    rows.set(i / SIDE);
  }
  mark_rows(image, rows);
}

void upload_paint_coverage(eng::Res<eng::Time> time, eng::ResMut<paint::PaintGrid> grid,
                           eng::ResMut<PaintCoverage> coverage,
                           eng::ResMut<eng::Assets<eng::Image>> images) {
  // The timer keeps falling below zero while nothing changes, so the first change after a quiet
  // spell is uploaded at once.
  coverage->timer -= time->delta_secs();
  if (coverage.read().timer > 0.0f || grid.read().changed.empty()) return;
  coverage->timer = COVERAGE_UPLOAD_INTERVAL;
  // Taking the list leaves the grid an empty one to fill. Cells changed while the timer was still
  // running have waited in it, so they are part of this upload.
  const std::vector<std::uint32_t> taken = std::exchange(grid->changed, {});
  // Fetching for writing marks the image modified, so the renderer uploads its dirty rows.
  eng::Image* image = images->get_mut(coverage.read().image);
  if (image == nullptr) return;
  write_coverage_cells(*image, grid.read().cells, taken);
}

eng::ExtendedMaterialPlugin<PaintExtension> paint_material_plugin() {
  eng::ExtendedMaterialPlugin<PaintExtension> plugin;
  plugin.casts_shadows = false;
  return plugin;
}

}  // namespace quillmere::render
