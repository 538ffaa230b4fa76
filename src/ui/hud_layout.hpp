// The in-match HUD: one tree under one root, built on entering a match and never reshaped. Each
// element that changes carries a marker by which its refresher finds it; the touch layer is
// always built, hidden, and shown while touch controls are on.
#pragma once

#include <cstdint>
#include <limits>

#include "eng/ecs/commands.hpp"

namespace quillmere::ui {

inline constexpr std::size_t HUD_MARKER_COUNT = 8;
// The kill feed: right-aligned this far from the right edge, its first row FEED_TOP down.
inline constexpr float FEED_RIGHT = 18.0f;
inline constexpr float FEED_TOP = 190.0f;
inline constexpr float FEED_SIZE = 15.0f;

// The low-health vignette; `level` is the one last drawn, none yet at spawn.
struct HudVignette {
  std::uint32_t level = std::numeric_limits<std::uint32_t>::max();
};
struct HudTimer {};
// A team's progress fill on the score track; team is 0 or 1.
struct HudBar {
  std::uint8_t team = 0;
};
struct HudCrosshair {};
struct HudHitCross {};
struct HudDamage {};
struct HudBanner {};
struct HudInkWarning {};
struct HudCharge {};
struct HudCenter {};
struct HudHealth {};
struct HudInk {};
// The weapons line.
struct HudBombReady {};
struct HudSpecialLabel {};
struct HudSpecialBar {};
struct HudBlind {};
struct HudScramble {};
// One of the enemy markers.
struct HudMarker {};
struct HudFeed {};
struct TouchOverlay {};
// `index` is the row of input::TOUCH_BUTTONS.
struct TouchButtonView {
  std::uint64_t index = 0;
};
struct TouchButtonLabel {
  std::uint64_t index = 0;
};
struct TouchStickRing {};
struct TouchStickKnob {};
// The two drag hints.
struct TouchHint {};

// On entering Match: the whole tree, despawned when the match is left. Texts start empty
// except the clock, the status labels, the button labels and the hints.
void spawn_hud(eng::Commands cmd);

}  // namespace quillmere::ui
