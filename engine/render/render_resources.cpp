// GL objects of the renderer and the GPU copies of meshes, images and materials.
#include <algorithm>

#include "eng/core/log.hpp"
#include "eng/ecs/messages.hpp"
#include "eng/render/gizmos.hpp"
#include "eng/render/render_state.hpp"

namespace eng {

namespace {

const char* image_error_text(ImageError e) {
  switch (e) {
    case ImageError::EmptySize:
      return "empty size";
    case ImageError::DataSizeMismatch:
      return "pixel data does not match the size";
    case ImageError::BadLayerCount:
      return "only one layer, or six square layers for a cube, can be drawn";
    case ImageError::BadMipLevels:
      return "mip level count is 0 or longer than the chain";
  }
  return "invalid";
}

}  // namespace

// Needs a current GL context and must run once per RenderState: a second call would overwrite the
// generated names and leak their objects. A program that fails to build leaves its id at zero and
// its uniform locations unset, and set-up still carries on to the end.
void init_gl(RenderState& s) {
  glGenBuffers(1, &s.frame_ubo);
  glGenBuffers(1, &s.instance_buffer);
  glGenTextures(1, &s.instance_texture);
  glGenVertexArrays(1, &s.empty_vao);
  glGenVertexArrays(1, &s.gizmo_vao);
  glGenBuffers(1, &s.gizmo_vbo);
  glBindVertexArray(s.gizmo_vao);
  glBindBuffer(GL_ARRAY_BUFFER, s.gizmo_vbo);
  // StrokeVertex: from, to, colour, corner, width.
  constexpr GLint SIZES[] = {3, 3, 4, 2, 1};
  // Byte offset of each attribute, summed from the float counts: 0, 12, 24, 40 and 48, ending at
  // 52. SIZES must therefore follow the field order of StrokeVertex, with no padding between the
  // fields.
  std::size_t offset = 0;
  for (GLuint attribute = 0; attribute < 5; ++attribute) {
    glEnableVertexAttribArray(attribute);
    // The vertex array records whichever buffer is bound to GL_ARRAY_BUFFER at this call, so
    // gizmo_vbo has to be bound before the loop.
    glVertexAttribPointer(attribute, SIZES[attribute], GL_FLOAT, GL_FALSE,
                          GLsizei(sizeof(StrokeVertex)), reinterpret_cast<const void*>(offset));
    offset += sizeof(float) * std::size_t(SIZES[attribute]);
  }
  glBindVertexArray(0);
  s.tonemap_program =
      build_program_logged("tonemap", tonemap_vertex_source(), tonemap_fragment_source());
  if (s.tonemap_program) {
    s.tonemap_curve = glGetUniformLocation(s.tonemap_program, "u_curve");
    glUseProgram(s.tonemap_program);
    // Sampler uniforms are program state: pointing u_hdr at texture unit 0 once, while the program
    // is in use, lasts for the program's lifetime.
    glUniform1i(glGetUniformLocation(s.tonemap_program, "u_hdr"), 0);
  }
  s.gizmo_program = build_program_logged("gizmo", gizmo_vertex_source(), gizmo_fragment_source());
  if (s.gizmo_program) {
    s.gizmo_view_projection = glGetUniformLocation(s.gizmo_program, "u_view_projection");
    s.gizmo_viewport = glGetUniformLocation(s.gizmo_program, "u_viewport");
    s.gizmo_pixel_scale = glGetUniformLocation(s.gizmo_program, "u_pixel_scale");
    s.gizmo_cover_count = glGetUniformLocation(s.gizmo_program, "u_cover_count");
    s.gizmo_covers = glGetUniformLocation(s.gizmo_program, "u_covers");
  }
  glUseProgram(0);
  // Set last; release_gl and apply_asset_events do nothing until this is true.
  s.gl_ready = true;
}

// Must run while the GL context is still current. Before init_gl it returns at once, as no names
// exist yet.
void release_gl(RenderState& s) {
  if (!s.gl_ready) return;
  for (MeshSlot& m : s.meshes) release(m.gpu);
  for (ImageSlot& i : s.images) release(i.gpu);
  release_post(s.post);
  release_extended(s.extended);
  // An empty entry was never requested. An entry with id 0 is a remembered build failure, which
  // glDeleteProgram ignores.
  for (auto& p : s.programs) {
    if (p) glDeleteProgram(p->id);
  }
  for (GLuint program : {s.tonemap_program, s.gizmo_program}) {
    if (program) glDeleteProgram(program);
  }
  const GLuint buffers[] = {s.frame_ubo, s.instance_buffer, s.gizmo_vbo};
  glDeleteBuffers(3, buffers);
  const GLuint vaos[] = {s.empty_vao, s.gizmo_vao};
  glDeleteVertexArrays(2, vaos);
  // The colour targets are created lazily by the resize functions and may still be 0 here;
  // glDeleteTextures skips zero names.
  const GLuint textures[] = {s.instance_texture, s.hdr_color, s.ldr_color};
  glDeleteTextures(3, textures);
  if (s.hdr_depth) glDeleteRenderbuffers(1, &s.hdr_depth);
  if (s.hdr_fbo) glDeleteFramebuffers(1, &s.hdr_fbo);
  if (s.ldr_fbo) glDeleteFramebuffers(1, &s.ldr_fbo);
  release(s.environment);
  release_shadows(s.shadows);
  release_ssao(s.ssao);
  // Drops every deleted name along with the slots, indices and event cursors, so nothing can go on
  // using a freed object.
  s = RenderState{};
}

// Creates the HDR framebuffer on first use and afterwards reallocates storage under the same
// names, only when the size or filtering changes. Both dimensions must be non-zero, because an
// empty attachment makes the framebuffer incomplete and trips the CHECK. Leaves framebuffer 0
// bound.
void resize_hdr_target(RenderState& s, glm::uvec2 size, bool upscaled) {
  if (s.hdr_fbo != 0 && s.target_size == size && s.target_upscaled == upscaled) return;
  if (s.hdr_fbo == 0) {
    glGenFramebuffers(1, &s.hdr_fbo);
    glGenTextures(1, &s.hdr_color);
    glGenRenderbuffers(1, &s.hdr_depth);
  }
  const GLsizei w = GLsizei(size.x), h = GLsizei(size.y);
  glBindTexture(GL_TEXTURE_2D, s.hdr_color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
  // A scene drawn smaller than the window is stretched to it bilinearly by the resolve.
  const GLint filter = upscaled ? GL_LINEAR : GL_NEAREST;
  // Only level 0 exists, so the minifying filter must be one without mipmaps; GL's default would
  // leave the texture incomplete when sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  // Clamping keeps bilinear samples at the border from blending in the opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, s.hdr_depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, s.hdr_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.hdr_color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.hdr_depth);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  CHECK(status == GL_FRAMEBUFFER_COMPLETE, "the HDR render target must be complete");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  s.target_size = size;
  s.target_upscaled = upscaled;
}

// Works like resize_hdr_target but keys on size alone, since this target is filtered linearly in
// every case and has no depth buffer.
void resize_ldr_target(RenderState& s, glm::uvec2 size) {
  if (s.ldr_fbo != 0 && s.ldr_size == size) return;
  if (s.ldr_fbo == 0) {
    glGenFramebuffers(1, &s.ldr_fbo);
    glGenTextures(1, &s.ldr_color);
  }
  glBindTexture(GL_TEXTURE_2D, s.ldr_color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(size.x), GLsizei(size.y), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, s.ldr_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.ldr_color, 0);
  CHECK(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE,
        "the tonemapped scene's target must be complete");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  s.ldr_size = size;
}

// Builds each variant on first request, with the feature bits as the array index. An entry has
// three states: empty means not tried, id 0 means the build failed, and any other id is ready. The
// returned pointer refers into s.programs and dies with release_gl.
const StandardProgram* standard_program(RenderState& s, std::uint32_t features) {
  CHECK(features < SHADER_VARIANT_COUNT, "shader feature bits out of range");
  if (s.programs[features]) return s.programs[features]->id ? &*s.programs[features] : nullptr;
  ProgramBuild build =
      build_program(standard_vertex_source(features), standard_fragment_source(features));
  if (!build.program) {
    log::logger("eng::render")
        ->error("standard material variant {} failed to build: {}", features, build.log);
    s.program_errors[features] = build.log;
    s.programs[features] = StandardProgram{};  // remembered, so it is not rebuilt every frame
    return nullptr;
  }
  s.programs[features] = prepare_standard_program(*build.program);
  return &*s.programs[features];
}

namespace {

// The dense slot of `id`, made (dirty) on first sight.
template <class Slot>
std::uint32_t slot_for(IdIndex& index, std::vector<Slot>& slots, std::uint64_t id) {
  // A new id is given the current slot count as its index, so the index and the vector must grow
  // together: with 3 slots the new id maps to 3 and emplace_back creates slots[3]. That growth can
  // move the vector, so references to its slots must not be held across a call.
  const auto [slot, fresh] = index.find_or_insert(id, static_cast<std::uint32_t>(slots.size()));
  if (fresh) slots.emplace_back();
  return slot;
}

// Marks slots stale from the asset events not yet seen by this cursor. Ids without a slot are
// skipped, because a slot made later starts dirty and uploads anyway. A removed asset loses its
// GPU copy, but its slot stays, so indices of other slots never shift.
template <class T, class Slot>
void apply_events(World& world, std::uint64_t& cursor, const IdIndex& index,
                  std::vector<Slot>& slots) {
  const Messages<AssetEvent<T>>* events = world.resource<Messages<AssetEvent<T>>>();
  if (events == nullptr) return;
  events->for_each_from(cursor, [&](const AssetEvent<T>& e) {
    const auto found = index.find(e.handle.id.value);
    if (!found) return;
    Slot& slot = slots[*found];
    slot.dirty = true;
    if (e.kind == AssetEventKind::Removed) release(slot.gpu);
  });
  // Moves past everything just read, so the next call does not mark the same slots dirty again.
  cursor = events->next_id();
}

}  // namespace

// The handle must name a live image, as the pointer is used unchecked. Dirty rectangles are
// cleared even after a failed upload, while the pixels are kept in that case.
void forget_uploaded_pixels(World& world, Handle<Image> handle, bool uploaded) {
  Image* image = world.resource_mut_quiet<Assets<Image>>()->get_mut_untracked(handle);
  image->dirty_rects.clear();
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity
  // allocated.
  if (uploaded && !image->keep_cpu_copy) std::vector<std::uint8_t>().swap(image->data);
}

// Uploads on demand and returns 0 for no handle, an image not in the store, a failed first upload
// or a texture that is not 2D, such as a cube. Callers treat 0 as "draw without this map".
GLuint image_texture(RenderState& s, World& world, const std::optional<Handle<Image>>& handle) {
  if (!handle) return 0;
  const Assets<Image>* assets = world.resource<Assets<Image>>();
  const Image* image = assets ? assets->get(*handle) : nullptr;
  if (image == nullptr) return 0;  // not loaded (yet)
  ImageSlot& slot = s.images[slot_for(s.image_index, s.images, handle->id.value)];
  if (slot.dirty) {
    // Cleared before the upload, so a bad image is not retried every frame but only after another
    // asset event. The warned flag then limits the log to one line per slot.
    slot.dirty = false;
    const auto error = update_image(*image, slot.gpu, s.cpu_mipmaps);
    if (error && !slot.warned) {
      log::logger("eng::render")
          ->warn("image {} not uploaded: {}", handle->id.value, image_error_text(*error));
      slot.warned = true;
    }
    forget_uploaded_pixels(world, *handle, !error);
  }
  return slot.gpu.target == GL_TEXTURE_2D ? slot.gpu.texture : 0;
}

// Has to run before the frame's mesh and image lookups, which trust the dirty flags. Materials
// need no cursor because material_slot rereads them each frame.
void apply_asset_events(RenderState& s, World& world) {
  if (!s.gl_ready) return;  // nothing uploaded yet, so nothing to refresh
  apply_events<Mesh>(world, s.mesh_event_cursor, s.mesh_index, s.meshes);
  apply_events<Image>(world, s.image_event_cursor, s.image_index, s.images);
}

std::optional<std::uint32_t> mesh_slot(RenderState& s, World& world, Handle<Mesh> handle) {
  // Fast path: an uploaded copy that no event has marked stale needs no store lookup.
  if (const auto found = s.mesh_index.find(handle.id.value)) {
    const MeshSlot& slot = s.meshes[*found];
    // A clean slot that is not drawable is a mesh whose upload was refused; it stays skipped until
    // an event marks it dirty.
    if (!slot.dirty) return slot.drawable ? found : std::nullopt;
  }
  const Assets<Mesh>* assets = world.resource<Assets<Mesh>>();
  const Mesh* mesh = assets ? assets->get(handle) : nullptr;
  if (mesh == nullptr) return std::nullopt;
  const std::uint32_t index = slot_for(s.mesh_index, s.meshes, handle.id.value);
  MeshSlot& slot = s.meshes[index];
  if (slot.dirty) {
    slot.dirty = false;
    slot.drawable = upload_mesh(*mesh, slot.gpu);
    if (!slot.drawable)
      log::logger("eng::render")->warn("mesh {} is malformed or empty; not drawn", handle.id.value);
  }
  if (!slot.drawable) return std::nullopt;
  return index;
}

// Refreshes a material at most once per value of s.frame, so many draws sharing it cost one store
// lookup. This relies on s.frame changing between frames.
std::optional<std::uint32_t> material_slot(RenderState& s, World& world,
                                           Handle<StandardMaterial> handle) {
  if (const auto found = s.material_index.find(handle.id.value);
      found && s.materials[*found].frame == s.frame) {
    return found;
  }
  const Assets<StandardMaterial>* assets = world.resource<Assets<StandardMaterial>>();
  const StandardMaterial* material = assets ? assets->get(handle) : nullptr;
  if (material == nullptr) return std::nullopt;
  const std::uint32_t index = slot_for(s.material_index, s.materials, handle.id.value);
  MaterialSlot& slot = s.materials[index];
  if (slot.frame == s.frame) return index;
  slot.handle = handle;
  slot.frame = s.frame;
  slot.features = shader_features(*material, s.low_shading);
  slot.alpha_mode = material->alpha_mode;
  slot.cull_back = material->cull_mode == FaceCulling::Back;
  const std::array<std::pair<std::uint32_t, const std::optional<Handle<Image>>*>, 3> maps{{
      {FEATURE_BASE_COLOR_TEXTURE, &material->base_color_texture},
      {FEATURE_NORMAL_MAP, &material->normal_map_texture},
      {FEATURE_EMISSIVE_TEXTURE, &material->emissive_texture},
  }};
  // The position in maps is also the index in slot.textures: 0 base colour, 1 normal, 2 emissive.
  // image_texture may grow s.images, but slot points into s.materials and stays valid.
  for (std::size_t i = 0; i < maps.size(); ++i) {
    slot.textures[i] =
        (slot.features & maps[i].first) ? image_texture(s, world, *maps[i].second) : 0;
    // Without a usable texture the feature bit is dropped, so the shader variant never samples a
    // missing map. A normal map still loading gives textures[1] = 0 and no FEATURE_NORMAL_MAP; a
    // later frame sets both once it arrives.
    if (slot.textures[i] == 0) slot.features &= ~maps[i].first;
  }
  return index;
}

}  // namespace eng
