// Focusable menu buttons: what each does, the focus order, and the spatial focus rule the arrow
// keys and the gamepad follow.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <vector>

namespace quillmere::ui {

enum class MenuAction : std::uint8_t {
  Practice = 0,
  JoinRoom = 1,
  OpenArmory = 2,
  OpenOptions = 3,
  ChangeOption = 4,  // first: OptionKind
  NextLoadout = 5,
  NextMode = 6,
  ArmoryCommand = 7,  // first: ArmoryAction kind, second: its value
  StepLetter = 8,     // first: letter index 0..3, second: step as a signed byte
  HostStart = 9,
  LeaveRoom = 10,
  CastVote = 11,  // first: mode 0..4
  GoBack = 12,
  Resume = 13,
  LeaveMatch = 14,
};

// Bytes an action ignores stay 0.
struct MenuArgument {
  std::uint8_t first = 0;
  std::uint8_t second = 0;
  bool operator==(const MenuArgument&) const = default;
};

// On a button entity: the button is focused when `order` equals MenuFocus.
struct MenuButton {
  MenuAction action = MenuAction::Practice;
  MenuArgument argument;
  std::uint8_t order = 0;
};

// The root node of a menu screen.
struct MenuRoot {};

// The main menu's room code letters: RoomLabel on each letter text, RoomLetter with its index.
struct RoomLabel {};
struct RoomLetter {
  std::uint8_t index = 0;
};

// A button as the focus rule sees it: its order and its centre in physical pixels, y down.
struct FocusEntry {
  std::uint8_t order = 0;
  glm::vec2 centre{0.0f};
};

// The order the focus moves to from `focused` in `direction` (each component -1, 0 or 1, not
// both 0): the nearest button ahead, weighting sideways distance three times; with none ahead,
// wrap to the farthest one behind within 40 px of the line. None when the focus stays.
std::optional<std::uint8_t> move_menu_focus(std::uint8_t focused, glm::ivec2 direction,
                                            const std::vector<FocusEntry>& entries);

// Tab: the next order up from the focused one, wrapping to the smallest; none when the focus
// is on no button.
std::optional<std::uint8_t> tab_menu_focus(std::uint8_t focused,
                                           const std::vector<FocusEntry>& entries);

}  // namespace quillmere::ui
