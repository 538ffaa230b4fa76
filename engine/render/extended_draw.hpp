// The renderer's GL state for extended materials (internal to the render area:
// RenderState holds one ExtendedMaterialState).
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "eng/render/gl_program.hpp"
#include "eng/render/id_index.hpp"
#include "eng/render/material.hpp"

namespace eng {

// Uniform buffer binding of the "Extension" block and texture unit of
// `extension_texture` (the GLSL 330 form of bindings 100, 101 and 102).
inline constexpr unsigned EXTENSION_UNIFORM_BINDING =
    3;  // 0 is the Frame block, 1 the Shadows block
inline constexpr int EXTENSION_TEXTURE_UNIT = 5;

// Which pass a program of an extension is built for.
enum class ExtensionPass : std::uint32_t { Main = 0, Prepass = 1 };

struct ExtendedProgram {
  StandardProgram standard;  // id 0 when it failed to build
};

// One extended material as drawn this frame.
struct ExtendedSlot {
  std::uint64_t frame = 0;
  bool ready = false;                      // data read, extension texture on the GPU
  const StandardMaterial* base = nullptr;  // valid for the frame
  std::uint32_t features = 0;
  AlphaMode alpha_mode = AlphaMode::Opaque;
  bool cull_back = true;
  std::array<GLuint, 3> textures{};  // base colour, normal map, emissive
  GLuint texture = 0;                // the extension's
  GLuint ubo = 0;
  std::vector<std::byte> uploaded;  // uniform bytes in the buffer
};

struct ExtendedKindState {
  IdIndex index;
  std::vector<ExtendedSlot> slots;
  // Keyed by shader features | pass << 8; rebuilt when the shader asset changes.
  std::map<std::uint32_t, ExtendedProgram> programs;
};

struct ExtendedMaterialState {
  std::vector<ExtendedKindState> kinds;
  std::uint64_t shader_event_cursor = 0;
};

}  // namespace eng
