// Mesh and image uploads.
#include "eng/render/gpu_assets.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "eng/render/shader_sources.hpp"

namespace eng {

namespace {

// Turns CPU meshes and images into GL objects and keeps them current, so a GL context must be
// current. A mesh upload packs the attribute arrays one after another into a single vertex buffer,
// then points the shader attributes at the blocks in the same order; the two sequences must stay
// in step. An image upload validates, picks a 2-D or cube target, sends each level and face, then
// sets the sampler. An update sends just the changed rectangles if the existing texture still
// fits, and otherwise takes the full upload path.
template <class T>
std::size_t byte_size(const std::vector<T>& v) {
  return v.size() * sizeof(T);
}

// Points attribute `location` at a block of the bound buffer, or disables it
// when the mesh lacks it (the shader then reads the constant default).
template <class T>
void attribute(GLuint location, GLint components, GLenum type, const std::vector<T>& data,
               std::size_t& offset, bool integer = false) {
  // The vertex array object is reused between uploads, so an attribute the previous mesh had must
  // be switched off. The offset stays put because copy_block adds no bytes for an empty array
  // either.
  if (data.empty()) {
    glDisableVertexAttribArray(location);
    return;
  }
  glEnableVertexAttribArray(location);
  const void* at = reinterpret_cast<const void*>(offset);
  // Joint numbers must reach the shader as integers; glVertexAttribPointer would convert them to
  // floats.
  if (integer) {
    glVertexAttribIPointer(location, components, type, 0, at);
  } else {
    glVertexAttribPointer(location, components, type, GL_FALSE, 0, at);
  }
  // Moves on to the next block. With 3 vertices the positions take 36 bytes, so normals start at
  // 36 and uv0 at 72.
  offset += byte_size(data);
}

template <class T>
void copy_block(std::vector<std::uint8_t>& out, const std::vector<T>& data) {
  // An empty vector may return a null data pointer, which memcpy must not get even for zero bytes.
  if (data.empty()) return;
  const std::size_t at = out.size();
  out.resize(at + byte_size(data));
  std::memcpy(out.data() + at, data.data(), byte_size(data));
}

GLint gl_filter(ImageFilter f) { return f == ImageFilter::Nearest ? GL_NEAREST : GL_LINEAR; }

GLint gl_min_filter(const ImageSampler& s) {
  // Without mipmaps the filter must not name any, or GL would sample smaller levels.
  if (!s.mipmaps) return gl_filter(s.min_filter);
  const bool near = s.min_filter == ImageFilter::Nearest,
             near_mip = s.mipmap_filter == ImageFilter::Nearest;
  // In the GL names the first word filters texels inside a level and the last one chooses between
  // levels: GL_NEAREST_MIPMAP_LINEAR takes the nearest texel of two levels and blends them.
  if (near) return near_mip ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_LINEAR;
  return near_mip ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
}

GLint gl_wrap(ImageWrap m) {
  switch (m) {
    case ImageWrap::Repeat:
      return GL_REPEAT;
    case ImageWrap::ClampToEdge:
      return GL_CLAMP_TO_EDGE;
    case ImageWrap::MirroredRepeat:
      return GL_MIRRORED_REPEAT;
  }
  // Reached just for a value outside the enumerators above.
  return GL_REPEAT;
}

}  // namespace

float most_anisotropy() {
  // Anisotropic filtering is an extension in GL 3.3.
  if (!epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") &&
      !epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) {
    return 1.0f;
  }
  // Mesa's software rasterizer takes anisotropic probes in proportion to the texel footprint,
  // past the clamp: a tiled floor seen at a grazing angle then holds one draw for minutes.
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // Compares the prefix alone, since more text can follow the name. glGetString returns null on an
  // error, hence the test before it.
  if (renderer != nullptr && std::strncmp(renderer, "llvmpipe", 8) == 0) return 1.0f;
  GLfloat most = 1.0f;
  // Asked after the extension check because the enum is invalid without it.
  glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
  return most;
}

namespace {

// Sets parameters on whatever texture is bound to `target`, so the caller binds first.
void apply_sampler(GLenum target, const ImageSampler& s, bool cube) {
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, gl_filter(s.mag_filter));
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, gl_min_filter(s));
  // Cube faces meet at their edges; repeating there would show seams.
  glTexParameteri(target, GL_TEXTURE_WRAP_S, cube ? GL_CLAMP_TO_EDGE : gl_wrap(s.wrap_u));
  glTexParameteri(target, GL_TEXTURE_WRAP_T, cube ? GL_CLAMP_TO_EDGE : gl_wrap(s.wrap_v));
  glTexParameteri(target, GL_TEXTURE_WRAP_R, cube ? GL_CLAMP_TO_EDGE : gl_wrap(s.wrap_w));
  glTexParameterf(target, GL_TEXTURE_MIN_LOD, s.lod_min_clamp);
  glTexParameterf(target, GL_TEXTURE_MAX_LOD, s.lod_max_clamp);
  if (s.anisotropy_clamp > 1) {
    // A request for 16 on a driver that allows 8 gives 8. If the limit is 1 the parameter is not
    // touched, as GL may not know it.
    const float anisotropy = std::min(float(s.anisotropy_clamp), most_anisotropy());
    if (anisotropy > 1.0f) glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
  }
}

