// Screenshot encoding through stb_image_write.
#include "eng/render/screenshot.hpp"

#include <stb_image_write.h>

#include <algorithm>
#include <cctype>

namespace eng {

namespace {
// Checks a block of RGBA8 pixels and writes it to disk as a PNG or JPEG. The path's extension
// picks the encoder, the buffer is measured against the stated size, and only then does
// stb_image_write run. Failures come back as a ScreenshotError that describe turns into text;
// nullopt means the file was written.
constexpr int JPEG_QUALITY = 92;

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  // Keeps the subtraction from text.end() below inside the string: "png" has 3 characters against
  // 4 in ".png".
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - std::ptrdiff_t(suffix.size()),
                    [](char a, char b) {
                      // tolower is undefined for negative values other than EOF, which a signed
                      // char above 127 would give.
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}
}  // namespace

std::optional<ScreenshotFormat> screenshot_format(std::string_view path) {
  if (ends_with_ignoring_case(path, ".png")) return ScreenshotFormat::Png;
  if (ends_with_ignoring_case(path, ".jpg") || ends_with_ignoring_case(path, ".jpeg")) {
    return ScreenshotFormat::Jpeg;
  }
  return std::nullopt;
}

std::optional<ScreenshotError> save_screenshot(const std::string& path, std::uint32_t width,
                                               std::uint32_t height,
                                               std::span<const std::uint8_t> rgba) {
  const auto format = screenshot_format(path);
  if (!format) return ScreenshotError::UnsupportedExtension;
  // Widening first makes the product a size_t: 1920 x 1080 needs 8294400 bytes. A longer buffer
  // passes.
  if (width == 0 || height == 0 || rgba.size() < std::size_t(width) * height * 4) {
    return ScreenshotError::EmptyImage;
  }
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  // The last arguments differ in meaning: bytes per row for PNG (rows are tightly packed), quality
  // for JPEG.
  const int ok = *format == ScreenshotFormat::Png
                     ? stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)
                     : stbi_write_jpg(path.c_str(), w, h, 4, rgba.data(), JPEG_QUALITY);
  if (ok == 0) return ScreenshotError::WriteFailed;
  return std::nullopt;
}

const char* describe(ScreenshotError error) {
  switch (error) {
    case ScreenshotError::UnsupportedExtension:
      return "unsupported file extension (use .png, .jpg or .jpeg)";
    case ScreenshotError::EmptyImage:
      return "nothing to save";
    case ScreenshotError::WriteFailed:
      return "could not write the file";
  }
  return "unknown error";
}

}  // namespace eng
