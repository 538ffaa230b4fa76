// The shadow pass: the shadowed light, its fitted cascades, caster lists per
// cascade and the depth array they are drawn into.
#include "eng/render/shadow_pass.hpp"

#include <algorithm>
#include <limits>

#include "eng/core/log.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/light.hpp"
#include "eng/render/quality.hpp"
#include "eng/render/render_state.hpp"
#include "eng/render/shadow_sources.hpp"
#include "eng/render/skin.hpp"
#include "eng/transform/visibility.hpp"

namespace eng {

namespace {

// Matches the Shadows block of shadow_sources.cpp (std140).
struct ShadowUniforms {
  glm::mat4 cascades[MAX_SHADOW_CASCADES];
  glm::vec4 near;
  glm::vec4 far;
  glm::vec4 texel;
  glm::vec4 view_forward;
  glm::vec4 params;
};

struct ShadowLight {
  int index = -1;
  glm::vec3 toward{0.0f, 1.0f, 0.0f};
  float depth_bias = 0.0f;
  float normal_bias = 0.0f;
  CascadeShadowConfig config;
};

ChangeWindow read_window(const World& world) { return ChangeWindow{0, world.change_tick()}; }

// The first shadowed light among those the Frame block holds, in the same order.
std::optional<ShadowLight> find_shadow_light(World& world) {
  Query<const DirectionalLight&, const GlobalTransform&, Option<const CascadeShadowConfig&>> suns(
      world, read_window(world));
  int index = 0;
  for (auto [entity, light, global, config] : suns) {
    if (index == MAX_DIRECTIONAL_LIGHTS) break;
    if (light.shadows_enabled) {
      ShadowLight out;
      out.index = index;
      out.toward = glm::normalize(glm::vec3(global.matrix * glm::vec4(0, 0, 1, 0)));
      out.depth_bias = light.shadow_depth_bias;
      out.normal_bias = light.shadow_normal_bias;
      if (config) out.config = *config;
      return out;
    }
    ++index;
  }
  return std::nullopt;
}

glm::vec4 world_sphere(const std::optional<Aabb>& box, const glm::mat4& m) {
  if (!box) return glm::vec4(glm::vec3(m[3]), std::numeric_limits<float>::infinity());
  const float scale = std::max(
      {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
  return glm::vec4(glm::vec3(m * glm::vec4(box->center(), 1.0f)),
                   glm::length(box->half_extents()) * scale);
}

void push_matrix(std::vector<glm::vec4>& texels, const glm::mat4& m) {
  texels.insert(texels.end(), {m[0], m[1], m[2], m[3]});
}

// Appends the caster if it draws; skinned casters get their joints now, once for every cascade.
void add_caster(RenderState& s, World& world, const Mesh3d& mesh3d,
                const MeshMaterial3d& material3d, const GlobalTransform& global,
                const SkinnedMeshJoints* joints) {
  const auto mesh = mesh_slot(s, world, mesh3d.mesh);
  const auto material = mesh ? material_slot(s, world, material3d.material) : std::nullopt;
  if (!material || !casts_shadows(s.materials[*material])) return;
  add_mesh_caster(s, *mesh, global, joints);
}

}  // namespace

void add_mesh_caster(RenderState& s, std::uint32_t mesh, const GlobalTransform& global,
                     const SkinnedMeshJoints* joints) {
  const GpuMesh& gpu = s.meshes[mesh].gpu;
  ShadowCaster caster;
  caster.mesh = mesh;
  caster.model = global.matrix;
  if (joints != nullptr && !joints->matrices.empty() && gpu.skinnable) {
    const std::optional<Aabb> posed = skinned_bounds(gpu.joint_bounds, joints->matrices);
    caster.sphere = world_sphere(posed, glm::mat4(1.0f));
    caster.joint_base = static_cast<std::int32_t>(s.instances.size());
    for (std::size_t j = 0; j < MAX_JOINTS; ++j) {
      push_matrix(s.instances, j < joints->matrices.size() ? joints->matrices[j] : glm::mat4(1.0f));
    }
  } else {
    caster.sphere = world_sphere(gpu.bounds, global.matrix);
  }
  s.shadows.casters.push_back(caster);
}

namespace {

// Casters whose sphere reaches the cascade's box; those toward the light are
// kept, as depth clamping flattens them onto its near side.
void cull_cascade(ShadowState& sh, const glm::mat4& light_view, std::uint32_t c) {
  std::vector<std::uint32_t>& visible = sh.visible[c];
  visible.clear();
  const glm::vec3 centre = glm::vec3(light_view * glm::vec4(sh.fits[c].centre, 1.0f));
  const float radius = sh.fits[c].radius;
  for (std::uint32_t i = 0; i < sh.casters.size(); ++i) {
    const glm::vec4& sphere = sh.casters[i].sphere;
    const glm::vec3 p = glm::vec3(light_view * glm::vec4(glm::vec3(sphere), 1.0f));
    const float reach = radius + sphere.w;
    if (std::abs(p.x - centre.x) > reach || std::abs(p.y - centre.y) > reach ||
        p.z + sphere.w < centre.z - radius) {
      continue;
    }
    visible.push_back(i);
  }
  std::sort(visible.begin(), visible.end(), [&](std::uint32_t a, std::uint32_t b) {
    const ShadowCaster& x = sh.casters[a];
    const ShadowCaster& y = sh.casters[b];
    if ((x.joint_base >= 0) != (y.joint_base >= 0)) return x.joint_base < 0;
    return x.mesh != y.mesh ? x.mesh < y.mesh : a < b;
  });
}

// Runs of one mesh become one instanced draw; their matrices go to the instance data.
void build_draws(ShadowState& sh, std::vector<glm::vec4>& instances, std::uint32_t c) {
  std::vector<ShadowDraw>& draws = sh.draws[c];
  draws.clear();
  for (const std::uint32_t i : sh.visible[c]) {
    const ShadowCaster& caster = sh.casters[i];
    if (caster.joint_base >= 0) {
      draws.push_back({caster.mesh, 0, 1, caster.joint_base});
      continue;
    }
    const auto instance = static_cast<std::uint32_t>(instances.size() / INSTANCE_TEXELS);
    push_matrix(instances, caster.model);
    if (!draws.empty() && draws.back().joint_base < 0 && draws.back().mesh == caster.mesh) {
      ++draws.back().count;
    } else {
      draws.push_back({caster.mesh, instance, 1, -1});
    }
  }
}

void upload_shadow_uniforms(ShadowState& sh, const FrameCamera& camera, const ShadowLight* light) {
  ShadowUniforms u{};
  u.params = glm::vec4(-1.0f, 0.0f, 0.0f, 0.0f);
  if (light != nullptr) {
    for (std::uint32_t c = 0; c < sh.splits.count; ++c) {
      u.cascades[c] = sh.fits[c].view_projection;
      u.near[int(c)] = sh.splits.bounds[c].near;
      u.far[int(c)] = sh.splits.bounds[c].far;
      u.texel[int(c)] = sh.fits[c].texel_world_size;
    }
    u.view_forward = glm::vec4(camera.forward, float(sh.splits.count));
    u.params = glm::vec4(float(light->index), light->depth_bias, light->normal_bias, 0.0f);
  }
  if (sh.ubo == 0) glGenBuffers(1, &sh.ubo);
  glBindBuffer(GL_UNIFORM_BUFFER, sh.ubo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(ShadowUniforms), &u, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

// The depth array at `size` texels; a 1x1 one stands in when nothing casts,
// so the lit programs always sample a complete shadow texture.
// A layer per cascade drawn: fewer cascades also zero less memory at start-up.
void ensure_map(ShadowState& sh, std::uint32_t size, std::uint32_t layers) {
  if (sh.texture != 0 && sh.size == size && sh.layers == layers) return;
  if (sh.texture == 0) {
    glGenTextures(1, &sh.texture);
    glGenFramebuffers(1, &sh.fbo);
  }
  glBindTexture(GL_TEXTURE_2D_ARRAY, sh.texture);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT24, GLsizei(size), GLsizei(size),
               GLsizei(layers), 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, sh.fbo);
  glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, sh.texture, 0, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  CHECK(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE,
        "the shadow map target must be complete");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  sh.size = size;
  sh.layers = layers;
}

const ShadowProgram* shadow_program(ShadowState& sh, bool skinned) {
  std::optional<ShadowProgram>& slot = sh.programs[skinned ? 1 : 0];
  if (slot) return slot->id ? &*slot : nullptr;
  const std::string vertex =
      with_defines(standard_vertex_source(skinned ? FEATURE_SKINNED : 0u),
                   "#define PASS_VIEW_PROJECTION\nuniform mat4 u_pass_view_projection;\n");
  ProgramBuild build = build_program(vertex, shadow_depth_fragment_source());
  if (!build.program) {
    log::logger("eng::render")->error("shadow program failed to build: {}", build.log);
    sh.program_errors[skinned ? 1 : 0] = build.log;
    slot = ShadowProgram{};
    return nullptr;
  }
  ShadowProgram p;
  p.id = *build.program;
  p.view_projection = glGetUniformLocation(p.id, "u_pass_view_projection");
  p.instance_base = glGetUniformLocation(p.id, "u_instance_base");
  p.joint_base = glGetUniformLocation(p.id, "u_joint_base");
  glUseProgram(p.id);
  glUniform1i(glGetUniformLocation(p.id, "u_instances"), INSTANCE_TEXTURE_UNIT);
  glUseProgram(0);
  slot = p;
  return &*slot;
}

void draw_cascade(RenderState& s, std::uint32_t c) {
  ShadowState& sh = s.shadows;
  glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, sh.texture, 0, GLint(c));
  glClear(GL_DEPTH_BUFFER_BIT);
  const ShadowProgram* current = nullptr;
  for (const ShadowDraw& draw : sh.draws[c]) {
    const ShadowProgram* program = shadow_program(sh, draw.joint_base >= 0);
    if (program == nullptr) continue;
    if (program != current) {
      current = program;
      glUseProgram(program->id);
      glUniformMatrix4fv(program->view_projection, 1, GL_FALSE, &sh.fits[c].view_projection[0][0]);
    }
    const GpuMesh& gpu = s.meshes[draw.mesh].gpu;
    glBindVertexArray(gpu.vao);
    glUniform1i(program->instance_base, GLint(draw.instance));
    if (draw.joint_base >= 0) glUniform1i(program->joint_base, draw.joint_base);
    draw_mesh_instanced(gpu, GLsizei(draw.count));
  }
}

}  // namespace

bool casts_shadows(const MaterialSlot& material) {
  return material.alpha_mode == AlphaMode::Opaque;
}

void collect_shadow_casters(RenderState& s, World& world, const FrameCamera& camera) {
  ShadowState& sh = s.shadows;
  sh.casters.clear();
  for (auto& d : sh.draws) d.clear();
  const std::optional<ShadowLight> light = find_shadow_light(world);
  sh.light = light ? light->index : -1;
  if (!light) {
    upload_shadow_uniforms(sh, camera, nullptr);
    return;
  }
  const RenderQuality* found = world.resource<RenderQuality>();
  const RenderQuality quality = found ? *found : RenderQuality{};
  CascadeShadowConfig config = light->config;
  config.num_cascades = std::min(config.num_cascades, std::max(quality.shadow_cascades, 1u));
  if (quality.shadow_distance > 0.0f)
    config.maximum_distance = std::min(config.maximum_distance, quality.shadow_distance);
  sh.splits = cascade_splits(config);
  ensure_map(sh, std::max<std::uint32_t>(quality.shadow_map_size, 1), sh.splits.count);
  const glm::mat4 camera_world = glm::inverse(camera.view);
  for (std::uint32_t c = 0; c < sh.splits.count; ++c) {
    sh.fits[c] =
        fit_cascade(light->toward, camera_world, camera.projection, sh.splits.bounds[c], sh.size);
  }
  // Hidden meshes cast nothing either.
  Query<const Mesh3d&, const MeshMaterial3d&, const GlobalTransform&,
        Option<const SkinnedMeshJoints&>, Option<const InheritedVisibility&>,
        Without<NotShadowCaster>>
      casters(world, read_window(world));
  for (auto [entity, mesh3d, material3d, global, joints, shown] : casters) {
    if (shown == nullptr || shown->visible)
      add_caster(s, world, mesh3d, material3d, global, joints);
  }
  add_extended_shadow_casters(s, world);
  const glm::mat4 light_view = light_view_matrix(light->toward);
  for (std::uint32_t c = 0; c < sh.splits.count; ++c) {
    cull_cascade(sh, light_view, c);
    build_draws(sh, s.instances, c);
  }
  upload_shadow_uniforms(sh, camera, &*light);
}

void draw_shadow_maps(RenderState& s) {
  ShadowState& sh = s.shadows;
  if (sh.texture == 0) ensure_map(sh, 1, 1);
  if (sh.light >= 0) {
    glBindFramebuffer(GL_FRAMEBUFFER, sh.fbo);
    glViewport(0, 0, GLsizei(sh.size), GLsizei(sh.size));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Both faces: thin and open meshes must cast too.
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_CLAMP);
    for (std::uint32_t c = 0; c < sh.splits.count; ++c) draw_cascade(s, c);
    glDisable(GL_DEPTH_CLAMP);
    glBindVertexArray(0);
    glUseProgram(0);
  }
  glBindBufferBase(GL_UNIFORM_BUFFER, SHADOW_UNIFORM_BINDING, sh.ubo);
  glActiveTexture(GL_TEXTURE0 + SHADOW_MAP_TEXTURE_UNIT);
  glBindTexture(GL_TEXTURE_2D_ARRAY, sh.texture);
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, s.hdr_fbo);
  glViewport(0, 0, GLsizei(s.target_size.x), GLsizei(s.target_size.y));
}

void release_shadows(ShadowState& sh) {
  for (auto& p : sh.programs) {
    if (p && p->id) glDeleteProgram(p->id);
  }
  if (sh.texture) glDeleteTextures(1, &sh.texture);
  if (sh.fbo) glDeleteFramebuffers(1, &sh.fbo);
  if (sh.ubo) glDeleteBuffers(1, &sh.ubo);
  sh = ShadowState{};
}

std::vector<std::string> shadow_program_failures(RenderState& s) {
  std::vector<std::string> failures;
  for (const bool skinned : {false, true}) {
    if (shadow_program(s.shadows, skinned) == nullptr) {
      failures.push_back(std::string("shadow caster") + (skinned ? " (skinned)" : "") + ": " +
                         s.shadows.program_errors[skinned ? 1 : 0]);
    }
  }
  return failures;
}

}  // namespace eng
