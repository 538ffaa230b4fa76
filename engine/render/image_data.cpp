// Image validation and pixel conversions.
#include "eng/render/image_data.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <glm/glm.hpp>
#include <utility>

#include "eng/render/color.hpp"

namespace eng {

// Decides whether an image's size, levels and layers can go to the GPU, and does pixel work on the
// CPU: half-float conversion, linear reads, mip chains and row flips. Pixels are packed by level,
// then layer, then row, and the offset arithmetic throughout relies on that. with_mip_chain
// expects an image that already passed validation, as it takes the computed size without a check.
// Its averaging runs in linear light through PixelCodec, whose tables avoid evaluating the sRGB
// curve for each texel.
std::optional<ImageError> validate_image(const Image& image) {
  if (image.width == 0 || image.height == 0 || image.layers == 0) return ImageError::EmptySize;
  if (image.mip_levels == 0 ||
      image.mip_levels > Image::full_mip_count(image.width, image.height)) {
    return ImageError::BadMipLevels;
  }
  const auto expected =
      Image::byte_size(image.width, image.height, image.layers, image.format, image.mip_levels);
  // A size that cannot be computed counts as a mismatch. The match is exact, so extra trailing
  // bytes fail too.
  if (!expected || image.data.size() != *expected) return ImageError::DataSizeMismatch;
  // Tested last, so three layers with wrong data report DataSizeMismatch rather than
  // BadLayerCount.
  if (image.layers != 1 && !(image.layers == 6 && image.width == image.height)) {
    return ImageError::BadLayerCount;
  }
  return std::nullopt;
}

// Six layers that are not square come out as Flat here, but validate_image rejects them, so
// validate first.
ImageView image_view(const Image& image) {
  return image.layers == 6 && image.width == image.height ? ImageView::Cube : ImageView::Flat;
}

std::optional<Image> image_from_rgba_f32(std::uint32_t width, std::uint32_t height,
                                         std::uint32_t layers, std::span<const float> pixels) {
  // The product is 64-bit from its first factor; 70000 x 70000 would already wrap in 32 bits.
  if (std::uint64_t(width) * height * layers * 4 != pixels.size()) return std::nullopt;
  std::vector<std::uint8_t> data(pixels.size() * 2);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint16_t half = float_to_half(pixels[i]);
    // Copies the half in the machine's byte order, which is how GL reads GL_HALF_FLOAT data.
    std::memcpy(&data[i * 2], &half, 2);
  }
  return Image::from_pixels(width, height, ImageFormat::Rgba16Float, std::move(data), layers);
}

namespace {

// Four half floats as stored, in channel order.
glm::vec4 read_half4(const std::uint8_t* p) {
  glm::vec4 out;
  for (int c = 0; c < 4; ++c) {
    std::uint16_t half = 0;
    std::memcpy(&half, p + c * 2, 2);
    out[c] = half_to_float(half);
  }
  return out;
}

}  // namespace

glm::vec4 pixel_linear(const Image& image, std::uint32_t x, std::uint32_t y, std::uint32_t layer) {
  const std::size_t bpp = bytes_per_pixel(image.format);
  // Addresses level 0. In an 8 x 4 RGBA8 image, layer 1, y 2, x 3 is at ((1 * 4 + 2) * 8 + 3) * 4
  // = 204.
  const std::size_t offset = ((std::size_t(layer) * image.height + y) * image.width + x) * bpp;
  // An offset past the data gives transparent black instead of an out-of-bounds read.
  if (offset + bpp > image.data.size()) return glm::vec4(0.0f);
  const std::uint8_t* p = &image.data[offset];
  if (image.format == ImageFormat::Rgba16Float) return read_half4(p);
  const glm::vec4 unorm = glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
  return image.format == ImageFormat::Rgba8Srgb ? srgb_to_linear(unorm) : unorm;
}

namespace {

// Reads and writes one pixel of a level as linear float RGBA.
class PixelCodec {
 public:
  // Fills both tables up front, so build one codec per image rather than one per pixel.
  explicit PixelCodec(ImageFormat format) : format_(format) {
    for (int i = 0; i < 256; ++i) decoded_[std::size_t(i)] = srgb_to_linear(float(i) / 255.0f);
    // Code k ends where its encoded value would round up to k + 1.
    for (int k = 0; k < 255; ++k) {
      // 255 thresholds separate the 256 codes; each is the linear value halfway, in encoded terms,
      // between two neighbours.
      upper_[std::size_t(k)] = srgb_to_linear((float(k) + 0.5f) / 255.0f);
    }
  }

