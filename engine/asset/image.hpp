// The engine's one CPU image type: decoded files (PNG, JPEG) and pixel buffers made at run
// time. The renderer uploads these as GPU textures and re-uploads them when
// Assets<Image>::get_mut marks them modified; it uses no image type of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace eng {

enum class ImageFormat : std::uint8_t {
  Rgba8Srgb,    // colour textures (decoded files default to this)
  Rgba8Linear,  // data textures: normal maps, masks
  Rgba16Float,  // HDR; 8 bytes per pixel, half floats in native byte order
};

std::size_t bytes_per_pixel(ImageFormat format);

enum class ImageFilter : std::uint8_t { Linear, Nearest };
enum class ImageWrap : std::uint8_t { Repeat, ClampToEdge, MirroredRepeat };

struct ImageSampler {
  ImageFilter mag_filter = ImageFilter::Linear;
  ImageFilter min_filter = ImageFilter::Linear;
  ImageFilter mipmap_filter = ImageFilter::Linear;
  ImageWrap wrap_u = ImageWrap::Repeat;
  ImageWrap wrap_v = ImageWrap::Repeat;
  ImageWrap wrap_w = ImageWrap::Repeat;  // cube images always clamp, or their seams would show
  // Sample mip levels; an image that brings only level 0 gets the rest built on upload.
  bool mipmaps = true;
  std::uint16_t anisotropy_clamp = 1;  // 1 is off; capped by what the driver offers
  float lod_min_clamp = 0.0f;
  float lod_max_clamp = 32.0f;
  friend bool operator==(const ImageSampler&, const ImageSampler&) = default;
};

// A pixel rectangle of an image's first layer.
struct ImageRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const ImageRect&, const ImageRect&) = default;
};

// More changed rectangles than this are kept as their bounding box.
inline constexpr std::size_t MAX_DIRTY_RECTS = 8;

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t layers = 1;  // 6 for a cube image: +x, -x, +y, -y, +z, -z, one after another
  ImageFormat format = ImageFormat::Rgba8Srgb;
  // Levels held in `data`: level 0, then each level half the last (at least 1
  // pixel a side), every layer of a level before the next level.
  std::uint32_t mip_levels = 1;
  // rows top to bottom, layers one after another; empty once a GPU-only image is uploaded
  std::vector<std::uint8_t> data;
  ImageSampler sampler;
  // False: the renderer frees `data` once the texture is made, as nothing on the CPU reads
  // it again; modifying such an image needs new data.
  bool keep_cpu_copy = true;
  // Where pixels changed since the renderer last uploaded the image; the
  // renderer uploads only these (and clears them), or the whole image when
  // none is recorded. A writer that marks one change must mark them all.
  std::vector<ImageRect> dirty_rects;

  // Records a change, clamped to the image (empty parts are dropped); rects
  // that overlap or touch merge into their bounding box.
  void mark_dirty(ImageRect rect);

  // Bytes of `levels` mip levels of width x height x layers, or nothing when that overflows.
  static std::optional<std::size_t> byte_size(std::uint32_t width, std::uint32_t height,
                                              std::uint32_t layers, ImageFormat format,
                                              std::uint32_t levels = 1);
  // Levels of a full chain down to 1 x 1.
  static std::uint32_t full_mip_count(std::uint32_t width, std::uint32_t height);
  // Nothing when a side or the layer count is 0, `mip_levels` is 0 or longer than the full
  // chain, or `data` has the wrong size.
  static std::optional<Image> from_pixels(std::uint32_t width, std::uint32_t height,
                                          ImageFormat format, std::vector<std::uint8_t> data,
                                          std::uint32_t layers = 1, std::uint32_t mip_levels = 1);
  // Where a level's first layer starts in `data`.
  std::size_t level_offset(std::uint32_t level) const;
  // Every pixel set to one RGBA8 colour.
  static Image filled(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                      std::uint8_t b, std::uint8_t a, ImageFormat format = ImageFormat::Rgba8Srgb);
};

struct ImageDecodeResult {
  std::optional<Image> image;
  std::string error;
};

// PNG or JPEG (anything stb_image reads) into RGBA8 of the given 8-bit format.
ImageDecodeResult decode_image(std::span<const std::uint8_t> bytes,
                               ImageFormat format = ImageFormat::Rgba8Srgb);

}  // namespace eng
