// GPU copies of meshes and images, uploaded from their CPU data.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "eng/asset/image.hpp"
#include "eng/render/image_data.hpp"
#include "eng/render/mesh.hpp"

namespace eng {

struct GpuMesh {
  GLuint vao = 0;
  GLuint vbo = 0;
  GLuint ibo = 0;
  GLsizei count = 0;  // indices, or vertices when not indexed
  GLenum mode = GL_TRIANGLES;
  bool indexed = false;
  bool skinnable = false;  // has joints and weights
  std::optional<Aabb> bounds;
  std::vector<Aabb> joint_bounds;  // bind-space boxes per joint, for culling posed meshes
};

// Uploads into `gpu`, reusing its buffers. False (and nothing drawable) for a
// malformed or empty mesh.
bool upload_mesh(const Mesh& mesh, GpuMesh& gpu);
void release(GpuMesh& gpu);
// Draws `count` instances of the mesh whose VAO is bound.
void draw_mesh_instanced(const GpuMesh& gpu, GLsizei count);

// The most anisotropy textures get here: 1 (off) without the extension or on Mesa's software
// rasterizer, where it is unboundedly slow.
float most_anisotropy();

struct GpuImage {
  GLuint texture = 0;
  GLenum target = GL_TEXTURE_2D;
  // What the texture was last made as, so changed pixels can go in place.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  ImageFormat format = ImageFormat::Rgba8Srgb;
};

// Uploads into `gpu` (2-D or cube texture with the image's sampler). Returns
// the validation error and leaves `gpu` empty when the data does not fit.
// `cpu_mipmaps`: a lone level 0 gets its chain from with_mip_chain rather than the driver.
std::optional<ImageError> upload_image(const Image& image, GpuImage& gpu, bool cpu_mipmaps = false);
void release(GpuImage& gpu);
// Re-uploads a modified image: only its dirty rectangles when it has some and
// the texture already has its size and format (2-D, no mips), else all of it.
// A GPU-only image whose pixels were freed keeps its texture.
std::optional<ImageError> update_image(const Image& image, GpuImage& gpu, bool cpu_mipmaps = false);

}  // namespace eng
