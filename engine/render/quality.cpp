// Parsing of the render quality knobs.
#include "eng/render/quality.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "eng/core/log.hpp"

namespace eng {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::optional<bool> parse_switch(std::string_view v) {
  if (v == "on" || v == "1" || v == "true") return true;
  if (v == "off" || v == "0" || v == "false") return false;
  return std::nullopt;
}

std::optional<std::uint32_t> parse_map_size(std::string_view v) {
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc{} || end != v.data() + v.size()) return std::nullopt;
  std::uint32_t size = std::uint32_t(std::clamp<std::uint64_t>(n, 256, 8192));
  std::uint32_t pow2 = 256;
  while (pow2 * 2 <= size) pow2 *= 2;
  return pow2;
}

bool apply_item(std::string_view item, RenderQuality& q) {
  if (item == "low" || item == "full") {
    q = item == "low" ? low_render_quality() : RenderQuality{};
    return true;
  }
  const std::size_t eq = item.find('=');
  if (eq == std::string_view::npos) return false;
  const std::string_view key = trim(item.substr(0, eq));
  const std::string_view value = trim(item.substr(eq + 1));
  if (key == "shadow_map") {
    const auto size = parse_map_size(value);
    if (size) q.shadow_map_size = *size;
    return size.has_value();
  }
  if (key == "shadow_distance") {
    float metres = 0.0f;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), metres);
    const bool ok = ec == std::errc{} && end == value.data() + value.size() && metres >= 0.0f;
    if (ok) q.shadow_distance = metres;
    return ok;
  }
  if (key == "ssao" || key == "smaa" || key == "bloom" || key == "shadow_cache") {
    const auto on = parse_switch(value);
    if (on) {
      (key == "ssao"           ? q.ssao
       : key == "smaa"         ? q.smaa
       : key == "shadow_cache" ? q.shadow_cache
                               : q.bloom) = *on;
    }
    return on.has_value();
  }
  return false;
}

}  // namespace

RenderQuality low_render_quality() {
  RenderQuality q;
  // One cascade over the nearest 40 m: what the player reads (champions, cover) keeps its
  // shadow at under 10 cm a texel, and the far arena and the crowd are not drawn a second time.
  q.shadow_map_size = 1024;
  q.shadow_distance = 40.0f;
  q.ssao = false;
  q.smaa = false;
  q.shadow_cascades = 1;
  q.detailed_shading = false;
  q.front_to_back = true;
  // The bloom chain's dozen passes and its full-screen composite cost a CPU rasterizer a
  // quarter of a frame; the emissive strips and effects read without their halo.
  q.bloom = false;
  q.bloom_mip_limit = 160;
  q.bloom_soft_composite = false;
  q.render_scale = 0.5f;
  q.msaa = false;
  q.gpu_mipmaps = false;
  // The arena's own shadows are drawn once; each frame redraws only the champions and what
  // else moves, a few thousand triangles through the rasterizer's single vertex thread.
  q.shadow_cache = true;
  // The champions' shadows as soft-edged blobs that follow them over floors, ramps and walls.
  q.simple_skinned_shadows = true;
  return q;
}

ParsedRenderQuality parse_render_quality(std::string_view text, RenderQuality base) {
  ParsedRenderQuality out{base, {}};
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = trim(text.substr(0, comma));
    if (!item.empty() && !apply_item(item, out.quality)) out.rejected.emplace_back(item);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

std::optional<RenderQuality> render_quality_from_env() {
  const char* text = std::getenv(RENDER_QUALITY_ENV);
  if (text == nullptr) return std::nullopt;
  ParsedRenderQuality parsed = parse_render_quality(text);
  for (const std::string& item : parsed.rejected) {
    log::logger("eng::render")->warn("{}: ignoring \"{}\"", RENDER_QUALITY_ENV, item);
  }
  return parsed.quality;
}

bool names_software_rasterizer(std::string_view gl_renderer) {
  std::string lower(gl_renderer);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  for (const std::string_view name : {"llvmpipe", "softpipe", "swrast"}) {
    if (lower.find(name) != std::string::npos) return true;
  }
  return false;
}

RenderQuality render_quality_for(std::string_view gl_renderer) {
  if (!names_software_rasterizer(gl_renderer)) return RenderQuality{};
  log::logger("eng::render")
      ->info("render quality low: \"{}\" is a software rasterizer (set {}=full to override)",
             gl_renderer, RENDER_QUALITY_ENV);
  return low_render_quality();
}

}  // namespace eng
