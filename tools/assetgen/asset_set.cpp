// Gathers every builder's output under its file name and writes the set atomically per file.
#include "asset_set.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include "champion.hpp"
#include "props.hpp"
#include "shared/sound_cues.hpp"
#include "sounds.hpp"
#include "textures.hpp"
#include "weapons.hpp"

namespace quillmere::assetgen {

// Builds every generated asset in memory as a path and its bytes, and separately writes such a
// list under a root folder. Building touches no disk, so a failure while writing can't affect what
// was generated. Writing goes file by file through write_if_changed, which leaves identical files
// alone and replaces others by renaming a finished temporary. An empty optional means success
// throughout; a string is the error message.
std::vector<AssetFile> build_asset_files() {
  std::vector<AssetFile> files;
  files.push_back({"models/champion.glb", build_champion()});
  // The index picks both the file name and the builder's content, so the name table and the
  // builder's own table must keep the same order. The weapon and prop loops below rely on the same
  // pairing.
  for (std::size_t i = 0; i < MOTION_NAMES.size(); ++i) {
    files.push_back({"models/motions/" + std::string(MOTION_NAMES[i]) + ".glb", build_motion(i)});
  }
  for (std::size_t i = 0; i < WEAPONS.size(); ++i) {
    files.push_back({"models/" + std::string(WEAPONS[i].name) + ".glb", build_weapon(i)});
  }
  for (std::size_t i = 0; i < STADIUM_PROPS.size(); ++i) {
    files.push_back({"models/" + std::string(STADIUM_PROPS[i]) + ".glb", build_stadium_prop(i)});
  }
  for (std::size_t i = 0; i < MAP_PROPS.size(); ++i) {
    files.push_back({"models/" + std::string(MAP_PROPS[i]) + ".glb", build_map_prop(i)});
  }
  // Quality above 90 keeps full-resolution colour, so the team colours stay exact.
  for (std::size_t team = 0; team < TEAM_SKINS.size(); ++team) {
    files.push_back({"textures/" + std::string(TEAM_SKINS[team]) + ".jpg",
                     encode_jpg(champion_skin(team), 95)});
  }
  // File names come from the shared cue table rather than being spelled here, so a new cue row
  // gets its sound file without a change to this loop.
  for (const audio::SoundCueRow& row : audio::SOUND_CUES) {
    files.push_back({audio::sound_file(row), encode_wav(synthesise(row.synthesis))});
  }
  files.push_back({std::string(audio::CROWD_LOOP_FILE), encode_wav(crowd_loop())});
  return files;
}

// An empty result covers both a fresh write and a file that was already up to date; callers can't
// tell them apart.
std::optional<std::string> write_if_changed(const std::filesystem::path& path,
                                            std::span<const std::uint8_t> bytes) {
  {
    // The enclosing block closes this stream before the rename below, because Windows may refuse
    // to replace a file that is still open. A missing file just fails to open and falls through to
    // the write.
    std::ifstream in(path, std::ios::binary);
    if (in) {
      // The extra parentheses around the first iterator keep this from being parsed as a function
      // declaration.
      const std::vector<char> old((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
      // Sizes are compared first because std::equal reads as many bytes from the second range as
      // the first one holds. The cast matters where char is signed: byte 255 would read as -1 and
      // never match.
      if (old.size() == bytes.size() &&
          std::equal(old.begin(), old.end(), bytes.begin(),
                     [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
        return std::nullopt;
      }
    }
  }
  std::error_code ec;
  // Folders that already exist are not an error here.
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    return "cannot create " + path.parent_path().string() + ": " + ec.message();
  }
  // Written beside the target and renamed over it, so a reader never sees half a file.
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a full disk may show up only now. The test must therefore
    // come after it; it also catches a file that never opened.
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, ec);
      return "cannot write " + temporary.string();
    }
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    return "cannot replace " + path.string() + ": " + ec.message();
  }
  return std::nullopt;
}

// Stops at the first failure. Files handled before it stay written, and a later run skips those
// that still match.
std::optional<std::string> write_asset_files(const std::filesystem::path& root,
                                             std::span<const AssetFile> files) {
  for (const AssetFile& file : files) {
    if (auto error = write_if_changed(root / file.path, file.bytes)) {
      return error;
    }
  }
  return std::nullopt;
}

}  // namespace quillmere::assetgen
