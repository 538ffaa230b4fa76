// Compiling and linking GLSL programs, with the driver's log on failure.
#pragma once

#include <epoxy/gl.h>

#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct ProgramBuild {
  std::optional<GLuint> program;
  std::string log;  // compiler or linker messages when program is empty
};

// Compiles and links; the shader objects are released either way.
ProgramBuild build_program(const std::string& vertex, const std::string& fragment);

// build_program that logs "{name} program failed to build: {log}" on failure and
// then gives 0 (and the log in `error` when asked for).
GLuint build_program_logged(std::string_view name, const std::string& vertex,
                            const std::string& fragment, std::string* error = nullptr);

// A program of the standard material with its uniform locations, looked up once.
struct StandardProgram {
  GLuint id = 0;
  GLint base_color = -1;
  GLint emissive = -1;
  GLint surface = -1;
  GLint flags = -1;
  GLint instance_base = -1;
  GLint joint_base = -1;  // skinned variants only
};

// Looks up uniform locations and fixes the sampler units and the frame block binding.
StandardProgram prepare_standard_program(GLuint program);

}  // namespace eng
