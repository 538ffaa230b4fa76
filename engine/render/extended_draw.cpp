// Drawing extended materials: their programs (the standard vertex stage with
// the extension's fragment shader after the standard include), per-material
// uniform buffers and textures, and their draws in the frame's lists.
#include <algorithm>
#include <cstring>

#include "eng/asset/shader_source.hpp"
#include "eng/core/log.hpp"
#include "eng/ecs/messages.hpp"
#include "eng/render/extended_material.hpp"
#include "eng/render/render_state.hpp"

namespace eng {

namespace {

// Prepended (after the standard fragment library) to every extension shader.
constexpr const char* EXTENSION_INCLUDE = R"(
// Material extension include. Above: the standard inputs (v_world_position,
// v_normal, v_uv0, v_color, v_tangent), the base material's uniforms
// (u_base_color, u_emissive, u_surface, u_flags), the Frame block, the output
// frag_color, the PBR functions (shade, env_brdf, surface_normal), apply_fog
// and standard_color(base, emissive), the lit and fogged colour.
// Bindings of the extension data, in GLSL 330 terms:
//   100, uniform buffer: declare  layout(std140) uniform Extension { ... };
//        (uniform buffer binding 3, laid out as the extension's uniforms())
//   101, 2-D texture and 102, its sampler: `extension_texture` (texture unit
//        5), sampled with the image's own sampler.
// The shader has no #version line; its main writes frag_color, whose alpha
// should follow u_base_color's: a see-through draw lowers that. It runs in
// the depth/normal prepass too (PREPASS defined, frag_color then unused), so
// a discard drops the fragment there as well.
uniform sampler2D extension_texture;
#line 1
)";

// The prepass's main around the extension's: its discards first, then the
// world normal encoded as the standard prepass writes it.
constexpr const char* PREPASS_MAIN = R"(
layout(location = 0) out vec4 frag_normal;
void main() {
  extension_main();
  vec3 n = normalize(v_normal) * (gl_FrontFacing ? 1.0 : -1.0);
  frag_normal = vec4(n * 0.5 + 0.5, 1.0);
}
)";

// The main pass runs the extension's main as it is. The prepass renames it and
// calls it from its own main, so its discards still apply while `frag_color`
// is a plain variable and the prepass writes the normal after it.
std::string extension_fragment_source(std::uint32_t features, ExtensionPass pass,
                                      const std::string& text) {
  if (pass == ExtensionPass::Main)
    return standard_fragment_library(features) + EXTENSION_INCLUDE + text;
  std::string library = standard_fragment_library(features);
  // GLSL wants #version ahead of every other directive, so the defines go in just after the
  // library's first line rather than at its front.
  const std::size_t version_end = library.find('\n') + 1;
  library.insert(version_end, "#define COLOR_NOT_WRITTEN\n#define PREPASS\n");
  std::string include = EXTENSION_INCLUDE;
  include.insert(include.rfind("#line 1"), "#define main extension_main\n");
  // The #undef ends the rename before PREPASS_MAIN; without it that main would be renamed too, and
  // the program would have no entry point.
  return library + include + text + "\n#undef main\n" + PREPASS_MAIN;
}

// Finds or builds the program of one kind for a feature set and pass, and gives null when the
// build failed. The kind's shader asset must already be loaded, since its source is used without a
// null check; the callers reach this only for kinds that passed that test. The pointer stays valid
// while other programs are added, because std::map nodes do not move, and ends with drop_programs.
const ExtendedProgram* extended_program(RenderState& s, World& world, std::size_t kind_index,
                                        std::uint32_t features, ExtensionPass pass) {
  ExtendedKindState& kind = s.extended.kinds[kind_index];
  // The pass sits above the low eight bits, which the features must fit in. Features 5 give key 5
  // for Main and 5 | 256 = 261 for Prepass.
  const std::uint32_t key = features | (std::uint32_t(pass) << 8);
  if (const auto found = kind.programs.find(key); found != kind.programs.end()) {
    // An entry with id 0 stands for an earlier failed build: null comes back without compiling or
    // logging again until drop_programs empties the map.
    return found->second.standard.id ? &found->second : nullptr;
  }
  const ExtendedMaterialKind& k = world.resource<ExtendedMaterialKinds>()->kinds[kind_index];
  const ShaderSource* source = world.resource<Assets<ShaderSource>>()->get(k.shader);
  ProgramBuild build = build_program(standard_vertex_source(features),
                                     extension_fragment_source(features, pass, source->text));
  ExtendedProgram& program =
      kind.programs[key];  // a failure is remembered, so it is not rebuilt every frame
  if (!build.program) {
    log::logger("eng::render")
        ->error("material extension {} shader {} failed to build: {}", k.name, source->path,
                build.log);
    return nullptr;
  }
  program.standard = prepare_standard_program(*build.program);
  // prepare_standard_program leaves no program current, and glUniform1i writes to the current one,
  // so the program is bound again here.
  glUseProgram(program.standard.id);
  glUniform1i(glGetUniformLocation(program.standard.id, "extension_texture"),
              EXTENSION_TEXTURE_UNIT);
  // A shader that declares no Extension block, or never uses it, can yield GL_INVALID_INDEX; the
  // program is still usable, only without the block binding.
  const GLuint block = glGetUniformBlockIndex(program.standard.id, "Extension");
  if (block != GL_INVALID_INDEX)
    glUniformBlockBinding(program.standard.id, block, EXTENSION_UNIFORM_BINDING);
  glUseProgram(0);
  return &program;
}

