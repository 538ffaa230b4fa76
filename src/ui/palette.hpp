// The menu screens' colours, in sRGB as they were picked.
#pragma once

#include "eng/ui/color.hpp"

namespace quillmere::ui {

// Every button at rest.
inline constexpr eng::Color BUTTON_IDLE = eng::Color::srgb(0.14f, 0.16f, 0.22f);
// The focused button, screen titles, the level progress fill.
inline constexpr eng::Color ACCENT = eng::Color::srgb(1.0f, 0.42f, 0.07f);
// A focused or hovered Armory button.
inline constexpr eng::Color ARMORY_ACCENT = eng::Color::srgb(0.42f, 0.2f, 0.05f);
// A button while it is held down.
inline constexpr eng::Color PRESSED = eng::Color::srgb(0.0f, 0.77f, 0.8f);
// Button labels and main texts.
inline constexpr eng::Color TEXT_BRIGHT = eng::Color::srgb(0.95f, 0.96f, 0.98f);
// Taglines, blurbs, secondary lines and help texts.
inline constexpr eng::Color TEXT_DIM = eng::Color::srgb(0.65f, 0.68f, 0.75f);
// The ring round the focused button, so the focus reads apart from any orange fill (a hovered
// button is orange too); every button keeps a ring of this width, clear unless focused.
inline constexpr eng::Color FOCUS_RING = eng::Color::srgb(0.95f, 0.96f, 0.98f);
inline constexpr float FOCUS_RING_WIDTH = 3.0f;
// The screen panel; the game shows through it a little.
inline constexpr eng::Color PANEL = eng::Color::srgb(0.03f, 0.04f, 0.07f, 0.93f);

}  // namespace quillmere::ui
