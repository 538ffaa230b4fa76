// One frame: camera and lights, culled and sorted draws, the HDR scene pass,
// gizmos, the tonemapping resolve, overlays and screenshots.
#include "eng/render/renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

#include "eng/core/log.hpp"
#include "eng/ecs/messages.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/color.hpp"
#include "eng/render/gizmos.hpp"
#include "eng/render/image_data.hpp"
#include "eng/render/light.hpp"
#include "eng/render/quality.hpp"
#include "eng/render/render_state.hpp"
#include "eng/render/screenshot.hpp"
#include "eng/render/skin.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/window/gl_context.hpp"

namespace eng {

namespace {

// Matches the Frame block of shader_sources.cpp (std140: every member 16-byte aligned).
struct FrameUniforms {
  glm::mat4 view_projection;
  // The w component carries the exposure scale, the same factor already multiplied into the
  // ambient, directional and point light colours below.
  glm::vec4 camera_position;
  glm::vec4 ambient;
  glm::vec4 environment;
  glm::vec4 fog_color;
  // rgb is premultiplied by the fog light colour's alpha, and w holds the exponent. Both fog
  // members stay zero when the camera has no fog.
  glm::vec4 fog_light_color;
  // x counts directional lights and y point lights. y is 0 when detailed shading is off, even
  // though the point arrays are still filled, because those lights then arrive through
  // folded_lights.
  glm::ivec4 light_counts;
  // xyz points from the surface toward the light, and w is 0.
  glm::vec4 directional_direction[MAX_DIRECTIONAL_LIGHTS];
  glm::vec4 directional_color[MAX_DIRECTIONAL_LIGHTS];
  glm::vec4 point_position[MAX_POINT_LIGHTS];
  glm::vec4 point_color[MAX_POINT_LIGHTS];
  // Sum of folded_point_light over the gathered lights when detailed shading is off, otherwise
  // zero, so a light is counted in one of the two ways and not in both.
  glm::vec4 folded_lights;
};

static_assert(sizeof(StrokeVertex) == 13 * sizeof(float),
              "gizmo quads are uploaded as packed floats");

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

ChangeWindow read_window(const World& world) { return ChangeWindow{0, world.change_tick()}; }

// Rejects the sphere once its centre lies more than a radius behind one plane, which assumes
// inward-facing planes with unit normals. With a signed distance of -3, radius 2 is rejected and
// radius 3 is kept. The test is conservative: a sphere just outside a corner can still pass.
bool sphere_visible(const Frustum& f, glm::vec3 centre, float radius) {
  for (const glm::vec4& p : f.planes) {
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
  }
  return true;
}

bool visible_skinned(const Frustum& frustum, const GpuMesh& gpu,
                     const std::vector<glm::mat4>& joints) {
  const std::optional<Aabb> box = skinned_bounds(gpu.joint_bounds, joints);
  // Without a posed box there is nothing to test, so the mesh counts as visible. The identity
  // matrix is passed because the joints have already placed the box in the world.
  return !box || intersects(frustum, *box, glm::mat4(1.0f));
}

// Picks the active camera with the lowest order and gathers what the passes need from it. Neither
// size component may be zero, which draw_frame checks before calling. The aspect ratio comes from
// the window's size, not the scaled scene size, so a reduced render scale does not distort the
// picture.
std::optional<FrameCamera> find_camera(World& world, glm::uvec2 size) {
  Query<const Camera3d&, const Projection&, const GlobalTransform&, Option<const Exposure&>,
        Option<const Tonemapping&>, Option<const DistanceFog&>>
      cameras(world, read_window(world));
  std::optional<Entity> chosen;
  int order = 0;
  for (auto [entity, camera, projection, global, exposure, tonemapping, fog] : cameras) {
    // The >= makes the first camera met win a tie: with orders 2, 0, 0 the second one is chosen.
    if (!camera.is_active || (chosen && camera.order >= order)) continue;
    chosen = entity;
    order = camera.order;
  }
  if (!chosen) return std::nullopt;
  const float aspect = float(size.x) / float(size.y);
  const Projection* projection = world.get<Projection>(*chosen);
  // Written only on a difference, so an unchanged window does not touch the component every frame.
  if (projection->aspect_ratio != aspect) world.get_mut<Projection>(*chosen)->aspect_ratio = aspect;
  // The components are fetched again after the write above, so the projection used below already
  // has the new aspect ratio.
  const auto [entity, camera, proj, global, exposure, tonemapping, fog] = *cameras.get(*chosen);
  FrameCamera out;
  out.entity = *chosen;
  out.view = view_matrix(global);
  out.view_projection = projection_matrix(proj) * out.view;
  out.projection = proj;
  out.position = global.translation();
  // A w of 0 leaves the camera's translation out of the direction, and normalising removes any
  // scale in its matrix.
  out.forward = glm::normalize(glm::vec3(global.matrix * glm::vec4(0, 0, -1, 0)));
  out.frustum = frustum_from_view_projection(out.view_projection);
  out.exposure = exposure_scale(exposure ? exposure->ev100 : Exposure::DEFAULT_EV100);
  const ClearColor* clear = world.resource<ClearColor>();
  // The camera's own clear colour wins, then the ClearColor resource, then the default of that
  // type.
  out.clear_color = camera.clear_color.value_or(clear ? clear->color : ClearColor{}.color);
  out.tonemapping = tonemapping ? *tonemapping : Tonemapping::AcesFitted;
  if (fog) out.fog = *fog;
  if (const Bloom* bloom = world.get<Bloom>(*chosen)) out.bloom = *bloom;
  if (const Smaa* smaa = world.get<Smaa>(*chosen)) out.smaa = *smaa;
  return out;
}

// Fills s.points with the lights whose range sphere touches the frustum, at most MAX_POINT_LIGHTS
// of them, so upload_frame_uniforms can index its fixed arrays by position in this list.
void gather_point_lights(RenderState& s, World& world, const FrameCamera& camera) {
  s.points.clear();
  Query<const PointLight&, const GlobalTransform&> lights(world, read_window(world));
  for (auto [entity, light, global] : lights) {
    const glm::vec3 p = global.translation();
    // Dropping ranges of zero or less also protects folded_point_light, which divides by the
    // squared range.
    if (light.range <= 0.0f || !sphere_visible(camera.frustum, p, light.range)) continue;
    const glm::vec3 d = p - camera.position;
    s.points.push_back(
        {glm::dot(d, d), glm::vec4(p, light.range),
         glm::vec4(light.color * point_light_candela(light.intensity) * camera.exposure, 0.0f)});
  }
  // A full sort is not needed: nth_element moves the nearest lights to the front in no particular
  // order, and the resize cuts off the rest. Squared distances order the same way as distances and
  // save the roots.
  if (s.points.size() > std::size_t(MAX_POINT_LIGHTS)) {
    std::nth_element(
        s.points.begin(), s.points.begin() + MAX_POINT_LIGHTS, s.points.end(),
        [](const PointCandidate& a, const PointCandidate& b) { return a.distance2 < b.distance2; });
    s.points.resize(MAX_POINT_LIGHTS);
  }
}

// What a lamp adds on average across its reach: its light at half its range on a
// surface turned 60 degrees from it, as diffuse light from everywhere.
glm::vec3 folded_point_light(const PointCandidate& light) {
  const float range = light.position.w;
  const float d2 = 0.25f * range * range;
  // The squared ratio of distance to range, 0.25 for whatever range is given. The window below is
  // therefore 1 - 0.0625 = 0.9375, or about 0.879 once squared.
  const float x = d2 / (range * range);
  const float window = std::clamp(1.0f - x * x, 0.0f, 1.0f);
  // Dividing by d2 is the inverse-square falloff, 0.5 is the cosine of 60 degrees and 1/pi the
  // diffuse factor. For a range of 10, d2 is 25 and the colour is scaled by about 0.0056.
  return glm::vec3(light.color) * (window * window / d2) * 0.5f / glm::pi<float>();
}

// Builds the whole Frame block on the CPU and uploads it in one call. It gathers the point lights
// itself, and it reads s.environment, so prepare_environment has to run first in the frame.
void upload_frame_uniforms(RenderState& s, World& world, const FrameCamera& camera) {
  const RenderQuality* quality = world.resource<RenderQuality>();
  // Without a RenderQuality resource the full path is taken, as with the other quality switches in
  // this file.
  const bool point_lights = quality == nullptr || quality->detailed_shading;
  // Zero initialisation matters: missing ambient light, missing fog and unused light slots all
  // reach the shader as zeros.
  FrameUniforms u{};
  u.view_projection = camera.view_projection;
  u.camera_position = glm::vec4(camera.position, camera.exposure);
  if (const AmbientLight* ambient = world.resource<AmbientLight>()) {
    u.ambient = glm::vec4(ambient->color * ambient->brightness * camera.exposure, 0.0f);
  }
  u.environment = environment_uniform(s.environment);
  if (camera.fog) {
    u.fog_color = glm::vec4(glm::vec3(camera.fog->color), camera.fog->density);
    u.fog_light_color = glm::vec4(
        glm::vec3(camera.fog->directional_light_color) * camera.fog->directional_light_color.a,
        camera.fog->directional_light_exponent);
  }
  int directional = 0;
  Query<const DirectionalLight&, const GlobalTransform&> suns(world, read_window(world));
  for (auto [entity, light, global] : suns) {
    // Lights beyond the array's size are left out in query order, with no ranking by brightness.
    if (directional == MAX_DIRECTIONAL_LIGHTS) break;
    // A light shines along its local -Z, so +Z turned into world space points back toward it.
    const glm::vec3 toward = glm::normalize(glm::vec3(global.matrix * glm::vec4(0, 0, 1, 0)));
    u.directional_direction[directional] = glm::vec4(toward, 0.0f);
    u.directional_color[directional] =
        glm::vec4(light.color * light.illuminance * camera.exposure, 0.0f);
    ++directional;
  }
  gather_point_lights(s, world, camera);
  for (std::size_t i = 0; i < s.points.size(); ++i) {
    u.point_position[i] = s.points[i].position;
    u.point_color[i] = s.points[i].color;
    // Each light's average contribution goes into one constant term, which spares the shader a
    // loop over lights per fragment.
    if (!point_lights) u.folded_lights += glm::vec4(folded_point_light(s.points[i]), 0.0f);
  }
  u.light_counts = glm::ivec4(directional, point_lights ? int(s.points.size()) : 0, 0, 0);
  s.stats.point_lights = s.points.size();
  glBindBuffer(GL_UNIFORM_BUFFER, s.frame_ubo);
  // Respecifying the store each frame lets the driver hand out fresh memory while the GPU may
  // still be reading the previous block.
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), &u, GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, FRAME_UNIFORM_BINDING, s.frame_ubo);
}

