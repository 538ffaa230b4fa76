// The shadow pass: the shadowed light, its fitted cascades, caster lists per
// cascade and the depth array they are drawn into.
#include "eng/render/shadow_pass.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "eng/core/log.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/light.hpp"
#include "eng/render/primitives.hpp"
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
  std::optional<Aabb> region;  // its CachedShadowRegion
};

ChangeWindow read_window(const World& world) { return ChangeWindow{0, world.change_tick()}; }

// The first shadowed light among those the Frame block holds, in the same order.
std::optional<ShadowLight> find_shadow_light(World& world) {
  Query<const DirectionalLight&, const GlobalTransform&, Option<const CascadeShadowConfig&>,
        Option<const CachedShadowRegion&>>
      suns(world, read_window(world));
  int index = 0;
  for (auto [entity, light, global, config, region] : suns) {
    if (index == MAX_DIRECTIONAL_LIGHTS) break;
    if (light.shadows_enabled) {
      ShadowLight out;
      out.index = index;
      out.toward = glm::normalize(glm::vec3(global.matrix * glm::vec4(0, 0, 1, 0)));
      out.depth_bias = light.shadow_depth_bias;
      out.normal_bias = light.shadow_normal_bias;
      if (config) out.config = *config;
      if (region) out.region = region->box;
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

// A unit sphere of few triangles, uploaded once into a mesh slot no asset names.
std::uint32_t ellipsoid_mesh(RenderState& s) {
  ShadowState& sh = s.shadows;
  if (sh.ellipsoid_mesh < 0) {
    MeshSlot slot;
    slot.dirty = false;
    slot.drawable = upload_mesh(capsule(1.0f, 0.0f, 10, 6), slot.gpu);
    sh.ellipsoid_mesh = static_cast<std::int32_t>(s.meshes.size());
    s.meshes.push_back(std::move(slot));
  }
  return static_cast<std::uint32_t>(sh.ellipsoid_mesh);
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
    if (s.shadows.simple_skinned && posed) {
      caster.mesh = ellipsoid_mesh(s);
      caster.model = glm::scale(glm::translate(glm::mat4(1.0f), posed->center()),
                                glm::max(posed->half_extents(), glm::vec3(1e-3f)));
      s.shadows.casters.push_back(caster);
      return;
    }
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
void build_draws(const std::vector<ShadowCaster>& casters, const std::vector<std::uint32_t>& list,
                 std::vector<glm::vec4>& instances, std::vector<ShadowDraw>& draws) {
  draws.clear();
  for (const std::uint32_t i : list) {
    const ShadowCaster& caster = casters[i];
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

std::uint64_t caster_key(const ShadowCaster& caster) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  const auto mix = [&h](std::uint32_t word) {
    h ^= word;
    h *= 0x100000001b3ull;
  };
  mix(caster.mesh);
  const float* m = &caster.model[0][0];
  for (int i = 0; i < 16; ++i) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &m[i], sizeof bits);
    mix(bits);
  }
  return h;
}

// Frames a caster must keep its place before the still depth takes it in: what moves now and
// then (a door, a placed device) is not drawn again into it every time it stops.
constexpr std::uint32_t STILL_FRAMES = 15;

std::size_t triangles(const RenderState& s, std::uint32_t mesh, std::uint32_t count) {
  const GpuMesh& gpu = s.meshes[mesh].gpu;
  return std::size_t(gpu.mode == GL_TRIANGLES ? gpu.count / 3 : 0) * count;
}

// Marks the casters in `keyed` (sorted) whose keys `keys` (sorted) holds, one caster a key;
// false when a key has no caster left.
bool match_keys(const std::vector<std::pair<std::uint64_t, std::uint32_t>>& keyed,
                const std::vector<std::uint64_t>& keys, std::vector<std::uint8_t>& marked) {
  bool all = true;
  std::size_t j = 0;
  for (const std::uint64_t key : keys) {
    while (j < keyed.size() && keyed[j].first < key) ++j;
    if (j < keyed.size() && keyed[j].first == key) {
      marked[keyed[j++].second] = 1;
    } else {
      all = false;
    }
  }
  return all;
}

// The texel rect a caster's sphere covers in the cached map, a texel wider for the filtered
// lookups; the whole map when it is unbounded.
glm::ivec4 caster_rect(const ShadowCaster& caster, const glm::mat4& view_projection,
                       std::uint32_t size) {
  const int side = int(size);
  if (!std::isfinite(caster.sphere.w)) return {0, 0, side, side};
  const glm::vec4 clip = view_projection * glm::vec4(glm::vec3(caster.sphere), 1.0f);
  // Clip units per metre along the map's two axes (the light's view is a rotation).
  const glm::vec2 scale(
      glm::length(glm::vec3(view_projection[0][0], view_projection[1][0], view_projection[2][0])),
      glm::length(glm::vec3(view_projection[0][1], view_projection[1][1], view_projection[2][1])));
  const float half = float(size) * 0.5f;
  const glm::vec2 centre = (glm::vec2(clip) + 1.0f) * half;
  const glm::vec2 reach = caster.sphere.w * scale * half;
  const glm::ivec2 lo = glm::clamp(glm::ivec2(glm::floor(centre - reach)) - 1, 0, side);
  const glm::ivec2 hi = glm::clamp(glm::ivec2(glm::ceil(centre + reach)) + 1, 0, side);
  return {lo.x, lo.y, std::max(hi.x - lo.x, 0), std::max(hi.y - lo.y, 0)};
}

// Each caster's frames in place: one more than last frame's age of its key, 0 for a key that is
// new (each of last frame's keys ages one caster).
void age_casters(CachedShadow& cache) {
  cache.next_ages.clear();
  std::size_t j = 0;
  for (const auto& [key, i] : cache.keyed) {
    while (j < cache.ages.size() && cache.ages[j].first < key) ++j;
    std::uint32_t age = 0;
    if (j < cache.ages.size() && cache.ages[j].first == key) age = cache.ages[j++].second + 1;
    cache.age[i] = age;
    cache.next_ages.emplace_back(key, age);
  }
  std::swap(cache.ages, cache.next_ages);
}

// Whether the still depth must be drawn again: its fit changed, one of its casters moved or left,
// or a caster it lacks has stood still long enough. Marks the casters it holds.
bool still_depth_stale(const ShadowState& sh, CachedShadow& cache) {
  if (cache.texture == 0 || cache.size != sh.size || cache.fit != sh.fits[0].view_projection ||
      !match_keys(cache.keyed, cache.still, cache.marks)) {
    return true;
  }
  for (const auto& entry : cache.keyed) {
    const std::uint32_t i = entry.second;
    if (cache.marks[i] == 0 && cache.age[i] >= STILL_FRAMES) return true;
  }
  return false;
}

// Splits the cached map's casters into the still depth's (drawn only when it is stale, then with
// every caster that has stood still long enough) and those drawn every frame.
void plan_cached_draws(RenderState& s) {
  ShadowState& sh = s.shadows;
  CachedShadow& cache = sh.cache;
  cache.keyed.clear();
  for (const std::uint32_t i : sh.visible[0]) {
    if (sh.casters[i].joint_base < 0) cache.keyed.emplace_back(caster_key(sh.casters[i]), i);
  }
  std::sort(cache.keyed.begin(), cache.keyed.end());
  cache.marks.assign(sh.casters.size(), 0);
  cache.age.assign(sh.casters.size(), 0);
  age_casters(cache);
  cache.redraw = still_depth_stale(sh, cache);
  if (cache.redraw) {
    std::fill(cache.marks.begin(), cache.marks.end(), std::uint8_t(0));
    cache.still.clear();
    for (const auto& [key, i] : cache.keyed) {
      if (cache.age[i] < STILL_FRAMES) continue;
      cache.marks[i] = 1;
      cache.still.push_back(key);
    }
  }
  cache.still_list.clear();
  cache.moving_list.clear();
  for (const std::uint32_t i : sh.visible[0])
    (cache.marks[i] != 0 ? cache.still_list : cache.moving_list).push_back(i);
  cache.still_draws.clear();
  if (cache.redraw) build_draws(sh.casters, cache.still_list, s.instances, cache.still_draws);
  build_draws(sh.casters, cache.moving_list, s.instances, sh.draws[0]);
  cache.restore.clear();
  if (!cache.redraw) std::swap(cache.restore, cache.drawn);
  cache.drawn.clear();
  for (const std::uint32_t i : cache.moving_list)
    cache.drawn.push_back(caster_rect(sh.casters[i], sh.fits[0].view_projection, sh.size));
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

void draw_casters(RenderState& s, const std::vector<ShadowDraw>& draws,
                  const glm::mat4& view_projection) {
  ShadowState& sh = s.shadows;
  const ShadowProgram* current = nullptr;
  for (const ShadowDraw& draw : draws) {
    const ShadowProgram* program = shadow_program(sh, draw.joint_base >= 0);
    if (program == nullptr) continue;
    if (program != current) {
      current = program;
      glUseProgram(program->id);
      glUniformMatrix4fv(program->view_projection, 1, GL_FALSE, &view_projection[0][0]);
    }
    const GpuMesh& gpu = s.meshes[draw.mesh].gpu;
    glBindVertexArray(gpu.vao);
    glUniform1i(program->instance_base, GLint(draw.instance));
    if (draw.joint_base >= 0) glUniform1i(program->joint_base, draw.joint_base);
    draw_mesh_instanced(gpu, GLsizei(draw.count));
    s.stats.shadow_triangles += triangles(s, draw.mesh, draw.count);
  }
}

void draw_cascade(RenderState& s, std::uint32_t c) {
  ShadowState& sh = s.shadows;
  glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, sh.texture, 0, GLint(c));
  glClear(GL_DEPTH_BUFFER_BIT);
  draw_casters(s, sh.draws[c], sh.fits[c].view_projection);
}

void ensure_still_map(CachedShadow& cache, std::uint32_t size) {
  if (cache.texture != 0 && cache.size == size) return;
  if (cache.texture == 0) {
    glGenTextures(1, &cache.texture);
    glGenFramebuffers(1, &cache.fbo);
  }
  glBindTexture(GL_TEXTURE_2D, cache.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, GLsizei(size), GLsizei(size), 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, cache.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, cache.texture, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  CHECK(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE,
        "the still shadow target must be complete");
  cache.size = size;
}

// Copies a rect of the still depth into the map's layer.
void restore_rect(const CachedShadow& cache, GLuint map_fbo, const glm::ivec4& r) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, cache.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, map_fbo);
  glBlitFramebuffer(r.x, r.y, r.x + r.z, r.y + r.w, r.x, r.y, r.x + r.z, r.y + r.w,
                    GL_DEPTH_BUFFER_BIT, GL_NEAREST);
}

// The cached map: the still depth drawn again when stale and copied whole, else only where the
// last frame's moving casters were; then this frame's moving casters over it.
void draw_cached_map(RenderState& s) {
  ShadowState& sh = s.shadows;
  CachedShadow& cache = sh.cache;
  const glm::mat4& fit = sh.fits[0].view_projection;
  glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, sh.texture, 0, 0);
  glDisable(GL_SCISSOR_TEST);
  if (cache.redraw) {
    ensure_still_map(cache, sh.size);
    glBindFramebuffer(GL_FRAMEBUFFER, cache.fbo);
    glClear(GL_DEPTH_BUFFER_BIT);
    draw_casters(s, cache.still_draws, fit);
    cache.fit = fit;
    const int side = int(sh.size);
    restore_rect(cache, sh.fbo, {0, 0, side, side});
  } else {
    for (const glm::ivec4& r : cache.restore) {
      if (r.z > 0 && r.w > 0) restore_rect(cache, sh.fbo, r);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, sh.fbo);
  draw_casters(s, sh.draws[0], fit);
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
  const RenderQuality* found = world.resource<RenderQuality>();
  const RenderQuality quality = found ? *found : RenderQuality{};
  sh.cached = light && quality.shadow_cache && light->region.has_value();
  sh.simple_skinned = quality.simple_skinned_shadows;
  // The following cascades overwrite the map: the still depth must be drawn again after them.
  if (!sh.cached) sh.cache.fit = glm::mat4(0.0f);
  if (!light) {
    upload_shadow_uniforms(sh, camera, nullptr);
    return;
  }
  const std::uint32_t size = std::max<std::uint32_t>(quality.shadow_map_size, 1);
  if (sh.cached) {
    sh.splits = CascadeSplits{};
    sh.splits.count = 1;
    sh.splits.bounds[0] = {0.0f, std::numeric_limits<float>::max()};
    ensure_map(sh, size, 1);
    sh.fits[0] = fit_region(light->toward, *light->region, sh.size);
  } else {
    CascadeShadowConfig config = light->config;
    config.num_cascades = std::min(config.num_cascades, std::max(quality.shadow_cascades, 1u));
    if (quality.shadow_distance > 0.0f)
      config.maximum_distance = std::min(config.maximum_distance, quality.shadow_distance);
    sh.splits = cascade_splits(config);
    ensure_map(sh, size, sh.splits.count);
    const glm::mat4 camera_world = glm::inverse(camera.view);
    for (std::uint32_t c = 0; c < sh.splits.count; ++c) {
      sh.fits[c] =
          fit_cascade(light->toward, camera_world, camera.projection, sh.splits.bounds[c], sh.size);
    }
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
  for (std::uint32_t c = 0; c < sh.splits.count; ++c) cull_cascade(sh, light_view, c);
  if (sh.cached) {
    plan_cached_draws(s);
  } else {
    for (std::uint32_t c = 0; c < sh.splits.count; ++c)
      build_draws(sh.casters, sh.visible[c], s.instances, sh.draws[c]);
  }
  upload_shadow_uniforms(sh, camera, &*light);
}

void draw_shadow_maps(RenderState& s) {
  ShadowState& sh = s.shadows;
  if (sh.texture == 0) ensure_map(sh, 1, 1);
  // A cached map with nothing moving over it is left as it is: binding it as a target again
  // costs a CPU rasterizer a pass over its texels.
  const bool unchanged =
      sh.cached && !sh.cache.redraw && sh.cache.restore.empty() && sh.draws[0].empty();
  if (sh.light >= 0 && !unchanged) {
    glBindFramebuffer(GL_FRAMEBUFFER, sh.fbo);
    glViewport(0, 0, GLsizei(sh.size), GLsizei(sh.size));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Both faces: thin and open meshes must cast too.
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_CLAMP);
    if (sh.cached) {
      draw_cached_map(s);
    } else {
      for (std::uint32_t c = 0; c < sh.splits.count; ++c) draw_cascade(s, c);
    }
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
  if (sh.cache.texture) glDeleteTextures(1, &sh.cache.texture);
  if (sh.cache.fbo) glDeleteFramebuffers(1, &sh.cache.fbo);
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
