// The frame's sound requests: gameplay, menus and online play push, presentation plays and empties.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace quillmere::audio {

enum class SoundCue : std::uint8_t {
  Shot = 0,
  Beam = 1,
  Roll = 2,
  Splat = 3,
  Bomb = 4,
  Throw = 5,
  Hit = 6,
  Hurt = 7,
  Ko = 8,
  Jump = 9,
  Dive = 10,
  Surface = 11,
  Beep = 12,
  Go = 13,
  Finish = 14,
  Click = 15,
  Step = 16,
  Land = 17,
  LowInk = 18,
  Cheer = 19,
  Ping = 20,
};

struct SfxRequest {
  SoundCue cue = SoundCue::Shot;
  // Without it the cue plays at full volume, unpositioned.
  bool positioned = false;
  // Metres.
  glm::vec3 position{0.0f};
};

struct SfxQueue {
  std::vector<SfxRequest> requests;
};

}  // namespace quillmere::audio
