// Image validation and pixel conversions.
#include "eng/render/image_data.hpp"

#include <algorithm>
#include <cstring>
#include <glm/glm.hpp>
#include <utility>

#include "eng/render/color.hpp"

namespace eng {

std::optional<ImageError> validate_image(const Image& image) {
  if (image.width == 0 || image.height == 0 || image.layers == 0) return ImageError::EmptySize;
  if (image.mip_levels == 0 ||
      image.mip_levels > Image::full_mip_count(image.width, image.height)) {
    return ImageError::BadMipLevels;
  }
  const auto expected =
      Image::byte_size(image.width, image.height, image.layers, image.format, image.mip_levels);
  if (!expected || image.data.size() != *expected) return ImageError::DataSizeMismatch;
  if (image.layers != 1 && !(image.layers == 6 && image.width == image.height)) {
    return ImageError::BadLayerCount;
  }
  return std::nullopt;
}

ImageView image_view(const Image& image) {
  return image.layers == 6 && image.width == image.height ? ImageView::Cube : ImageView::Flat;
}

std::optional<Image> image_from_rgba_f32(std::uint32_t width, std::uint32_t height,
                                         std::uint32_t layers, std::span<const float> pixels) {
  if (std::uint64_t(width) * height * layers * 4 != pixels.size()) return std::nullopt;
  std::vector<std::uint8_t> data(pixels.size() * 2);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint16_t half = float_to_half(pixels[i]);
    std::memcpy(&data[i * 2], &half, 2);
  }
  return Image::from_pixels(width, height, ImageFormat::Rgba16Float, std::move(data), layers);
}

glm::vec4 pixel_linear(const Image& image, std::uint32_t x, std::uint32_t y, std::uint32_t layer) {
  const std::size_t bpp = bytes_per_pixel(image.format);
  const std::size_t offset = ((std::size_t(layer) * image.height + y) * image.width + x) * bpp;
  if (offset + bpp > image.data.size()) return glm::vec4(0.0f);
  const std::uint8_t* p = &image.data[offset];
  if (image.format == ImageFormat::Rgba16Float) {
    glm::vec4 out;
    for (int c = 0; c < 4; ++c) {
      std::uint16_t half = 0;
      std::memcpy(&half, p + c * 2, 2);
      out[c] = half_to_float(half);
    }
    return out;
  }
  const glm::vec4 unorm = glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
  return image.format == ImageFormat::Rgba8Srgb ? srgb_to_linear(unorm) : unorm;
}

void flip_rows(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
               std::size_t bpp) {
  const std::size_t row = std::size_t(width) * bpp;
  if (height == 0 || pixels.size() < row * height) return;
  for (std::uint32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels.begin() + std::ptrdiff_t(top * row),
                     pixels.begin() + std::ptrdiff_t((top + 1) * row),
                     pixels.begin() + std::ptrdiff_t(bottom * row));
  }
}

}  // namespace eng