// How a format is stored on the GPU and the type of its components in CPU memory. The channel
// layout is GL_RGBA for all of them.
struct GlPixelFormat {
  GLint internal;
  GLenum type;
};

GlPixelFormat gl_pixel_format(ImageFormat f) {
  switch (f) {
    case ImageFormat::Rgba8Srgb:
      // The sRGB internal format makes the sampler decode colour to linear light; alpha is stored
      // linear.
      return {GL_SRGB8_ALPHA8, GL_UNSIGNED_BYTE};
    case ImageFormat::Rgba8Linear:
      return {GL_RGBA8, GL_UNSIGNED_BYTE};
    case ImageFormat::Rgba16Float:
      return {GL_RGBA16F, GL_HALF_FLOAT};
  }
  return {GL_RGBA8, GL_UNSIGNED_BYTE};
}

}  // namespace

bool upload_mesh(const Mesh& mesh, GpuMesh& gpu) {
  // is_well_formed accepts a mesh without vertices, so emptiness is tested apart. A zero count
  // makes later draws draw nothing, while the buffers stay allocated for the next upload.
  if (mesh.positions.empty() || !is_well_formed(mesh)) {
    gpu.count = 0;
    return false;
  }
  if (gpu.vao == 0) glGenVertexArrays(1, &gpu.vao);
  if (gpu.vbo == 0) glGenBuffers(1, &gpu.vbo);
  std::vector<std::uint8_t> bytes;
  copy_block(bytes, mesh.positions);
  copy_block(bytes, mesh.normals);
  copy_block(bytes, mesh.uv0);
  copy_block(bytes, mesh.colors);
  copy_block(bytes, mesh.tangents);
  copy_block(bytes, mesh.joints);
  copy_block(bytes, mesh.weights);
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  // glBufferData replaces the whole store, so a reused buffer may grow or shrink.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes.size()), bytes.data(), GL_STATIC_DRAW);
  std::size_t offset = 0;
  attribute(ATTRIBUTE_POSITION, 3, GL_FLOAT, mesh.positions, offset);
  attribute(ATTRIBUTE_NORMAL, 3, GL_FLOAT, mesh.normals, offset);
  attribute(ATTRIBUTE_UV0, 2, GL_FLOAT, mesh.uv0, offset);
  attribute(ATTRIBUTE_COLOR, 4, GL_FLOAT, mesh.colors, offset);
  attribute(ATTRIBUTE_TANGENT, 4, GL_FLOAT, mesh.tangents, offset);
  attribute(ATTRIBUTE_JOINTS, 4, GL_UNSIGNED_SHORT, mesh.joints, offset, true);
  attribute(ATTRIBUTE_WEIGHTS, 4, GL_FLOAT, mesh.weights, offset);
  gpu.indexed = !mesh.indices.empty();
  gpu.skinnable = !mesh.joints.empty() && !mesh.weights.empty();
  if (gpu.indexed) {
    if (gpu.ibo == 0) glGenBuffers(1, &gpu.ibo);
    // The element buffer binding is part of the vertex array object, so this must happen while
    // that object is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(byte_size(mesh.indices)), mesh.indices.data(),
                 GL_STATIC_DRAW);
  } else {
    // Clears the binding an earlier indexed upload may have left in this vertex array object.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  // Unbinds so that later element buffer binds elsewhere do not change this mesh.
  glBindVertexArray(0);
  gpu.count = static_cast<GLsizei>(mesh.element_count());
  gpu.mode = mesh.topology == PrimitiveTopology::LineList ? GL_LINES : GL_TRIANGLES;
  gpu.bounds = compute_aabb(mesh);
  // The empty vector drops boxes left from an earlier skinned mesh.
  gpu.joint_bounds = gpu.skinnable ? compute_joint_bounds(mesh) : std::vector<Aabb>{};
  return true;
}

void release(GpuMesh& gpu) {
  if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
  if (gpu.vbo) glDeleteBuffers(1, &gpu.vbo);
  if (gpu.ibo) glDeleteBuffers(1, &gpu.ibo);
  // Zeroes the handles, so a second release deletes nothing and the next upload makes new objects.
  gpu = GpuMesh{};
}

void draw_mesh_instanced(const GpuMesh& gpu, GLsizei count) {
  if (gpu.indexed) {
    // The null pointer means byte offset 0 in the bound index buffer, not client memory.
    glDrawElementsInstanced(gpu.mode, gpu.count, GL_UNSIGNED_INT, nullptr, count);
  } else {
    glDrawArraysInstanced(gpu.mode, 0, gpu.count, count);
  }
}