// Clearing the map also forgets remembered failures, so a corrected shader gets a new build at the
// next extended_program call.
void drop_programs(ExtendedKindState& kind) {
  for (auto& [key, program] : kind.programs) {
    if (program.standard.id) glDeleteProgram(program.standard.id);
  }
  kind.programs.clear();
}

// A changed shader asset builds its programs again.
void apply_shader_events(RenderState& s, World& world, const ExtendedMaterialKinds& kinds) {
  // Reads the events since the cursor and drops the programs of each kind that uses the changed
  // shader; several kinds may share one. The sort of event is not looked at. Nothing is compiled
  // here: extended_program rebuilds on demand. s.extended.kinds must already be as long as the
  // registered list, as it is indexed by the same k.
  const auto* events = world.resource<Messages<AssetEvent<ShaderSource>>>();
  if (events == nullptr) return;
  events->for_each_from(s.extended.shader_event_cursor, [&](const AssetEvent<ShaderSource>& e) {
    for (std::size_t k = 0; k < kinds.kinds.size(); ++k) {
      if (kinds.kinds[k].shader == e.handle) drop_programs(s.extended.kinds[k]);
    }
  });
  s.extended.shader_event_cursor = events->next_id();
}

// Keeps a CPU copy of the last bytes sent, so an unchanged material costs a comparison instead of
// an upload. The buffer is created at the first upload, and glBufferData replaces its whole store,
// so the block's size may change.
void upload_uniforms(ExtendedSlot& slot, const std::vector<std::byte>& bytes) {
  if (slot.ubo != 0 && slot.uploaded == bytes) return;
  if (slot.ubo == 0) glGenBuffers(1, &slot.ubo);
  glBindBuffer(GL_UNIFORM_BUFFER, slot.ubo);
  glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(bytes.size()), bytes.data(), GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  slot.uploaded = bytes;
}

// The slot of a material, read once per frame; none while it is missing or
// its extension texture is not on the GPU yet.
std::optional<std::uint32_t> extended_slot(RenderState& s, World& world, std::size_t kind_index,
                                           const ExtendedMaterialKind& kind, std::uint64_t id,
                                           ExtendedMaterialData& data) {
  ExtendedKindState& state = s.extended.kinds[kind_index];
  // The next free position is offered as the index of a new id. When it is taken, a slot must be
  // appended at once, or index and slots would fall out of step.
  const auto [index, fresh] = state.index.find_or_insert(id, std::uint32_t(state.slots.size()));
  if (fresh) state.slots.emplace_back();
  ExtendedSlot& slot = state.slots[index];
  // Entities that share a material, and the shadow and draw collection, all get the first call's
  // result for this frame, a failure included.
  if (slot.frame == s.frame) return slot.ready ? std::optional(index) : std::nullopt;
  slot.frame = s.frame;
  // Cleared before the early returns below, so leaving through one of them is remembered as not
  // ready for the rest of the frame.
  slot.ready = false;
  if (!kind.read(world, id, data) || data.uniforms.empty()) return std::nullopt;
  slot.texture = image_texture(s, world, data.texture);
  if (slot.texture == 0) return std::nullopt;
  const StandardMaterial& base = *data.base;
  // This points into the asset store and is refreshed at each frame's first read. draw_extended
  // follows it later, so the material must stay in place until the frame is drawn.
  slot.base = &base;
  slot.features = shader_features(base, s.low_shading);
  slot.alpha_mode = base.alpha_mode;
  slot.cull_back = base.cull_mode == FaceCulling::Back;
  // The order has to match slot.textures: base colour, normal map, emissive.
  const std::array<std::pair<std::uint32_t, const std::optional<Handle<Image>>*>, 3> maps{{
      {FEATURE_BASE_COLOR_TEXTURE, &base.base_color_texture},
      {FEATURE_NORMAL_MAP, &base.normal_map_texture},
      {FEATURE_EMISSIVE_TEXTURE, &base.emissive_texture},
  }};
  for (std::size_t i = 0; i < maps.size(); ++i) {
    slot.textures[i] =
        (slot.features & maps[i].first) ? image_texture(s, world, *maps[i].second) : 0;
    // A map without a texture loses its feature bit, so the material draws with a program variant
    // that does not sample it. The extension's own texture is treated differently: without it the
    // material is not drawn at all.
    if (slot.textures[i] == 0) slot.features &= ~maps[i].first;
  }
  upload_uniforms(slot, data.uniforms);
  slot.ready = true;
  return index;
}

