// Controls options: steps, row texts, the list of rows and the label refresh.
#include "ui/options_list.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "eng/core/check.hpp"
#include "profile/loadout_resolution.hpp"
#include "ui/palette.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::ui {
namespace {

// Steps the control settings held in the profile, turns each one into row text, and builds the
// list of rows that a screen puts in its panel. Each option row carries its kind twice: in the
// button's argument byte, for the action, and in an OptionLabel on the text entity, for the
// refresh. Option texts are filled from the controls at spawn, while the loadout row starts empty.
// After that the two update functions rewrite the texts from the profile resource, so a setting
// changed by apply_option_action needs no call back into the list.
constexpr std::array<float, 7> LOOK_STEPS{0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f};
// A look speed read from a file counts as a step this close to it.
constexpr float LOOK_STEP_TOLERANCE = 0.01f;

std::string_view on_off(bool value) { return value ? "On" : "Off"; }

// A value outside the four names gives an empty string, not a failed check, so the row would end
// after "Bot Difficulty: ".
std::string_view difficulty_name(profile::BotDifficulty difficulty) {
  switch (difficulty) {
    case profile::BotDifficulty::Recruit:
      return "Recruit";
    case profile::BotDifficulty::Regular:
      return "Regular";
    case profile::BotDifficulty::Veteran:
      return "Veteran";
    case profile::BotDifficulty::Elite:
      return "Elite";
  }
  return "";
}

// A row button of the list: 320 x 48, its label text under it.
eng::Entity option_row(eng::Commands& cmd, eng::Entity parent, MenuButton button,
                       std::string label) {
  // The button is the row, but the caller gets the text entity inside it, because the label
  // markers must sit on the same entity as the Text that the refresh queries ask for.
  const eng::Entity row = button_node(
      cmd, parent, button, button_style(320.0f, 48.0f, vertical_margin(4.0f, 4.0f)), 8.0f);
  // One line: the loadout row cuts a long name rather than grow out of its button.
  return fitted_text_node(cmd, row, std::move(label), 20.0f, TEXT_BRIGHT, 1);
}

}  // namespace

void apply_option_action(profile::Controls& controls, OptionKind kind) {
  switch (kind) {
    case OptionKind::LookSpeed: {
      // A look of 1.004 counts as 1.0 and moves on to 1.25; 1.1 matches no step and goes to 0.5,
      // as does 2.0, the last one. The test for no match has to come before std::next, which must
      // not be called on the end iterator.
      const auto at = std::find_if(LOOK_STEPS.begin(), LOOK_STEPS.end(), [&](float step) {
        return std::abs(controls.look - step) <= LOOK_STEP_TOLERANCE;
      });
      // Off the steps, or past the last one, the speed starts again from the slowest.
      controls.look = at == LOOK_STEPS.end() || std::next(at) == LOOK_STEPS.end()
                          ? LOOK_STEPS.front()
                          : *std::next(at);
      return;
    }
    case OptionKind::InvertLook:
      controls.invert_y = !controls.invert_y;
      return;
    case OptionKind::AimAssist:
      controls.aim_assist = !controls.aim_assist;
      return;
    case OptionKind::Difficulty:
      // The sum is taken as an int, so it cannot overflow the byte, and the remainder stays in 0
      // to 3: 3 goes back to 0. The 4 has to grow with the number of difficulties, or a new one is
      // never reached.
      controls.bot_difficulty = static_cast<profile::BotDifficulty>(
          (static_cast<std::uint8_t>(controls.bot_difficulty) + 1) % 4);
      return;
  }
  CHECK(false, "option kind out of range");
}

std::string option_label(const profile::Controls& controls, OptionKind kind) {
  switch (kind) {
    case OptionKind::LookSpeed:
      return fmt::format("Look Speed: {:.0f}%", controls.look * 100.0f);
    case OptionKind::InvertLook:
      return fmt::format("Invert Look: {}", on_off(controls.invert_y));
    case OptionKind::AimAssist:
      return fmt::format("Aim Assist: {}", on_off(controls.aim_assist));
    case OptionKind::Difficulty:
      return fmt::format("Bot Difficulty: {}", difficulty_name(controls.bot_difficulty));
  }
  CHECK(false, "option kind out of range");
  return "";
}

std::string loadout_label(const profile::Profile& profile) {
  return fmt::format("Loadout: {}   >", profile::active_loadout(profile).name);
}

void options_list(eng::Commands& cmd, eng::Entity parent, const profile::Controls& controls,
                  input::InputDevice device, std::uint8_t first) {
  eng::Style row;
  row.column_gap = eng::px(26.0f);
  const eng::Entity list = cmd.spawn_child(parent, row);
  eng::Style column;
  column.flex_direction = eng::FlexDirection::Column;
  const eng::Entity rows = cmd.spawn_child(list, column);
  // With `first` at 0 the loadout row's order, first - 1, would wrap to 255 in a byte. With 2 the
  // loadout row gets order 1 and the options get 2 to 5.
  if (first != 0) {
    // The text is left empty because only the controls are passed in, while loadout_label needs
    // the whole profile; update_loadout_label fills it through the marker.
    const eng::Entity label = option_row(
        cmd, rows, MenuButton{MenuAction::NextLoadout, {}, static_cast<std::uint8_t>(first - 1)},
        "");
    cmd.entity(label).insert(LoadoutLabel{});
  }
  for (std::uint8_t k = 0; k < OPTION_COUNT; ++k) {
    // The cast relies on the OptionKind values running from 0 to OPTION_COUNT - 1 without a gap.
    const auto kind = static_cast<OptionKind>(k);
    const eng::Entity label = option_row(
        cmd, rows,
        MenuButton{MenuAction::ChangeOption, {k, 0}, static_cast<std::uint8_t>(first + k)},
        option_label(controls, kind));
    cmd.entity(label).insert(OptionLabel{kind});
  }
  const auto help = static_cast<std::size_t>(device);
  // CONTROL_HELP is indexed by the device's number, so a new input device needs its own entry
  // there, in the same place.
  CHECK(help < CONTROL_HELP.size(), "input device out of range");
  text_node(cmd, list, std::string(CONTROL_HELP[help]), 15.0f, TEXT_DIM);
}

void update_option_labels(eng::Res<profile::Profile> profile,
                          eng::Query<const OptionLabel&, eng::Mut<eng::Text>> labels) {
  for (auto [entity, label, text] : labels)
    text.set_if_changed(eng::Text{option_label(profile->controls, label.kind)});
}

void update_loadout_label(eng::Res<profile::Profile> profile,
                          eng::Query<eng::Mut<eng::Text>, eng::With<LoadoutLabel>> labels) {
  for (auto [entity, text] : labels) text.set_if_changed(eng::Text{loadout_label(*profile)});
}

}  // namespace quillmere::ui
