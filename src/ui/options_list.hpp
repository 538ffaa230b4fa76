// The controls options: stepping each setting, its row text, the help text of each input
// device, the list of rows the options screen and the pause overlay share, and the systems that
// keep the row texts in line with the profile.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "eng/app/system_param.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/mut.hpp"
#include "eng/ecs/query.hpp"
#include "eng/ui/text.hpp"
#include "input/input_device.hpp"
#include "profile/profile.hpp"

namespace quillmere::ui {

// The row an option button steps; the first argument byte of ChangeOption.
enum class OptionKind : std::uint8_t {
  LookSpeed = 0,
  InvertLook = 1,
  AimAssist = 2,
  Difficulty = 3
};
inline constexpr std::size_t OPTION_COUNT = 4;

// On an option row's text.
struct OptionLabel {
  OptionKind kind = OptionKind::LookSpeed;
};
// On the loadout row's text.
struct LoadoutLabel {};

// Indexed by the input device: the controls of that device, one per line.
inline constexpr std::array<std::string_view, 3> CONTROL_HELP{
    "KEYBOARD + MOUSE\nMove  WASD\nLook  Mouse\nFire  Left Click\nDive  Shift or Right Click\n"
    "Jump  Space\nSecondary  E\nSpecial  Q\nPing  F or Middle Click\nBackup  Ping twice\n"
    "Loadout when down  C\nMap  Hold Tab\nPause  Esc",
    "CONTROLLER\nMove  Left Stick\nLook  Right Stick\nFire  Right Trigger\nDive  Left Trigger\n"
    "Jump  A / Cross\nSecondary  Right Bumper\nSpecial  Left Bumper\nPing  D-Pad Up\n"
    "Backup  Ping twice\nLoadout when down  D-Pad Right\nMap  Hold View / Share\n"
    "Pause  Menu / Options",
    "TOUCH\nMove  Drag the left side\nLook  Drag the right side\nFire  Hold FIRE, drag to aim\n"
    "Dive  Hold DIVE, drag to aim\nJump  JUMP\nSecondary  GEAR\nSpecial  SPECIAL when it glows\n"
    "Ping  PING\nBackup  Tap PING twice\nLoadout  In the Pause menu\nMap  Tap the map\n"
    "Pause  II",
};

// Look speed runs through its steps and wraps, the flags flip, the difficulty cycles.
void apply_option_action(profile::Controls& controls, OptionKind kind);
std::string option_label(const profile::Controls& controls, OptionKind kind);
// "Loadout: {name}   >" for the active loadout.
std::string loadout_label(const profile::Profile& profile);

// Under `parent`: a column of rows, the loadout row (order first - 1) only when `first` is not
// 0, then the four options (orders first .. first + 3), and the help text to their right.
void options_list(eng::Commands& cmd, eng::Entity parent, const profile::Controls& controls,
                  input::InputDevice device, std::uint8_t first);

void update_option_labels(eng::Res<profile::Profile> profile,
                          eng::Query<const OptionLabel&, eng::Mut<eng::Text>> labels);
void update_loadout_label(eng::Res<profile::Profile> profile,
                          eng::Query<eng::Mut<eng::Text>, eng::With<LoadoutLabel>> labels);

}  // namespace quillmere::ui