std::optional<ImageError> upload_image(const Image& image, GpuImage& gpu, bool cpu_mipmaps) {
  if (const auto error = validate_image(image)) {
    // Drops the old texture so a failed upload does not leave the previous picture in use.
    release(gpu);
    return error;
  }
  if (cpu_mipmaps && image.sampler.mipmaps && image.mip_levels == 1 &&
      Image::full_mip_count(image.width, image.height) > 1) {
    // Recurses once at most: the call leaves cpu_mipmaps at false, and the new image has more than
    // one level.
    return upload_image(with_mip_chain(image), gpu);
  }
  const bool cube = image_view(image) == ImageView::Cube;
  const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  // GL fixes a texture's target at its first bind, so a change between 2-D and cube needs a new
  // texture name.
  if (gpu.texture != 0 && gpu.target != target) release(gpu);
  if (gpu.texture == 0) glGenTextures(1, &gpu.texture);
  gpu.target = target;
  glBindTexture(target, gpu.texture);
  // Unpack state belongs to the context and may have been changed elsewhere; rows here have no
  // padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GlPixelFormat f = gl_pixel_format(image.format);
  const std::uint32_t faces = cube ? 6 : 1;
  for (std::uint32_t level = 0; level < image.mip_levels; ++level) {
    // The lower limit of 1 holds the short side once it runs out: 8 x 2 goes to 4 x 1, 2 x 1, then
    // 1 x 1.
    const GLsizei w = GLsizei(std::max(image.width >> level, 1u));
    const GLsizei h = GLsizei(std::max(image.height >> level, 1u));
    const std::size_t face_bytes = std::size_t(w) * std::size_t(h) * bytes_per_pixel(image.format);
    const std::uint8_t* pixels = image.data.data() + image.level_offset(level);
    for (std::uint32_t face = 0; face < faces; ++face) {
      // The six face enums are consecutive, so layers 0 to 5 must be in the order +X, -X, +Y, -Y,
      // +Z, -Z.
      glTexImage2D(cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D, GLint(level),
                   f.internal, w, h, 0, GL_RGBA, f.type, pixels + face * face_bytes);
    }
  }
  apply_sampler(target, image.sampler, cube);
  // A supplied chain ends where it ends; a lone level 0 gets the full chain built.
  const bool build_mips = image.sampler.mipmaps && image.mip_levels == 1;
  glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
  // A supplied chain of 4 levels sets the maximum to 3; without this a mipmap filter would find
  // the texture incomplete if the chain stops early. For a built chain 1000 is GL's own default
  // and sets no limit in practice.
  glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, build_mips ? 1000 : GLint(image.mip_levels - 1));
  if (build_mips) glGenerateMipmap(target);
  glBindTexture(target, 0);
  // Remembered so update_image can tell whether new pixels fit this texture.
  gpu.width = image.width;
  gpu.height = image.height;
  gpu.format = image.format;
  return std::nullopt;
}

std::optional<ImageError> update_image(const Image& image, GpuImage& gpu, bool cpu_mipmaps) {
  // Must come before validation, which would fail on the missing bytes and make upload_image
  // release the texture.
  if (!image.keep_cpu_copy && image.data.empty() && gpu.texture != 0) return std::nullopt;
  // Mipmapped images are excluded because writing level 0 alone would leave the smaller levels
  // showing old pixels.
  const bool in_place =
      !image.dirty_rects.empty() && gpu.texture != 0 && gpu.target == GL_TEXTURE_2D &&
      image.layers == 1 && gpu.width == image.width && gpu.height == image.height &&
      gpu.format == image.format && image.mip_levels == 1 && !image.sampler.mipmaps;
  // An image with an error also goes to upload_image, which releases the texture and returns that
  // error.
  if (!in_place || validate_image(image)) return upload_image(image, gpu, cpu_mipmaps);
  const GlPixelFormat f = gl_pixel_format(image.format);
  glBindTexture(GL_TEXTURE_2D, gpu.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Gives the stride of the full image, so a rectangle can be read from it without a copy.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(image.width));
  for (const ImageRect& r : image.dirty_rects) {
    // Rects come clamped from Image::mark_dirty; a hand-made one is clamped here too.
    if (r.x >= image.width || r.y >= image.height) continue;
    // The subtractions cannot wrap, since rectangles starting outside were skipped. In an image
    // 100 wide, x 90 with width 20 is cut to 10.
    const std::uint32_t w = std::min(r.width, image.width - r.x),
                        h = std::min(r.height, image.height - r.y);
    // The skips move the read position: x 10, y 5 in a 100-wide RGBA8 image starts at byte (5 *
    // 100 + 10) * 4 = 2040.
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, GLint(r.x));
    glPixelStorei(GL_UNPACK_SKIP_ROWS, GLint(r.y));
    glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(r.x), GLint(r.y), GLsizei(w), GLsizei(h), GL_RGBA,
                    f.type, image.data.data());
  }
  // Puts back the defaults. upload_image sets only the alignment, so a leftover row length or skip
  // would make it read the wrong bytes.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  return std::nullopt;
}

void release(GpuImage& gpu) {
  if (gpu.texture) glDeleteTextures(1, &gpu.texture);
  gpu = GpuImage{};
}

}  // namespace eng
