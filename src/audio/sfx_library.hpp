// The loaded sound of every cue, and the start-up system that loads them and starts the crowd.
#pragma once

#include <span>
#include <vector>

#include "eng/app/system_param.hpp"
#include "eng/asset/asset_server.hpp"
#include "eng/asset/audio_clip.hpp"
#include "eng/asset/handle.hpp"
#include "eng/ecs/commands.hpp"
#include "shared/sfx_queue.hpp"
#include "shared/sound_cues.hpp"

namespace quillmere::audio {

// The crowd ambience plays at this linear volume for the whole run, whatever the crowd's mood.
inline constexpr float CROWD_LOOP_VOLUME = 0.1f;

struct SfxEntry {
  eng::Handle<eng::AudioClip> clip;
  SoundCue cue = SoundCue::Shot;
  float base_volume = 0.0f;
};

// One entry per row of the cue table, in table order.
struct SfxLibrary {
  std::vector<SfxEntry> entries;
};

std::vector<SfxEntry> load_sound_library(std::span<const SoundCueRow> table,
                                         const eng::AssetServer& assets);

// The first entry of the cue, or none.
const SfxEntry* find_sound(const SfxLibrary& library, SoundCue cue);

// Start-up system: inserts SfxLibrary and spawns the crowd loop, which lives for the whole run.
void start_audio(eng::Res<eng::AssetServer> assets, eng::Commands commands);

}  // namespace quillmere::audio
