// The main camera's settings.
#include "render/main_camera.hpp"

#include "eng/render/bloom.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/color.hpp"
#include "eng/render/environment.hpp"
#include "eng/render/smaa.hpp"
#include "eng/render/ssao.hpp"
#include "eng/transform/transform.hpp"

namespace quillmere::render {
namespace {

// Builds the main camera as one entity that carries its projection, starting position and whole
// post stack. The fog and bloom helpers only fill in settings, and spawn_main_camera puts them
// together. The field of view equals NORMAL_FIELD_OF_VIEW, where the easing of update_main_camera
// starts.
constexpr float FIELD_OF_VIEW = 1.2566371f;  // 72 degrees
constexpr float SKY_BRIGHTNESS = 1500.0f;    // cd/m^2
constexpr float ENVIRONMENT_INTENSITY = 750.0f;
// ln 20 / 900: contrast falls to 5 % at 900 m.
constexpr float FOG_DENSITY = 0.003328591f;

// With this density about 37 % of the contrast is left at 300 m, the cube root of the 5 % at 900
// m.
eng::DistanceFog arena_fog() {
  return eng::DistanceFog{
      .color = eng::srgb_to_linear(glm::vec4(0.62f, 0.42f, 0.36f, 1.0f)),
      .directional_light_color = eng::srgb_to_linear(glm::vec4(1.0f, 0.72f, 0.45f, 0.3f)),
      .directional_light_exponent = 24.0f,
      .density = FOG_DENSITY};
}

eng::Bloom arena_bloom() {
  return eng::Bloom{.intensity = 0.12f,
                    .low_frequency_boost = 0.7f,
                    .low_frequency_boost_curvature = 0.95f,
                    .high_pass_frequency = 1.0f,
                    .prefilter = {0.0f, 0.0f},
                    .composite_mode = eng::BloomCompositeMode::EnergyConserving,
                    .max_mip_dimension = 512,
                    .scale = {1.0f, 1.0f}};
}

}  // namespace

// Call it once per run: update_main_camera looks for a single entity with MainCamera and moves
// nothing when there are two.
eng::Entity spawn_main_camera(eng::Commands& commands, eng::Handle<eng::Image> sky) {
  // The eye is 50 m from the centre and looks down at about 37 degrees.
  eng::Transform eye = eng::Transform::from_xyz(0.0f, 30.0f, 40.0f);
  eye.look_at({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  // The HDR target is single-sampled, which screen-space occlusion needs.
  return commands.spawn(eng::Camera3d{}, eng::Projection{FIELD_OF_VIEW, 1.0f, 0.1f, 1000.0f}, eye,
                        MainCamera{}, eng::Tonemapping::AcesFitted, arena_bloom(),
                        eng::Skybox{sky, SKY_BRIGHTNESS},
                        eng::EnvironmentMapLight{sky, ENVIRONMENT_INTENSITY}, arena_fog(),
                        eng::Smaa{eng::SmaaPreset::High},
                        eng::ScreenSpaceAmbientOcclusion{eng::SsaoQuality::High, 0.25f});
}

}  // namespace quillmere::render
