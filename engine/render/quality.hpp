// Rendering cost knobs (shadow map size, ambient occlusion, anti-aliasing), so
// software-rendered test runs can trade quality for speed without the game's
// own settings knowing about it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct RenderQuality {
  std::uint32_t shadow_map_size = 2048;  // texels per side of each shadow cascade
  bool ssao = true;
  bool smaa = true;
};

// Environment variable read by the render plugin, e.g. "shadow_map=512,ssao=off,smaa=off";
// "low" is shorthand for the cheapest settings.
inline constexpr const char* RENDER_QUALITY_ENV = "QUILLMERE_RENDER_QUALITY";

struct ParsedRenderQuality {
  RenderQuality quality;
  std::vector<std::string> rejected;  // items that were not understood, left at their defaults
};

// Applies a comma-separated list of key=value items to `base`. Shadow map sizes
// are clamped to 256..8192 and rounded down to a power of two.
ParsedRenderQuality parse_render_quality(std::string_view text, RenderQuality base = {});

}  // namespace eng
