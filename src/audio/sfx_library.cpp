// Loading the cue library and starting the crowd loop.
#include "audio/sfx_library.hpp"

#include <algorithm>

#include "eng/audio/audio.hpp"

namespace quillmere::audio {

// Each row gives an entry, even if its cue appeared before; find_sound then uses the earlier one.
std::vector<SfxEntry> load_sound_library(std::span<const SoundCueRow> table,
                                         const eng::AssetServer& assets) {
  std::vector<SfxEntry> entries;
  entries.reserve(table.size());
  for (const SoundCueRow& row : table) {
    entries.push_back({assets.load<eng::AudioClip>(sound_file(row)), row.cue, row.base_volume});
  }
  return entries;
}

// The pointer leads into the library's vector, so it holds only while the entries stay unchanged.
// Callers must test for null.
const SfxEntry* find_sound(const SfxLibrary& library, SoundCue cue) {
  const auto it = std::find_if(library.entries.begin(), library.entries.end(),
                               [cue](const SfxEntry& e) { return e.cue == cue; });
  return it == library.entries.end() ? nullptr : &*it;
}

void start_audio(eng::Res<eng::AssetServer> assets, eng::Commands commands) {
  commands.insert_resource(SfxLibrary{load_sound_library(SOUND_CUES, *assets)});
  // Spawned directly and not through the sound queue, so neither the limit per frame nor the
  // distance touches it.
  commands.spawn(eng::AudioPlayer{assets->load<eng::AudioClip>(CROWD_LOOP_FILE),
                                  {eng::PlaybackMode::Loop, CROWD_LOOP_VOLUME, 1.0f}});
}

}  // namespace quillmere::audio