// Culls the entity, then appends its model matrix, its joints when skinned, and a DrawItem to the
// opaque or transparent list. The slot must have been made ready by extended_slot this frame.
void push_draw(RenderState& s, const FrameCamera& camera, const ExtendedMaterialDraw& d,
               std::uint32_t mesh, std::size_t kind, std::uint32_t material) {
  const ExtendedSlot& slot = s.extended.kinds[kind].slots[material];
  const bool skinned =
      d.joints != nullptr && !d.joints->matrices.empty() && s.meshes[mesh].gpu.skinnable;
  const std::optional<Aabb>& bounds = s.meshes[mesh].gpu.bounds;
  // Skinned meshes skip the test because joints can move vertices outside the mesh's stored
  // bounds. A mesh without bounds is not culled either.
  if (!skinned && bounds && !intersects(camera.frustum, *bounds, d.global->matrix)) {
    ++s.stats.culled;
    return;
  }
  DrawItem item;
  item.mesh = mesh;
  item.material = material;
  item.extension = std::int32_t(kind);
  // The index is taken before the push below, so it names the matrix about to be added.
  item.model = static_cast<std::uint32_t>(s.models.size());
  // Distance along the view direction, not straight-line distance: with the camera at the origin
  // looking down (0,0,-1), an object at (3,0,-5) has depth 5.
  item.depth = glm::dot(d.global->translation() - camera.position, camera.forward);
  s.models.push_back(d.global->matrix);
  if (skinned) {
    item.skin = static_cast<std::int32_t>(s.skins.size());
    // Only a pointer is kept, so the joints component must not move or go away before the frame's
    // skins are consumed.
    s.skins.push_back(&d.joints->matrices);
  }
  item.opacity = std::clamp(d.opacity, 0.0f, 1.0f);
  // An opaque material on an entity faded below 1 goes to the transparent list too.
  if (slot.alpha_mode == AlphaMode::Opaque && item.opacity >= 1.0f) {
    // After the standard programs of the same features; kinds apart.
    item.key = (std::uint64_t(1) << 63) | (std::uint64_t(kind & 3u) << 61) |
               (std::uint64_t(slot.features | (skinned ? FEATURE_SKINNED : 0u)) << 56) |
               (std::uint64_t(slot.cull_back ? 0 : 1) << 55) |
               (std::uint64_t(material & 0xffffffu) << 28) | std::uint64_t(mesh & 0xfffffffu);
    s.opaque.push_back(item);
  } else {
    s.transparent.push_back(item);
  }
}

}  // namespace

void collect_extended_draws(RenderState& s, World& world, const FrameCamera& camera) {
  const ExtendedMaterialKinds* kinds = world.resource<ExtendedMaterialKinds>();
  if (kinds == nullptr) return;
  // Must come before apply_shader_events, which indexes these states by kind. The list only grows,
  // so existing kinds keep their slots and programs.
  if (s.extended.kinds.size() < kinds->kinds.size()) s.extended.kinds.resize(kinds->kinds.size());
  apply_shader_events(s, world, *kinds);
  const Assets<ShaderSource>* shaders = world.resource<Assets<ShaderSource>>();
  // Shared by all reads of the loop, so the uniform bytes reuse one allocation.
  ExtendedMaterialData data;
  for (std::size_t k = 0; k < kinds->kinds.size(); ++k) {
    const ExtendedMaterialKind& kind = kinds->kinds[k];
    // Until its shader has loaded (or when it never does) nothing of the kind is drawn.
    if (shaders == nullptr || shaders->get(kind.shader) == nullptr) continue;
    kind.for_each_draw(world, [&](const ExtendedMaterialDraw& d) {
      // Tested before the mesh and material are looked up, so an invisible entity asks for
      // neither.
      if (d.opacity <= 0.0f) return;  // wholly see-through
      const auto mesh = mesh_slot(s, world, d.mesh);
      const auto material =
          mesh ? extended_slot(s, world, k, kind, d.material, data) : std::nullopt;
      if (material) push_draw(s, camera, d, *mesh, k, *material);
    });
  }
}

