// Image construction and decoding with stb_image.
#include "eng/asset/image.hpp"

#include <algorithm>
#include <limits>

#include "stb_image.h"

namespace eng {

// Builds images whose pixel buffer matches their size, format, layers and mip levels, and records
// which parts changed. byte_size is the shared measure: from_pixels compares the buffer with it,
// and level_offset uses it to find where a level starts. decode_image lets stb_image unpack a file
// and passes the pixels through from_pixels, while filled sets the fields directly. mark_dirty
// keeps a short list of separate rects.
std::size_t bytes_per_pixel(ImageFormat format) {
  return format == ImageFormat::Rgba16Float ? 8 : 4;
}

namespace {

std::optional<std::size_t> level_size(std::uint32_t width, std::uint32_t height,
                                      std::uint32_t layers, ImageFormat format) {
  constexpr std::size_t MAX = std::numeric_limits<std::size_t>::max();
  std::size_t size = bytes_per_pixel(format);
  for (const std::size_t factor : {std::size_t{width}, std::size_t{height}, std::size_t{layers}}) {
    // Dividing the limit finds an overflow before the product can wrap; the zero test keeps the
    // division defined.
    if (factor != 0 && size > MAX / factor) return std::nullopt;
    size *= factor;
  }
  return size;
}

// A side of 5 goes to 2, then stays at 1. Shifting a 32-bit value by 32 or more is undefined, so
// those levels are answered directly. A side of 0 also comes back as 1, so from_pixels has to
// reject empty sides itself.
std::uint32_t halved(std::uint32_t side, std::uint32_t level) {
  return level >= 32 ? 1u : std::max(side >> level, 1u);
}

}  // namespace

// A 4 x 2 RGBA8 image with 3 levels takes 32 + 8 + 4 = 44 bytes.
std::optional<std::size_t> Image::byte_size(std::uint32_t width, std::uint32_t height,
                                            std::uint32_t layers, ImageFormat format,
                                            std::uint32_t levels) {
  std::size_t total = 0;
  for (std::uint32_t l = 0; l < levels; ++l) {
    const auto size = level_size(halved(width, l), halved(height, l), layers, format);
    if (!size || total > std::numeric_limits<std::size_t>::max() - *size) return std::nullopt;
    total += *size;
  }
  return total;
}

std::uint32_t Image::full_mip_count(std::uint32_t width, std::uint32_t height) {
  std::uint32_t levels = 1;
  // Follows the longer side: 5 x 3 goes 5, 2, 1 and so has 3 levels.
  for (std::uint32_t side = std::max(width, height); side > 1; side >>= 1) ++levels;
  return levels;
}

std::optional<Image> Image::from_pixels(std::uint32_t width, std::uint32_t height,
                                        ImageFormat format, std::vector<std::uint8_t> data,
                                        std::uint32_t layers, std::uint32_t mip_levels) {
  if (width == 0 || height == 0 || layers == 0) return std::nullopt;
  if (mip_levels == 0 || mip_levels > full_mip_count(width, height)) return std::nullopt;
  const auto size = byte_size(width, height, layers, format, mip_levels);
  if (!size || *size != data.size()) return std::nullopt;
  Image image;
  image.width = width;
  image.height = height;
  image.layers = layers;
  image.format = format;
  image.mip_levels = mip_levels;
  image.data = std::move(data);
  return image;
}

// The size of the first `level` levels is the offset of the next one: level 1 of a 4 x 2 RGBA8
// image starts at 32. `level` is not checked against mip_levels.
std::size_t Image::level_offset(std::uint32_t level) const {
  return byte_size(width, height, layers, format, level).value_or(0);
}

Image Image::filled(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                    std::uint8_t b, std::uint8_t a, ImageFormat format) {
  Image image;
  image.width = width;
  image.height = height;
  // The fill writes 4 bytes a pixel, which does not fit half floats, so that format is replaced.
  image.format = format == ImageFormat::Rgba16Float ? ImageFormat::Rgba8Srgb : format;
  image.data.resize(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i < image.data.size(); i += 4) {
    image.data[i] = r;
    image.data[i + 1] = g;
    image.data[i + 2] = b;
    image.data[i + 3] = a;
  }
  return image;
}

namespace {

// Inclusive-exclusive edges, so rects that only touch also merge.
bool overlaps_or_touches(const ImageRect& a, const ImageRect& b) {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height &&
         b.y <= a.y + a.height;
}

ImageRect bounding(const ImageRect& a, const ImageRect& b) {
  const std::uint32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const std::uint32_t x1 = std::max(a.x + a.width, b.x + b.width),
                      y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void Image::mark_dirty(ImageRect rect) {
  if (rect.x >= width || rect.y >= height) return;
  // After the test above this subtraction cannot wrap, whereas x + width could. At x 12 in an
  // image 16 wide, a width of 10 becomes 4.
  rect.width = std::min(rect.width, width - rect.x);
  rect.height = std::min(rect.height, height - rect.y);
  if (rect.width == 0 || rect.height == 0) return;
  // A merged rect can reach others it did not touch before, so merge until none is left.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < dirty_rects.size(); ++i) {
      if (!overlaps_or_touches(dirty_rects[i], rect)) continue;
      rect = bounding(dirty_rects[i], rect);
      // The absorbed rect leaves the list and the scan restarts with the grown one. Each merge
      // shortens the list, so the loop ends.
      dirty_rects.erase(dirty_rects.begin() + std::ptrdiff_t(i));
      merged = true;
      break;
    }
  }
  dirty_rects.push_back(rect);
  if (dirty_rects.size() <= MAX_DIRTY_RECTS) return;
  // A ninth separate rect collapses the list into one box, which may also cover unchanged pixels.
  ImageRect all = dirty_rects.front();
  for (const ImageRect& r : dirty_rects) all = bounding(all, r);
  dirty_rects.assign(1, all);
}

ImageDecodeResult decode_image(std::span<const std::uint8_t> bytes, ImageFormat format) {
  ImageDecodeResult result;
  if (format == ImageFormat::Rgba16Float) {
    result.error = "files decode to 8-bit formats only";
    return result;
  }
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    result.error = bytes.empty() ? "empty file" : "file too large";
    return result;
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  // The last argument asks for 4 channels whatever the file holds, so the size below does not
  // depend on `channels`.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                          &height, &channels, 4);
  if (pixels == nullptr) {
    const char* reason = stbi_failure_reason();
    result.error = std::string("not a readable image: ") + (reason != nullptr ? reason : "unknown");
    return result;
  }
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  // The pixels belong to stb_image, so they are copied before being freed. `format` only labels
  // them; no colour is converted.
  std::vector<std::uint8_t> data(pixels, pixels + size);
  stbi_image_free(pixels);
  result.image = Image::from_pixels(static_cast<std::uint32_t>(width),
                                    static_cast<std::uint32_t>(height), format, std::move(data));
  if (!result.image) result.error = "decoded image has no pixels";
  return result;
}

}  // namespace eng
