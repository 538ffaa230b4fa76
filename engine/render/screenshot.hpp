// Screenshots of the window: requested by message, taken by the renderer
// after the frame is drawn and before the swap, saved with the format the
// path's extension names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace eng {

struct ScreenshotRequest {
  std::string path;
};

enum class ScreenshotFormat { Png, Jpeg };

// From the extension, ignoring case: ".png", ".jpg" or ".jpeg".
std::optional<ScreenshotFormat> screenshot_format(std::string_view path);

enum class ScreenshotError { UnsupportedExtension, EmptyImage, WriteFailed };

// Saves RGBA8 pixels (top row first); JPEG drops alpha.
std::optional<ScreenshotError> save_screenshot(const std::string& path, std::uint32_t width,
                                               std::uint32_t height,
                                               std::span<const std::uint8_t> rgba);

const char* describe(ScreenshotError error);

}  // namespace eng