void add_extended_shadow_casters(RenderState& s, World& world) {
  const ExtendedMaterialKinds* kinds = world.resource<ExtendedMaterialKinds>();
  const Assets<ShaderSource>* shaders = world.resource<Assets<ShaderSource>>();
  if (kinds == nullptr || shaders == nullptr) return;
  ExtendedMaterialData data;
  // The second bound skips kinds that collect_extended_draws has not yet made a state for.
  for (std::size_t k = 0; k < kinds->kinds.size() && k < s.extended.kinds.size(); ++k) {
    const ExtendedMaterialKind& kind = kinds->kinds[k];
    if (!kind.casts_shadows || shaders->get(kind.shader) == nullptr) continue;
    kind.for_each_draw(world, [&](const ExtendedMaterialDraw& d) {
      if (!d.shadow_caster) return;
      const auto mesh = mesh_slot(s, world, d.mesh);
      const auto material =
          mesh ? extended_slot(s, world, k, kind, d.material, data) : std::nullopt;
      if (!material) return;
      const ExtendedSlot& slot = s.extended.kinds[k].slots[*material];
      // What is not drawn (its shader failed) casts nothing either.
      const bool skinned =
          d.joints != nullptr && !d.joints->matrices.empty() && s.meshes[*mesh].gpu.skinnable;
      // The alpha mode is tested first, so a material that is not opaque builds no program here.
      // For the others this may compile the Main program, which draw_extended then finds under the
      // same key; the skinned bit has to be added the same way in both places.
      if (slot.alpha_mode != AlphaMode::Opaque ||
          extended_program(s, world, k, slot.features | (skinned ? FEATURE_SKINNED : 0u),
                           ExtensionPass::Main) == nullptr) {
        return;
      }
      add_mesh_caster(s, *mesh, *d.global, d.joints);
    });
  }
}

// Draws `count` instances that share the first item's mesh, material and kind, starting at
// first.instance. The slot data comes from this frame's collection, so collect_extended_draws must
// have run before.
void draw_extended(RenderState& s, World& world, const DrawItem& first, GLsizei count,
                   ExtensionPass pass) {
  const std::size_t kind = std::size_t(first.extension);
  const ExtendedSlot& slot = s.extended.kinds[kind].slots[first.material];
  const bool skinned = first.skin >= 0;
  const ExtendedProgram* program =
      extended_program(s, world, kind, slot.features | (skinned ? FEATURE_SKINNED : 0u), pass);
  if (program == nullptr) return;
  glUseProgram(program->standard.id);
  // The base part is copied into the standard slot type, so bind_material treats it like any
  // standard material.
  MaterialSlot standard;
  standard.features = slot.features;
  standard.alpha_mode = slot.alpha_mode;
  standard.cull_back = slot.cull_back;
  standard.textures = slot.textures;
  if (first.opacity < 1.0f) {
    // The fade works on a copy so the shared asset keeps its alpha: 0.8 at opacity 0.5 is bound as
    // 0.4.
    StandardMaterial faded = *slot.base;
    faded.base_color.a *= first.opacity;
    bind_material(world, program->standard, standard, &faded);
  } else {
    bind_material(world, program->standard, standard, slot.base);
  }
  glBindBufferBase(GL_UNIFORM_BUFFER, EXTENSION_UNIFORM_BINDING, slot.ubo);
  glActiveTexture(GL_TEXTURE0 + EXTENSION_TEXTURE_UNIT);
  glBindTexture(GL_TEXTURE_2D, slot.texture);
  // Unit 0 is made active again so that later texture binds do not land on the extension's unit.
  glActiveTexture(GL_TEXTURE0);
  const GpuMesh& gpu = s.meshes[first.mesh].gpu;
  glBindVertexArray(gpu.vao);
  glUniform1i(program->standard.instance_base, GLint(first.instance));
  if (skinned) glUniform1i(program->standard.joint_base, GLint(first.joint_base));
  draw_mesh_instanced(gpu, count);
  ++s.stats.batches;
}

// Deletes the programs and uniform buffers made here; needs the GL context to be current. The
// textures in the slots came from image_texture and are left alone. The reset also returns the
// shader event cursor to 0.
void release_extended(ExtendedMaterialState& state) {
  for (ExtendedKindState& kind : state.kinds) {
    drop_programs(kind);
    for (ExtendedSlot& slot : kind.slots) {
      if (slot.ubo) glDeleteBuffers(1, &slot.ubo);
    }
  }
  state = ExtendedMaterialState{};
}

bool Renderer::image_on_gpu(Handle<Image> handle) const {
  // A lookup only, it starts no upload. An image can be indexed while its texture is still 0, so
  // both are tested.
  const auto found = state_->image_index.find(handle.id.value);
  return found && state_->images[*found].gpu.texture != 0;
}

}  // namespace eng
