// The full list of generated files under assets/ and writing them to a folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillmere::assetgen {

struct AssetFile {
  std::string path;  // relative to the assets folder, with '/' separators
  std::vector<std::uint8_t> bytes;
};

// Every model, texture and sound the game loads, in a fixed order.
std::vector<AssetFile> build_asset_files();

// Writes each file (creating folders), replacing only files whose bytes differ.
// Returns an error message on failure.
std::optional<std::string> write_asset_files(const std::filesystem::path& root,
                                             std::span<const AssetFile> files);

// Writes `bytes` to `path` unless it already holds exactly that.
std::optional<std::string> write_if_changed(const std::filesystem::path& path,
                                            std::span<const std::uint8_t> bytes);

}  // namespace quillmere::assetgen
