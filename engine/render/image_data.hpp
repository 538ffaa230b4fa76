// Checks and conversions of CPU image data for the GPU: what an image can be
// uploaded as, float pixels to half floats, mip chains, and row order for read-backs.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <span>
#include <vector>

#include "eng/asset/image.hpp"

namespace eng {

enum class ImageError {
  EmptySize,         // width, height or layers is 0
  DataSizeMismatch,  // data is not width * height * layers pixels
  BadLayerCount,     // only 1 layer (2-D) or 6 square layers (cube) can be drawn
  BadMipLevels,      // no level, or more than the full chain down to 1 x 1
};

enum class ImageView { Flat, Cube };

// How the renderer views the image: six square layers are a cube.
std::optional<ImageError> validate_image(const Image& image);
ImageView image_view(const Image& image);

// An RGBA16F image from linear float RGBA pixels (width * height * layers * 4
// values); none when the count does not match or a side is 0.
std::optional<Image> image_from_rgba_f32(std::uint32_t width, std::uint32_t height,
                                         std::uint32_t layers, std::span<const float> pixels);
// Linear RGBA of one pixel, whatever the format (for tests and tools).
glm::vec4 pixel_linear(const Image& image, std::uint32_t x, std::uint32_t y,
                       std::uint32_t layer = 0);

// The image with its full mip chain, each level the mean of 2x2 texels of the one above
// (sRGB colour averaged as linear light), for every layer. A CPU rasterizer builds these far
// faster than it compiles the programs its own mipmap generation draws with.
// Precondition: the image holds one level and passes validate_image.
Image with_mip_chain(const Image& image);

// Reverses the row order in place (GL reads framebuffers bottom row first).
void flip_rows(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
               std::size_t bytes_per_pixel);

}  // namespace eng
