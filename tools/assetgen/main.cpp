// Writes every generated asset under the folder given on the command line, or with
// --embedded the C++ source holding the textures compiled into the game.
#include <chrono>
#include <cstdio>
#include <span>
#include <string_view>

#include "asset_set.hpp"
#include "textures.hpp"

namespace {

// Chooses between two jobs by the argument count and the first argument, then builds the data in
// memory and writes it. The exit status is 0 on success, 1 when writing fails and 2 for a wrong
// command line.
int usage() {
  std::fprintf(stderr, "usage: assetgen <assets folder> | assetgen --embedded <source.cpp>\n");
  return 2;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "assetgen: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  namespace ag = quillmere::assetgen;
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  const auto start = std::chrono::steady_clock::now();
  if (args.size() == 3 && std::string_view(args[1]) == "--embedded") {
    const std::string source = ag::embedded_textures_source(ag::build_embedded_textures());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(source.data());
    if (auto error = ag::write_if_changed(args[2], std::span(bytes, source.size()))) {
      return fail(*error);
    }
    return 0;
  }
  // A lone --embedded without its path also ends here, instead of being taken as the name of an
  // output folder.
  if (args.size() != 2 || std::string_view(args[1]).starts_with("--")) {
    return usage();
  }
  const std::vector<ag::AssetFile> files = ag::build_asset_files();
  if (auto error = ag::write_asset_files(args[1], files)) {
    return fail(*error);
  }
  // Covers both building and writing, as the clock was started before either.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  std::printf("assetgen: %zu files in %lld ms\n", files.size(), static_cast<long long>(ms.count()));
  return 0;
}
