// The one table of sound cues: each cue's file, its base volume and how the asset generator
// synthesises it. The game loads and plays from it; tools/assetgen writes the files from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/sfx_queue.hpp"

namespace quillmere::audio {

// How tools/assetgen makes a cue's sound; the game never reads it.
enum class SoundRecipe : std::uint8_t {
  InkPop,     // a falling pop with a spray of noise
  Zap,        // a falling buzz with sizzle
  Rumble,     // wobbling low noise with a gurgle
  Splat,      // a thump under wet noise
  Boom,       // a deep falling boom with rumble
  Whoosh,     // band-passed noise sweeping up and down
  Ding,       // two bright partials and a tick
  Thud,       // a low falling tone with muffled noise
  Knockout,   // a noise burst over a falling square
  Rise,       // a rising sine
  SplashIn,   // water closing over
  SplashOut,  // water opening up
  Tone,       // a sine with its octave, at `pitch_hz`
  Horn,       // a low chord
  Tick,       // a short high click
  Footfall,   // muffled noise with a low knock
  Landing,    // a heavier footfall
  Pulse,      // two square pulses
  Cheer,      // a stand of voices rising and falling
  Chime,      // three bell partials
};

struct Synthesis {
  SoundRecipe recipe = SoundRecipe::Tone;
  // Length of the file.
  float seconds = 0.1f;
  // Only Tone reads it.
  float pitch_hz = 0.0f;
};

struct SoundCueRow {
  SoundCue cue = SoundCue::Shot;
  // The file is "audio/{name}.wav".
  std::string_view name;
  // Linear gain at the listener.
  float base_volume = 0.0f;
  Synthesis synthesis;
};

// One row per cue, at the cue's index.
inline constexpr std::array<SoundCueRow, 21> SOUND_CUES{{
    {SoundCue::Shot, "shot", 0.32f, {SoundRecipe::InkPop, 0.12f}},
    {SoundCue::Beam, "beam", 0.6f, {SoundRecipe::Zap, 0.3f}},
    {SoundCue::Roll, "roll", 0.3f, {SoundRecipe::Rumble, 0.25f}},
    {SoundCue::Splat, "splat", 0.2f, {SoundRecipe::Splat, 0.2f}},
    {SoundCue::Bomb, "bomb", 0.9f, {SoundRecipe::Boom, 0.8f}},
    {SoundCue::Throw, "throw", 0.4f, {SoundRecipe::Whoosh, 0.2f}},
    {SoundCue::Hit, "hit", 0.5f, {SoundRecipe::Ding, 0.08f}},
    {SoundCue::Hurt, "hurt", 0.55f, {SoundRecipe::Thud, 0.25f}},
    {SoundCue::Ko, "ko", 0.6f, {SoundRecipe::Knockout, 0.6f}},
    {SoundCue::Jump, "jump", 0.3f, {SoundRecipe::Rise, 0.15f}},
    {SoundCue::Dive, "dive", 0.4f, {SoundRecipe::SplashIn, 0.3f}},
    {SoundCue::Surface, "surface", 0.35f, {SoundRecipe::SplashOut, 0.3f}},
    {SoundCue::Beep, "beep", 0.5f, {SoundRecipe::Tone, 0.12f, 880.0f}},
    {SoundCue::Go, "go", 0.6f, {SoundRecipe::Tone, 0.4f, 1320.0f}},
    {SoundCue::Finish, "finish", 0.7f, {SoundRecipe::Horn, 1.0f}},
    {SoundCue::Click, "click", 0.4f, {SoundRecipe::Tick, 0.03f}},
    {SoundCue::Step, "step", 0.16f, {SoundRecipe::Footfall, 0.08f}},
    {SoundCue::Land, "land", 0.4f, {SoundRecipe::Landing, 0.2f}},
    {SoundCue::LowInk, "lowink", 0.4f, {SoundRecipe::Pulse, 0.3f}},
    {SoundCue::Cheer, "cheer", 0.32f, {SoundRecipe::Cheer, 2.0f}},
    {SoundCue::Ping, "ping", 0.45f, {SoundRecipe::Chime, 0.3f}},
}};

// Ping is the last cue, so the table has a row for every cue exactly when this holds.
static_assert(SOUND_CUES.size() == static_cast<std::size_t>(SoundCue::Ping) + 1);
static_assert(
    [] {
      for (std::size_t i = 0; i < SOUND_CUES.size(); ++i) {
        if (static_cast<std::size_t>(SOUND_CUES[i].cue) != i) return false;
      }
      return true;
    }(),
    "every SOUND_CUES row sits at its cue's index");

// The looping crowd ambience, which belongs to no cue.
inline constexpr std::string_view CROWD_LOOP_FILE = "audio/crowd.wav";

inline std::string sound_file(const SoundCueRow& row) {
  return "audio/" + std::string(row.name) + ".wav";
}

}  // namespace quillmere::audio