  glm::vec4 read(const std::uint8_t* p) const {
    if (format_ == ImageFormat::Rgba16Float) return read_half4(p);
    const glm::vec4 unorm = glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
    if (format_ == ImageFormat::Rgba8Linear) return unorm;
    // Alpha carries no sRGB curve, so it bypasses the table.
    return {decoded_[p[0]], decoded_[p[1]], decoded_[p[2]], unorm.a};
  }

  void write(glm::vec4 v, std::uint8_t* p) const {
    if (format_ == ImageFormat::Rgba16Float) {
      for (int c = 0; c < 4; ++c) {
        const std::uint16_t half = float_to_half(v[c]);
        std::memcpy(p + c * 2, &half, 2);
      }
      return;
    }
    for (int c = 0; c < 4; ++c) {
      const bool srgb = format_ == ImageFormat::Rgba8Srgb && c < 3;
      // The number of thresholds at or below the value is its code. Below the first gives 0 and
      // from the last one up gives 255, so colour needs no separate clamp.
      p[c] =
          srgb ? std::uint8_t(std::upper_bound(upper_.begin(), upper_.end(), v[c]) - upper_.begin())
               : std::uint8_t(std::clamp(v[c], 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  }

 private:
  ImageFormat format_;
  std::array<float, 256> decoded_{};
  // Ascending, as upper_bound requires.
  std::array<float, 255> upper_{};
};

// One layer of the next level from one layer of `from` (w x h); odd sides clamp at the edge.
void halve_layer(const PixelCodec& codec, std::size_t bpp, const std::uint8_t* from,
                 std::uint32_t w, std::uint32_t h, std::uint8_t* to) {
  const std::uint32_t next_w = std::max(w / 2, 1u), next_h = std::max(h / 2, 1u);
  for (std::uint32_t y = 0; y < next_h; ++y) {
    // The limit acts when a side is 1: both rows are then row 0, which counts twice and leaves the
    // mean correct.
    const std::uint32_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
    for (std::uint32_t x = 0; x < next_w; ++x) {
      const std::uint32_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
      const auto at = [&](std::uint32_t px, std::uint32_t py) {
        return codec.read(from + (std::size_t(py) * w + px) * bpp);
      };
      const glm::vec4 mean = (at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1)) * 0.25f;
      codec.write(mean, to + (std::size_t(y) * next_w + x) * bpp);
    }
  }
}

}  // namespace

Image with_mip_chain(const Image& image) {
  Image out = image;
  const std::uint32_t levels = Image::full_mip_count(image.width, image.height);
  // Level 0 lies first in the data, so growing the vector keeps it in place. All growth happens
  // here, before the loop takes pointers into the data.
  out.data.resize(*Image::byte_size(image.width, image.height, image.layers, image.format, levels));
  out.mip_levels = levels;
  const PixelCodec codec(image.format);
  const std::size_t bpp = bytes_per_pixel(image.format);
  for (std::uint32_t level = 1; level < levels; ++level) {
    // Size of the source level. For an 8 x 4 image, level 1 reads 8 x 4 and writes 4 x 2.
    const std::uint32_t w = std::max(image.width >> (level - 1), 1u);
    const std::uint32_t h = std::max(image.height >> (level - 1), 1u);
    const std::size_t from_layer = std::size_t(w) * h * bpp;
    const std::size_t to_layer = std::size_t(std::max(w / 2, 1u)) * std::max(h / 2, 1u) * bpp;
    const std::uint8_t* from = out.data.data() + out.level_offset(level - 1);
    std::uint8_t* to = out.data.data() + out.level_offset(level);
    // Each layer is reduced on its own, so cube faces do not mix.
    for (std::uint32_t layer = 0; layer < image.layers; ++layer) {
      halve_layer(codec, bpp, from + layer * from_layer, w, h, to + layer * to_layer);
    }
  }
  return out;
}

void flip_rows(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
               std::size_t bpp) {
  const std::size_t row = std::size_t(width) * bpp;
  // Height 0 must leave early because height - 1 would wrap. A span too short for the rows is left
  // unchanged.
  if (height == 0 || pixels.size() < row * height) return;
  // With 5 rows, 0 and 4 swap, then 1 and 3; row 2 stays.
  for (std::uint32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels.begin() + std::ptrdiff_t(top * row),
                     pixels.begin() + std::ptrdiff_t((top + 1) * row),
                     pixels.begin() + std::ptrdiff_t(bottom * row));
  }
}

}  // namespace eng