// Opaque draws sort by program, culling, material and mesh so state changes
// and batches line up; the key packs them in that order.
std::uint64_t opaque_key(const MaterialSlot& m, std::uint32_t material, std::uint32_t mesh) {
  // Features start at bit 56, culling is bit 55, material takes bits 28 to 51 and mesh bits 0 to
  // 27. Features 2 without culling, material 3 and mesh 5 give 0x0280000030000005. An index too
  // large for its field is cut off, which only worsens the order, since batch_end compares the
  // full indices.
  return (std::uint64_t(m.features) << 56) | (std::uint64_t(m.cull_back ? 0 : 1) << 55) |
         (std::uint64_t(material & 0xffffffu) << 28) | std::uint64_t(mesh & 0xfffffffu);
}

// Front to back in bands this deep, material order within a band, so runs of one mesh
// still batch while a CPU rasterizer's early depth test drops most hidden fragments.
constexpr float FRONT_TO_BACK_BAND = 4.0f;

// Signed distance along the view direction, not the straight-line distance, so a point behind the
// camera gives a negative value.
float bounds_depth(const GpuMesh& gpu, const glm::mat4& model, const FrameCamera& camera) {
  const glm::vec3 centre =
      gpu.bounds ? glm::vec3(model * glm::vec4(gpu.bounds->center(), 1.0f)) : glm::vec3(model[3]);
  return glm::dot(centre - camera.position, camera.forward);
}

