// The paint on the arena: the standard material extended with both teams' colours and the
// coverage texture (one texel per 25 cm paint cell), and the upload that copies the grid's
// changed cells into that texture.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "eng/app/system_param.hpp"
#include "eng/asset/assets.hpp"
#include "eng/asset/image.hpp"
#include "eng/core/time.hpp"
#include "eng/render/extended_material.hpp"
#include "paint/paint_grid.hpp"

namespace quillmere::render {

// The shader's bindings in GLSL 330 terms: the uniforms are the `Extension` block (binding 100,
// 48 bytes: team_a at 0, team_b at 16, params at 32) and the coverage texture with its own
// sampler is `extension_texture` (101 and 102).
struct PaintExtension {
  glm::vec4 team_a{0.0f};  // linear team 0 colour
  glm::vec4 team_b{0.0f};  // linear team 1 colour
  // x: one coverage texel in texture coordinates (1/1024); y, z: the shader's edge shaping.
  glm::vec4 params{0.0f};
  eng::Handle<eng::Image> coverage;

  static std::string_view fragment_shader() { return "shaders/paint.glsl"; }
  std::array<glm::vec4, 3> uniforms() const { return {team_a, team_b, params}; }
  std::optional<eng::Handle<eng::Image>> texture() const { return coverage; }
};

using PaintMaterial = eng::ExtendedMaterial<PaintExtension>;

struct PaintCoverage {
  eng::Handle<eng::Image> image;
  // Seconds until the next upload may take place.
  float timer = 0.0f;
};

// At most 30 uploads a second, however many splats land.
inline constexpr float COVERAGE_UPLOAD_INTERVAL = 1.0f / 30.0f;

// Texel bytes of a cell value: red for team 0's paint, green for team 1's.
inline constexpr std::uint8_t TEAM_0_CELL = 1;
inline constexpr std::uint8_t TEAM_1_CELL = 2;

// The coverage image: ATLAS_SIZE squared RGBA8 linear texels of (0, 0, 0, 255), kept on the CPU
// for in-place writes, one level, linear filtering, clamped.
eng::Image coverage_image();

// The extension at its start values over `coverage`.
PaintExtension paint_extension(eng::Handle<eng::Image> coverage);

// Writes the current value of each listed cell into its texel (red and green only) and marks the
// rows it touched dirty, so the renderer uploads those rows and not the whole image. An image
// without pixels gets no texels. A cell outside the grid or the image stops the program.
void write_coverage_cells(eng::Image& image, const std::vector<std::uint8_t>& cells,
                          std::span<const std::uint32_t> changed);

// Every frame: counts the timer down and, once it has run out and cells have changed, takes the
// grid's changed list and writes it into the coverage image.
void upload_paint_coverage(eng::Res<eng::Time> time, eng::ResMut<paint::PaintGrid> grid,
                           eng::ResMut<PaintCoverage> coverage,
                           eng::ResMut<eng::Assets<eng::Image>> images);

// The paint material's plugin. The overlay lies 1.5 cm in front of faces that cast shadows
// themselves, and shadow maps draw casters without the shader's discards, so it stays out of them
// (it would shade the unpainted surface behind it).
eng::ExtendedMaterialPlugin<PaintExtension> paint_material_plugin();

}  // namespace quillmere::render
