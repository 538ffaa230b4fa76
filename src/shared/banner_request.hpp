// A banner line for the HUD, written as an engine message by the match (knock-outs, cores, zone
// captures) and by the controller notices; the kill feed's owner shows the newest one.
#pragma once

#include <glm/vec4.hpp>
#include <string>

namespace quillmere::ui {

struct BannerRequest {
  std::string text;
  // sRGB with opacity.
  glm::vec4 colour{1.0f};
  float seconds = 0.0f;
};

}  // namespace quillmere::ui