// Must run before fill_instances, which numbers the instances in the sorted order.
void sort_opaque(RenderState& s, bool front_to_back) {
  if (!front_to_back) {
    std::sort(s.opaque.begin(), s.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
      return a.key != b.key ? a.key < b.key : a.depth < b.depth;
    });
    return;
  }
  // floor rather than a plain cast keeps the bands equally deep around the camera: depths 3 and -3
  // land in bands 0 and -1, where truncation would put both in 0. Depths 4.1 and 7.9 share band 1
  // and are then ordered by key.
  const auto band = [](float depth) { return int(std::floor(depth / FRONT_TO_BACK_BAND)); };
  std::sort(s.opaque.begin(), s.opaque.end(), [&](const DrawItem& a, const DrawItem& b) {
    const int x = band(a.depth), y = band(b.depth);
    if (x != y) return x < y;
    return a.key != b.key ? a.key < b.key : a.depth < b.depth;
  });
}

// Rebuilds the frame's draw lists: each visible entity gets its mesh and material slots, is
// culled, and lands in the opaque or transparent list. The scratch vectors are cleared rather than
// replaced, so they keep their memory between frames.
void collect_draws(RenderState& s, World& world, const FrameCamera& camera) {
  const RenderQuality* quality = world.resource<RenderQuality>();
  const bool front_to_back = quality != nullptr && quality->front_to_back;
  s.opaque.clear();
  s.transparent.clear();
  s.models.clear();
  s.skins.clear();
  Query<const Mesh3d&, const MeshMaterial3d&, const GlobalTransform&,
        Option<const SkinnedMeshJoints&>, Option<const InheritedVisibility&>,
        Option<const SeeThrough&>>
      draws(world, read_window(world));
  for (auto [entity, mesh3d, material3d, global, joints, shown, see_through] : draws) {
    // An entity without InheritedVisibility is treated as shown.
    if (shown != nullptr && !shown->visible) continue;
    if (see_through != nullptr && see_through->opacity <= 0.0f) continue;
    const auto mesh = mesh_slot(s, world, mesh3d.mesh);
    // The material is not looked up when the mesh has no slot, so an undrawable mesh does not
    // cause texture uploads through its material.
    const auto material_index = mesh ? material_slot(s, world, material3d.material) : std::nullopt;
    if (!material_index) continue;
    // The reference is taken after the slot lookups because these can add slots, and a growing
    // vector would leave an earlier reference dangling.
    const GpuMesh& gpu = s.meshes[*mesh].gpu;
    // All three conditions are needed. A skinnable mesh without joint matrices, or joints on a
    // mesh that cannot be skinned, is drawn rigidly with its global matrix.
    const bool skinned = joints != nullptr && !joints->matrices.empty() && gpu.skinnable;
    // Skinned vertices follow their joints, so their box is the posed one, already in world space.
    const bool outside =
        skinned ? !visible_skinned(camera.frustum, gpu, joints->matrices)
                : gpu.bounds && !intersects(camera.frustum, *gpu.bounds, global.matrix);
    if (outside) {
      ++s.stats.culled;
      continue;
    }
    const MaterialSlot* material = &s.materials[*material_index];
    DrawItem item;
    item.mesh = *mesh;
    item.material = *material_index;
    // The index is read before the push_back below, so it names the matrix about to be added. The
    // skin index works the same way.
    item.model = static_cast<std::uint32_t>(s.models.size());
    item.depth = glm::dot(global.translation() - camera.position, camera.forward);
    s.models.push_back(global.matrix);
    if (skinned) {
      item.skin = static_cast<std::int32_t>(s.skins.size());
      // Only a pointer is kept, so the joint component must stay where it is until fill_instances
      // has copied the matrices.
      s.skins.push_back(&joints->matrices);
    }
    if (see_through != nullptr) item.opacity = std::clamp(see_through->opacity, 0.0f, 1.0f);
    // An opaque material seen at reduced opacity needs blending, so it moves to the transparent
    // list and is sorted by depth.
    if (material->alpha_mode == AlphaMode::Opaque && item.opacity >= 1.0f) {
      // The skinned bit is added here because it belongs to the draw, not the material. draw_items
      // adds the same bit when it asks for the program, so the key groups draws by the variant
      // they really use.
      item.key = opaque_key(*material, item.material, item.mesh) |
                 (skinned ? std::uint64_t(FEATURE_SKINNED) << 56 : 0);
      // A mesh's middle rather than its origin: the arena's meshes all sit at the origin.
      if (front_to_back && !skinned) item.depth = bounds_depth(gpu, global.matrix, camera);
      s.opaque.push_back(item);
    } else {
      s.transparent.push_back(item);
    }
  }
  // Extended draws have to join before the sorts and before fill_instances, so that they are
  // ordered with the standard ones and get instance numbers too.
  collect_extended_draws(s, world, camera);
  sort_opaque(s, front_to_back);
  // Back to front; ties keep spawn order (model indices follow it), without
  // the buffer a stable sort would allocate every frame.
  std::sort(s.transparent.begin(), s.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.model < b.model;
  });
  s.stats.drawn = s.opaque.size() + s.transparent.size();
}

