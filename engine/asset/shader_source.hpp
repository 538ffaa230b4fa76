// Shader text as loaded from a file; the renderer compiles it.
#pragma once

#include <cstdint>
#include <string>

namespace eng {

enum class ShaderLanguage : std::uint8_t { Glsl, Wgsl };
// Unknown: the file's stage is not told by its name (.glsl, .wgsl).
enum class ShaderStage : std::uint8_t { Unknown, Vertex, Fragment };

struct ShaderSource {
  std::string path;  // as requested, for error messages
  std::string text;
  ShaderLanguage language = ShaderLanguage::Glsl;
  ShaderStage stage = ShaderStage::Unknown;
};

}  // namespace eng
