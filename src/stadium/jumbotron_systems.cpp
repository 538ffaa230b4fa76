// The jumbotrons' systems: fetch, call the drawing rules, write back.
#include "stadium/jumbotron_systems.hpp"

#include <array>

#include "eng/render/primitives.hpp"
#include "stadium/jumbotron.hpp"
#include "stadium/periodic_step.hpp"

namespace quillmere::stadium {
namespace {

// Builds two screens that share one image, material and mesh, then redraws that image on a timer.
// The JumbotronScreen resource links the two halves: build_jumbotrons stores the image handle in
// it, and refresh_jumbotron needs it to find the pixels, so the build has to come first.
constexpr float SCREEN_GLOW = 2.4f;
constexpr float SCREEN_ROUGHNESS = 0.3f;

}  // namespace

eng::StandardMaterial screen_material(eng::Handle<eng::Image> image) {
  eng::StandardMaterial screen;
  screen.base_color = glm::vec4(1.0f);
  screen.base_color_texture = image;
  // Equal red, green and blue strengths, so the glow adds no tint of its own to the scoreboard's
  // colours.
  screen.emissive = glm::vec4(SCREEN_GLOW, SCREEN_GLOW, SCREEN_GLOW, 1.0f);
  screen.emissive_texture = image;
  screen.perceptual_roughness = SCREEN_ROUGHNESS;
  screen.metallic = 0.0f;
  screen.reflectance = 0.5f;
  return screen;
}

void build_jumbotrons(eng::Commands commands, eng::ResMut<eng::Assets<eng::Image>> images,
                      eng::ResMut<eng::Assets<eng::Mesh>> meshes,
                      eng::ResMut<eng::Assets<eng::StandardMaterial>> materials) {
  // Added first because the material needs the handle, and the same handle goes into the resource
  // at the end.
  const eng::Handle<eng::Image> image = images->add(scoreboard_image());
  const eng::Handle<eng::StandardMaterial> material = materials->add(screen_material(image));
  const eng::Handle<eng::Mesh> mesh = meshes->add(eng::quad(SCREEN_SIZE));
  for (const JumbotronPlacement& placement : JUMBOTRONS) {
    // Both screens use the same material, so one redraw of the image updates the two together.
    commands.spawn(eng::Mesh3d{mesh}, eng::MeshMaterial3d{material}, screen_transform(placement));
  }
  commands.insert_resource(JumbotronScreen{image, 0.0f});
}

void refresh_jumbotron(eng::Res<eng::Time> time, eng::Res<eng::State<AppState>> state,
                       eng::Res<sim::MatchClock> clock, eng::Res<modes::ModeState> mode,
                       eng::Res<paint::PaintGrid> grid, eng::ResMut<JumbotronScreen> screen,
                       eng::ResMut<eng::Assets<eng::Image>> images) {
  // Checked before anything else, so on frames between redraws the image is never taken for
  // writing and no upload is caused.
  if (!periodic_step_due(screen->timer, time->delta_secs(), JUMBOTRON_REDRAW_SECONDS)) return;
  const std::uint32_t seconds = jumbotron_seconds(state->current, *clock);
  const std::array<float, 2> shares = jumbotron_shares(*mode, *grid);
  eng::Image* image = images->get_mut(screen.read().image);
  // The handle may no longer lead to an image, or its pixels may not be held in memory; the redraw
  // is then skipped.
  if (image == nullptr || image->data.empty()) return;
  // Writes into the image's own bytes in place; index 0 is the team drawn from the left, index 1
  // from the right.
  draw_jumbotron(image->data, shares[0], shares[1], seconds);
}

}  // namespace quillmere::stadium