// Lays out the buffer in draw order, which is what lets a batch pass just its first instance
// number: its other matrices follow directly. Three opaque and two transparent draws take
// instances 0 to 4, that is texels 0 to 19, so the first joint matrix starts at texel 20.
// Reordering either list afterwards would break batches.
void fill_instances(RenderState& s) {
  s.instances.clear();
  std::uint32_t next = 0;
  for (std::vector<DrawItem>* list : {&s.opaque, &s.transparent}) {
    for (DrawItem& item : *list) {
      item.instance = next++;
      const glm::mat4& m = s.models[item.model];
      s.instances.insert(s.instances.end(), {m[0], m[1], m[2], m[3]});
    }
  }
  // Joint matrices follow the instances, MAX_JOINTS per skinned draw (unused ones identity).
  for (std::vector<DrawItem>* list : {&s.opaque, &s.transparent}) {
    for (DrawItem& item : *list) {
      if (item.skin < 0) continue;
      // Counted in vec4 texels, unlike item.instance, which counts whole matrices of four texels.
      item.joint_base = static_cast<std::uint32_t>(s.instances.size());
      const std::vector<glm::mat4>& joints = *s.skins[static_cast<std::size_t>(item.skin)];
      // The block has a fixed size, so joints past MAX_JOINTS are ignored and missing ones are
      // filled in.
      for (std::size_t j = 0; j < MAX_JOINTS; ++j) {
        const glm::mat4 m = j < joints.size() ? joints[j] : glm::mat4(1.0f);
        s.instances.insert(s.instances.end(), {m[0], m[1], m[2], m[3]});
      }
    }
  }
}

void upload_instances(RenderState& s) {
  glBindBuffer(GL_TEXTURE_BUFFER, s.instance_buffer);
  // The lower limit gives the buffer a usable store even in a frame that draws nothing.
  const std::size_t needed = std::max<std::size_t>(s.instances.size(), INSTANCE_TEXELS);
  if (needed > s.instance_capacity) {
    // At least doubling keeps reallocations rare: from 1000 texels, a need of 1100 grows the store
    // to 2000, and a need of 2500 to 2500.
    s.instance_capacity = std::max(needed, s.instance_capacity * 2);
    glBufferData(GL_TEXTURE_BUFFER, GLsizeiptr(s.instance_capacity * sizeof(glm::vec4)), nullptr,
                 GL_STREAM_DRAW);
    glBindTexture(GL_TEXTURE_BUFFER, s.instance_texture);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, s.instance_buffer);
  } else {
    // Orphan last frame's store so the driver need not wait for it.
    glBufferData(GL_TEXTURE_BUFFER, GLsizeiptr(s.instance_capacity * sizeof(glm::vec4)), nullptr,
                 GL_STREAM_DRAW);
  }
  glBufferSubData(GL_TEXTURE_BUFFER, 0, GLsizeiptr(s.instances.size() * sizeof(glm::vec4)),
                  s.instances.data());
  glBindBuffer(GL_TEXTURE_BUFFER, 0);
  glActiveTexture(GL_TEXTURE0 + INSTANCE_TEXTURE_UNIT);
  glBindTexture(GL_TEXTURE_BUFFER, s.instance_texture);
  // Unit 0 is made active again so that later texture binds do not replace the instance texture on
  // its own unit.
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace

