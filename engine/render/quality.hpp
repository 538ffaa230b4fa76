// Rendering cost knobs (shadow map size, ambient occlusion, anti-aliasing), so
// software-rendered runs can trade quality for speed without the game's own
// settings knowing about it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The defaults are the full preset; every knob past smaa is what the low
// preset turns down for a CPU rasterizer, where each shaded sample costs.
struct RenderQuality {
  std::uint32_t shadow_map_size = 2048;  // texels per side of each shadow cascade
  bool ssao = true;
  bool smaa = true;
  std::uint32_t shadow_cascades = 4;  // at most this many of the light's cascades
  float shadow_distance = 0.0f;       // metres: caps the light's own shadow reach (0: no cap)
  // Normal maps, the environment's reflections, point lights per fragment and 3x3 shadow
  // taps. Off (FEATURE_LOW_SHADING): vertex normals, the diffuse environment light for both,
  // the point lights folded into one term for every surface, and one shadow tap in the
  // first two cascades.
  bool detailed_shading = true;
  bool front_to_back = false;         // opaque draws nearest first rather than by material
  bool bloom = true;                  // off: the camera's bloom is not drawn
  std::uint32_t bloom_mip_limit = 0;  // caps the camera's first bloom mip side (0: no cap)
  bool bloom_soft_composite = true;   // the 3x3 tent when the bloom goes back; off: one tap
  float render_scale = 1.0f;          // scene resolution over the window's, upscaled at resolve
  bool msaa = true;                   // the window's own samples
  // Off: textures' mip chains are built on the CPU at upload (with_mip_chain).
  bool gpu_mipmaps = true;
  // On: a light with a CachedShadowRegion casts into one map over that box, where what stands still
  // is drawn once and only what moves is drawn each frame (shadow_cascades and shadow_distance
  // then do not apply to it).
  bool shadow_cache = false;
  // On: a skinned caster casts the ellipsoid that fills its posed bounds, a few dozen triangles
  // in place of its mesh's thousands.
  bool simple_skinned_shadows = false;
};

// The cheapest settings that still show the whole match.
RenderQuality low_render_quality();

// Environment variable read at start-up, e.g. "shadow_map=512,ssao=off,bloom=off,shadow_cache=on";
// "low" and "full" are shorthand for the two presets.
inline constexpr const char* RENDER_QUALITY_ENV = "QUILLMERE_RENDER_QUALITY";

struct ParsedRenderQuality {
  RenderQuality quality;
  std::vector<std::string> rejected;  // items that were not understood, left at their defaults
};

// Applies a comma-separated list of key=value items to `base`. Shadow map sizes
// are clamped to 256..8192 and rounded down to a power of two.
ParsedRenderQuality parse_render_quality(std::string_view text, RenderQuality base = {});

// The quality RENDER_QUALITY_ENV asks for, with a warning for each item not
// understood; none when the variable is not set.
std::optional<RenderQuality> render_quality_from_env();

// Mesa's CPU rasterizers name themselves in the GL_RENDERER string.
bool names_software_rasterizer(std::string_view gl_renderer);

// The preset for a GL renderer when the environment chose none: low on a
// software rasterizer (said once at INFO, with how to override it), else full.
RenderQuality render_quality_for(std::string_view gl_renderer);

}  // namespace eng
