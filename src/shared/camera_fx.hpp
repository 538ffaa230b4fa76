// The camera's decaying offsets: the champion animation sets the landing dip, the effects raise
// shake and kick, and the main camera applies all three.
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
