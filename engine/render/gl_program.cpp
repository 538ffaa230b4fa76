// GLSL program building.
#include "eng/render/gl_program.hpp"

#include <algorithm>
#include <vector>

#include "eng/core/log.hpp"
#include "eng/render/shader_sources.hpp"
#include "eng/render/shadow_sources.hpp"
#include "eng/render/ssao_sources.hpp"

namespace eng {

namespace {

// GL_INFO_LOG_LENGTH counts the terminating NUL, while `written` does not. The buffer has at least
// one character even when the driver reports length 0.
std::string shader_log(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  GLsizei written = 0;
  glGetShaderInfoLog(shader, length, &written, log.data());
  log.resize(std::size_t(std::max(written, 0)));  // without the terminating NUL
  return log;
}

// On success the caller owns the shader object; on failure it is deleted here and its messages are
// appended to `log`.
std::optional<GLuint> compile(GLenum kind, const std::string& source, std::string& log) {
  const GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    log +=
        (kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + shader_log(shader);
    glDeleteShader(shader);
    return std::nullopt;
  }
  return shader;
}

}  // namespace

ProgramBuild build_program(const std::string& vertex, const std::string& fragment) {
  ProgramBuild out;
  const auto vs = compile(GL_VERTEX_SHADER, vertex, out.log);
  // Compiled even when the vertex shader failed, so one attempt reports the errors of both stages.
  const auto fs = compile(GL_FRAGMENT_SHADER, fragment, out.log);
  if (!vs || !fs) {
    // One stage may have compiled while the other failed, and that one still has to be released.
    if (vs) glDeleteShader(*vs);
    if (fs) glDeleteShader(*fs);
    return out;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, *vs);
  glAttachShader(program, *fs);
  glLinkProgram(program);
  // A shader deleted while attached is only marked for deletion and lives on with the program;
  // detaching first lets it go now. Linking is done, so the program no longer needs it.
  glDetachShader(program, *vs);
  glDetachShader(program, *fs);
  glDeleteShader(*vs);
  glDeleteShader(*fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    GLsizei written = 0;
    glGetProgramInfoLog(program, length, &written, log.data());
    log.resize(std::size_t(std::max(written, 0)));
    out.log += "link: " + log;
    glDeleteProgram(program);
    return out;
  }
  out.program = program;
  return out;
}

// A uniform the program lacks gets location -1, which glUniform calls ignore, so the same setup
// serves variants without some of the textures or without skinning. The program must have linked.
// It is current only during the setup, and none is current on return.
StandardProgram prepare_standard_program(GLuint program) {
  StandardProgram p;
  p.id = program;
  p.base_color = glGetUniformLocation(program, "u_base_color");
  p.emissive = glGetUniformLocation(program, "u_emissive");
  p.surface = glGetUniformLocation(program, "u_surface");
  p.flags = glGetUniformLocation(program, "u_flags");
  p.instance_base = glGetUniformLocation(program, "u_instance_base");
  p.joint_base = glGetUniformLocation(program, "u_joint_base");
  // glUniform1i writes to the current program, so this must precede the sampler assignments.
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "u_base_color_texture"), BASE_COLOR_TEXTURE_UNIT);
  glUniform1i(glGetUniformLocation(program, "u_normal_map"), NORMAL_MAP_TEXTURE_UNIT);
  glUniform1i(glGetUniformLocation(program, "u_emissive_texture"), EMISSIVE_TEXTURE_UNIT);
  glUniform1i(glGetUniformLocation(program, "u_irradiance_map"), IRRADIANCE_MAP_TEXTURE_UNIT);
  glUniform1i(glGetUniformLocation(program, "u_specular_map"), SPECULAR_MAP_TEXTURE_UNIT);
  glUniform1i(glGetUniformLocation(program, "u_instances"), INSTANCE_TEXTURE_UNIT);
  bind_receiver_inputs(program);
  bind_occlusion_input(program);
  const GLuint block = glGetUniformBlockIndex(program, "Frame");
  // A program without an active Frame block is left as it is.
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, FRAME_UNIFORM_BINDING);
  glUseProgram(0);
  return p;
}

GLuint build_program_logged(std::string_view name, const std::string& vertex,
                            const std::string& fragment, std::string* error) {
  ProgramBuild build = build_program(vertex, fragment);
  if (!build.program) {
    log::logger("eng::render")->error("{} program failed to build: {}", name, build.log);
    if (error != nullptr) *error = build.log;
    // GL never gives 0 as a program name, so callers can test the result for failure. `error` is
    // written only on this path and keeps its old content on success.
    return 0;
  }
  return *build.program;
}

}  // namespace eng
