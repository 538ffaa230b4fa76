// Keyboard keys and mouse buttons as the engine names them. Keys are physical positions
// (KeyW is the key where W sits on a US layout), so WASD works on every layout.
#pragma once

#include <cstdint>

namespace eng {

enum class KeyCode : std::uint8_t {
  KeyA, KeyB, KeyC, KeyD, KeyE, KeyF, KeyG, KeyH, KeyI, KeyJ, KeyK, KeyL, KeyM,
  KeyN, KeyO, KeyP, KeyQ, KeyR, KeyS, KeyT, KeyU, KeyV, KeyW, KeyX, KeyY, KeyZ,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  ArrowUp, ArrowDown, ArrowLeft, ArrowRight,
  Escape, Enter, Space, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  ShiftLeft, ShiftRight, ControlLeft, ControlRight, AltLeft, AltRight, SuperLeft, SuperRight,
  CapsLock, Minus, Equal, BracketLeft, BracketRight, Backslash, Semicolon, Quote, Backquote,
  Comma, Period, Slash, PrintScreen, Pause,
  Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
  NumpadEnter, NumpadAdd, NumpadSubtract, NumpadMultiply, NumpadDivide, NumpadDecimal,
};

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward };

}  // namespace eng
