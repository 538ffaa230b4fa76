// The three decaying camera offsets: the effects raise and decay them, the main camera applies
// them, so they sit below both.
#pragma once

namespace quillmere::vfx {

struct CameraFx {
  // Shake strength, 0 to 1.5.
  float shake = 0.0f;
  // Recoil kick of the view in radians; positive raises it.
  float kick = 0.0f;
  // Downward offset of the view in metres after a landing.
  float dip = 0.0f;
};

}  // namespace quillmere::vfx