void bind_material(World& world, const StandardProgram& program, const MaterialSlot& slot,
                   const StandardMaterial* base) {
  // Without `base` the asset must still exist, as the pointer is not checked. `base` replaces only
  // the uniform values: textures, culling and blend factors still come from the slot.
  const StandardMaterial& m =
      base ? *base : *world.resource<Assets<StandardMaterial>>()->get(slot.handle);
  glUniform4fv(program.base_color, 1, &m.base_color[0]);
  glUniform4fv(program.emissive, 1, &m.emissive[0]);
  glUniform4f(program.surface, m.perceptual_roughness, m.metallic, m.reflectance, 0.0f);
  glUniform4i(program.flags, m.fog_enabled ? 1 : 0, m.double_sided ? 1 : 0,
              m.flip_normal_map_y ? 1 : 0, m.alpha_mode == AlphaMode::Add ? 1 : 0);
  constexpr std::array<int, 3> UNITS{BASE_COLOR_TEXTURE_UNIT, NORMAL_MAP_TEXTURE_UNIT,
                                     EMISSIVE_TEXTURE_UNIT};
  for (std::size_t i = 0; i < UNITS.size(); ++i) {
    // A texture of 0 leaves the unit's old binding in place, which is harmless because the slot's
    // features leave out textures that are not available.
    if (slot.textures[i] == 0) continue;
    glActiveTexture(GLenum(GL_TEXTURE0 + UNITS[i]));
    glBindTexture(GL_TEXTURE_2D, slot.textures[i]);
  }
  glActiveTexture(GL_TEXTURE0);
  if (slot.cull_back) {
    glEnable(GL_CULL_FACE);
  } else {
    glDisable(GL_CULL_FACE);
  }
  // Additive blending ignores the alpha in its factors, while the other modes mix by it. The
  // factors have no effect on opaque draws, for which draw_items turns blending off.
  if (slot.alpha_mode == AlphaMode::Add) {
    glBlendFunc(GL_ONE, GL_ONE);
  } else {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
}

namespace {}  // namespace

// `first` must be a valid index. The result is at least first + 1, so the loop in draw_batches
// moves on each time. Meshes 7, 7, 7, 9 with all else equal give 3 from index 0. Extension is
// compared as well because the material index refers to different slots for extended kinds.
std::size_t batch_end(const std::vector<DrawItem>& items, std::size_t first) {
  std::size_t end = first + 1;
  if (items[first].skin >= 0) return end;
  while (end < items.size() && items[end].skin < 0 && items[end].mesh == items[first].mesh &&
         items[end].material == items[first].material &&
         items[end].extension == items[first].extension &&
         items[end].opacity == items[first].opacity) {
    ++end;
  }
  return end;
}

namespace {

void draw_items(RenderState& s, World& world, const std::vector<DrawItem>& items,
                bool transparent) {
  if (items.empty()) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Transparent surfaces are tested against the depth buffer but do not write to it, so one of
  // them cannot hide another drawn later.
  glDepthMask(transparent ? GL_FALSE : GL_TRUE);
  if (transparent) {
    glEnable(GL_BLEND);
  } else {
    glDisable(GL_BLEND);
  }
  s.stats.batches += draw_batches(
      s, items,
      [&](const MaterialSlot& slot, bool skinned) {
        return standard_program(s, slot.features | (skinned ? FEATURE_SKINNED : 0u));
      },
      [&](const StandardProgram& program, const MaterialSlot& slot, float opacity) {
        if (opacity >= 1.0f) {
          bind_material(world, program, slot);
          return;
        }
        // The fade is applied to a copy, so the shared asset keeps its alpha for other users. An
        // alpha of 0.8 at opacity 0.5 is drawn with 0.4.
        StandardMaterial faded = *world.resource<Assets<StandardMaterial>>()->get(slot.handle);
        faded.base_color.a *= opacity;
        bind_material(world, program, slot, &faded);
      },
      [&](const DrawItem& first, GLsizei count) { draw_extended(s, world, first, count); });
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
}

static_assert(MAX_GIZMO_COVERS == 4, "the gizmo fragment shader holds four covers");

// The covers in target pixels from the bottom-left corner, as the fragment shader sees them.
void upload_gizmo_covers(const RenderState& s, const std::vector<GizmoCover>& covers,
                         glm::uvec2 scene, glm::uvec2 window) {
  // The window size is raised to at least 1 so the division cannot be by zero.
  const glm::vec2 scale = glm::vec2(scene) / glm::vec2(glm::max(window, glm::uvec2(1u)));
  const float height = float(window.y);
  std::array<glm::vec4, MAX_GIZMO_COVERS> rects{};
  const std::size_t count = std::min(covers.size(), MAX_GIZMO_COVERS);
  for (std::size_t i = 0; i < count; ++i) {
    const GizmoCover& c = covers[i];
    // Covers count y downward from the top and GL counts it upward, so min and max swap roles. In
    // a window 600 high, y from 100 to 200 becomes 400 to 500, and at half scale 200 to 250.
    rects[i] =
        glm::vec4(c.min.x, height - c.max.y, c.max.x, height - c.min.y) * glm::vec4(scale, scale);
  }
  glUniform1i(s.gizmo_cover_count, GLint(count));
  glUniform4fv(s.gizmo_covers, GLsizei(MAX_GIZMO_COVERS), &rects[0][0]);
}

// `scene` is the target's size and `window` the window's, which the widths are given in.
void draw_gizmos(RenderState& s, World& world, const glm::mat4& view_projection, glm::uvec2 scene,
                 glm::uvec2 window) {
  const Gizmos* gizmos = world.resource<Gizmos>();
  if (gizmos == nullptr || gizmos->vertices().empty() || !gizmos->config.enabled ||
      !s.gizmo_program)
    return;
  std::vector<StrokeVertex>& quads = s.gizmo_quads;
  stroke_vertices(*gizmos, quads);
  const std::size_t bytes = quads.size() * sizeof(StrokeVertex);
  glBindBuffer(GL_ARRAY_BUFFER, s.gizmo_vbo);
  if (bytes > s.gizmo_capacity) {
    s.gizmo_capacity = std::max(bytes, s.gizmo_capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.gizmo_capacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), quads.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (gizmos->config.depth_test) {
    glEnable(GL_DEPTH_TEST);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  // Lines leave no depth behind, so transparent surfaces drawn afterwards are not cut out by them.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);  // a quad faces either way, by the line's direction on screen
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(s.gizmo_program);
  glUniformMatrix4fv(s.gizmo_view_projection, 1, GL_FALSE, &view_projection[0][0]);
  glUniform2f(s.gizmo_viewport, float(scene.x), float(scene.y));
  glUniform1f(s.gizmo_pixel_scale, float(scene.y) / float(std::max(window.y, 1u)));
  upload_gizmo_covers(s, gizmos->covers(), scene, window);
  glBindVertexArray(s.gizmo_vao);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(quads.size()));
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

Bloom bloom_for(Bloom bloom, const RenderQuality* quality) {
  // A limit of 0 means no limit, and a positive one can only lower the size: 512 with a limit of
  // 256 becomes 256, while 128 stays. The parameter is a copy, so the camera's component is not
  // changed.
  if (quality != nullptr && quality->bloom_mip_limit > 0)
    bloom.max_mip_dimension = std::min(bloom.max_mip_dimension, quality->bloom_mip_limit);
  return bloom;
}

// These numbers are the values of the tonemap program's curve uniform, so they have to change
// together with that shader. A value outside the enumerators falls back to the AcesFitted curve.
int curve_index(Tonemapping t) {
  switch (t) {
    case Tonemapping::None:
      return 0;
    case Tonemapping::Reinhard:
      return 1;
    case Tonemapping::AcesFitted:
      return 2;
  }
  return 2;
}

// The scene's own size: the window's scaled down by the quality's render scale.
glm::uvec2 scene_size(const RenderQuality* quality, glm::uvec2 window) {
  const float scale = quality ? std::clamp(quality->render_scale, 0.25f, 1.0f) : 1.0f;
  if (scale >= 1.0f) return window;
  // A 1920 by 1080 window at 0.5 gives 960 by 540. The lower bound matters for tiny windows: 1
  // pixel at 0.25 rounds to 0, which is no valid target size.
  return glm::max(glm::uvec2(glm::round(glm::vec2(window) * scale)), glm::uvec2(1));
}

// Tonemaps the HDR colour into `target`, which is the window when 0 but may also be the SMAA input
// or the smaller LDR target. `size` must be that target's size.
void resolve_to_window(RenderState& s, glm::uvec2 size, Tonemapping tonemapping, GLuint target) {
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, GLsizei(size.x), GLsizei(size.y));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  // Without the program nothing is drawn, but the target stays bound with its viewport set.
  if (!s.tonemap_program) return;
  glUseProgram(s.tonemap_program);
  glUniform1i(s.tonemap_curve, curve_index(tonemapping));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, s.hdr_color);
  glBindVertexArray(s.empty_vao);
  // The empty vertex array supplies no attributes, so the vertex shader has to make the three
  // corners from the vertex number.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

// A scene smaller than the window is tonemapped at its own size and stretched by a
// blit, which costs a CPU rasterizer far less per window pixel than the curve does.
// (A blit cannot write a multisampled window, and SMAA wants the window's size.)
void resolve_scene(RenderState& s, World& world, glm::uvec2 scene, glm::uvec2 window,
                   Tonemapping tonemapping, GLuint smaa_target) {
  const GlContext* context = world.resource<GlContext>();
  const bool blit =
      scene != window && smaa_target == 0 && (context == nullptr || context->msaa_samples() <= 1);
  if (!blit) {
    resolve_to_window(s, window, tonemapping, smaa_target);
    return;
  }
  resize_ldr_target(s, scene);
  resolve_to_window(s, scene, tonemapping, s.ldr_fbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.ldr_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, GLint(scene.x), GLint(scene.y), 0, 0, GLint(window.x), GLint(window.y),
                    GL_COLOR_BUFFER_BIT, GL_LINEAR);
  // Binds the window for reading and drawing alike, and the next line restores the window's
  // viewport, because the resolve above left it at the scene's size and the overlays draw next.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, GLsizei(window.x), GLsizei(window.y));
}

// Used when there is no active camera. The colour is encoded by hand because GL_FRAMEBUFFER_SRGB
// is off and this path skips the tonemapping resolve.
void clear_window(World& world, glm::uvec2 size) {
  const ClearColor* clear = world.resource<ClearColor>();
  const glm::vec4 c =
      linear_to_srgb(glm::clamp(clear ? clear->color : ClearColor{}.color, 0.0f, 1.0f));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, GLsizei(size.x), GLsizei(size.y));
  glClearColor(c.r, c.g, c.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void take_screenshots(RenderState& s, glm::uvec2 size) {
  if (s.pending_screenshots.empty()) return;
  // Widening the first factor makes the whole product std::size_t, so large windows do not
  // overflow 32 bits. 1920 by 1080 needs 8,294,400 bytes.
  s.readback.resize(std::size_t(size.x) * size.y * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, GLsizei(size.x), GLsizei(size.y), GL_RGBA, GL_UNSIGNED_BYTE,
               s.readback.data());
  // GL returns the bottom row first, while the saved image starts at the top.
  flip_rows(s.readback, size.x, size.y, 4);
  // Alpha is byte 3 of each pixel. What blending left there in the window means nothing, so the
  // picture is made fully opaque.
  for (std::size_t i = 3; i < s.readback.size(); i += 4) s.readback[i] = 255;
  for (const std::string& path : s.pending_screenshots) {
    if (const auto error = save_screenshot(path, size.x, size.y, s.readback)) {
      log::logger("eng::render")->error("screenshot {} not saved: {}", path, describe(*error));
    } else {
      log::logger("eng::render")->info("screenshot saved to {}", path);
    }
  }
  // Failed saves are dropped too, so a bad path is reported once and not tried again every frame.
  s.pending_screenshots.clear();
}

}  // namespace

void OverlayPasses::add(OverlayPass pass) {
  // Inserts after passes of equal z, so they draw in the order they were added: adding z 1 to 0,
  // 1, 1, 2 places it at index 3. The binary search relies on `passes` staying sorted.
  const auto at = std::upper_bound(passes.begin(), passes.end(), pass.z,
                                   [](float z, const OverlayPass& p) { return z < p.z; });
  passes.insert(at, std::move(pass));
}

// No GL call happens here, so a Renderer can be made before there is a context. init_gl runs on
// the first draw or when the programs are compiled.
Renderer::Renderer() : state_(std::make_unique<RenderState>()) {}
// The moves are defaulted here, where RenderState is a complete type. A moved-from Renderer holds
// a null state_, which the destructor checks for.
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;
Renderer::~Renderer() {
  // GL objects die with their context; deleting them needs it current.
  if (state_ && state_->gl_ready && SDL_GL_GetCurrentContext() != nullptr) release_gl(*state_);
}

const RenderStats& Renderer::stats() const { return state_->stats; }

void Renderer::drop_screenshot_requests() {
  for (const std::string& path : state_->pending_screenshots) {
    log::logger("eng::render")->warn("screenshot {} not taken: there is no window", path);
  }
  state_->pending_screenshots.clear();
}

// Runs whether or not the frame is drawn, so asset changes and screenshot requests are picked up
// even while drawing is skipped.
void Renderer::collect_messages(World& world) {
  apply_asset_events(*state_, world);
  const Messages<ScreenshotRequest>* requests = world.resource<Messages<ScreenshotRequest>>();
  if (requests == nullptr) return;
  requests->for_each_from(state_->screenshot_cursor, [&](const ScreenshotRequest& r) {
    state_->pending_screenshots.push_back(r.path);
  });
  // The cursor moves past everything just read, so the next call does not queue the same requests
  // again.
  state_->screenshot_cursor = requests->next_id();
}

// Needs a current GL context. An empty window returns before anything changes, so the last stats
// and the waiting screenshots are kept.
void Renderer::draw_frame(World& world, glm::uvec2 size) {
  RenderState& s = *state_;
  if (size.x == 0 || size.y == 0) return;
  if (!s.gl_ready) init_gl(s);
  // Started after init_gl, so the one-time set-up does not count toward the first frame's timings.
  const auto start = std::chrono::steady_clock::now();
  // The first frame drawn is number 1, which keeps it apart from the 0 that a new MaterialSlot
  // holds.
  ++s.frame;
  s.stats = RenderStats{};
  // The resolve writes sRGB-encoded values itself.
  glDisable(GL_FRAMEBUFFER_SRGB);
  if (const auto camera = find_camera(world, size)) {
    prepare_environment(s.environment, world, *camera, s.empty_vao);
    const RenderQuality* quality = world.resource<RenderQuality>();
    // Both flags must be set before collect_draws, whose slot lookups resolve materials and upload
    // meshes and images for this frame.
    s.low_shading = quality != nullptr && !quality->detailed_shading;
    s.cpu_mipmaps = quality != nullptr && !quality->gpu_mipmaps;
    const glm::uvec2 scene = scene_size(quality, size);
    resize_hdr_target(s, scene, scene != size);
    glBindFramebuffer(GL_FRAMEBUFFER, s.hdr_fbo);
    glViewport(0, 0, GLsizei(scene.x), GLsizei(scene.y));
    glClearColor(camera->clear_color.r, camera->clear_color.g, camera->clear_color.b, 1.0f);
    glClearDepth(1.0);
    // glClear obeys the depth mask, so with writes left off the old depth would survive.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Absent attributes read these constants (they are context state, not VAO state).
    glVertexAttrib3f(ATTRIBUTE_NORMAL, 0.0f, 1.0f, 0.0f);
    glVertexAttrib2f(ATTRIBUTE_UV0, 0.0f, 0.0f);
    glVertexAttrib4f(ATTRIBUTE_COLOR, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(ATTRIBUTE_TANGENT, 1.0f, 0.0f, 0.0f, 1.0f);
    upload_frame_uniforms(s, world, *camera);
    collect_draws(s, world, *camera);
    fill_instances(s);
    collect_shadow_casters(s, world, *camera);
    s.stats.prepare_seconds = seconds_since(start);
    // The instance texture has to hold this frame's matrices before any pass draws from it.
    upload_instances(s);
    draw_shadow_maps(s);
    draw_ambient_occlusion(s, world, *camera);
    // draw_items binds no framebuffer itself, so the passes above must leave the HDR target and
    // the scene's viewport in place.
    draw_items(s, world, s.opaque, false);
    draw_skybox(s.environment, *camera, s.empty_vao);
    // Gizmos come after the opaque draws, so that depth-tested lines are hidden by solid surfaces,
    // and before the transparent ones, which blend over them.
    draw_gizmos(s, world, camera->view_projection, scene, size);
    draw_items(s, world, s.transparent, true);
    glUseProgram(0);
    // Bloom works on the HDR colour, so it has to come before the tonemapping resolve.
    if (camera->bloom && (quality == nullptr || quality->bloom))
      apply_bloom(s.post, bloom_for(*camera->bloom, quality), s.hdr_fbo, s.hdr_color, scene,
                  s.empty_vao, quality == nullptr || quality->bloom_soft_composite);
    const bool smaa = camera->smaa && (quality == nullptr || quality->smaa);
    // SMAA filters the tonemapped picture, so the resolve goes into its input texture first. A
    // result of 0 sends the resolve straight to the window and skips the filter below.
    const GLuint ldr = smaa ? smaa_input(s.post, size) : 0;
    resolve_scene(s, world, scene, size, camera->tonemapping, ldr);
    if (ldr != 0) apply_smaa(s.post, *camera->smaa, size, s.empty_vao);
  } else {
    clear_window(world, size);
  }
  if (const OverlayPasses* overlays = world.resource<OverlayPasses>()) {
    // Overlays are drawn with or without a camera, in the z order kept by add, and at the window's
    // full size whatever the render scale.
    for (const OverlayPass& pass : overlays->passes) {
      if (pass.draw) pass.draw(world, size);
    }
  }
  // Taken last, so the pictures include the overlays.
  take_screenshots(s, size);
  s.stats.frame_seconds = seconds_since(start);
}

std::vector<std::string> Renderer::compile_all_programs() {
  RenderState& s = *state_;
  if (!s.gl_ready) init_gl(s);
  std::vector<std::string> failures;
  // Each number below the variant count is itself a feature mask, so the loop covers every
  // combination.
  for (std::uint32_t f = 0; f < SHADER_VARIANT_COUNT; ++f) {
    if (standard_program(s, f) == nullptr) {
      failures.push_back("standard material variant " + std::to_string(f) + ": " +
                         s.program_errors[f]);
    }
  }
  if (!s.tonemap_program) failures.push_back("tonemap");
  if (!s.gizmo_program) failures.push_back("gizmo");
  // Post programs are not built by init_gl alone, so they are initialised here before their
  // failures are read.
  init_post(s.post);
  failures.insert(failures.end(), s.post.failures.begin(), s.post.failures.end());
  environment_program_failures(s.environment, failures);
  for (std::string& f : shadow_program_failures(s)) failures.push_back(std::move(f));
  for (std::string& f : ssao_program_failures(s)) failures.push_back(std::move(f));
  return failures;
}

// Runs one frame: messages first, then the drawing, then the clearing of the gizmos. Without a
// Renderer it returns at once and leaves the gizmos alone.
void render_frame(World& world) {
  Renderer* renderer = world.resource_mut_quiet<Renderer>();
  if (renderer == nullptr) return;
  renderer->collect_messages(world);
  const RenderSurface* surface = world.resource<RenderSurface>();
  // When a window exists but drawing is skipped, neither branch runs and the screenshot requests
  // wait for the next drawn frame.
  if (surface != nullptr && !surface->skip_drawing) {
    renderer->draw_frame(world, surface->size);
  } else if (!world.has_resource<GlContext>()) {
    // Headless: no frame will ever be drawn, so requests are dropped, not kept forever.
    renderer->drop_screenshot_requests();
  }
  // Gizmos are immediate: what was recorded for this frame is gone after it.
  if (Gizmos* gizmos = world.resource_mut_quiet<Gizmos>()) gizmos->clear();
}

}  // namespace eng
