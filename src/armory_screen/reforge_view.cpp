// The Reforge view's texts and buttons.
#include "armory_screen/reforge_view.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "profile/loadouts.hpp"
#include "profile/progression.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::armory_screen {
namespace {

using armory::ArmoryAction;
using profile::MAX_REFORGES;
using profile::REFORGE_LEVEL;
using ui::spacer;
using ui::text_node;

// Adds one text node for each string, in the order given, so a gain or loss is added by adding a
// string at the call.
void near_white_lines(eng::Commands& cmd, eng::Entity panel,
                      std::initializer_list<std::string> lines) {
  for (const std::string& line : lines) text_node(cmd, panel, line, 17.0f, NEAR_WHITE);
}

// All of the view's buttons come from here, with one size. The 0 fills the argument that carries a
// row elsewhere; these actions have none.
eng::Entity action_button(eng::Commands& cmd, eng::Entity panel, ArmoryAction kind,
                          std::string label, eng::Color colour, FocusCounter& counter) {
  const eng::Entity button = armory_button(cmd, panel, 420.0f, 40.0f, kind, 0, counter);
  text_node(cmd, button, std::move(label), 18.0f, colour);
  return button;
}

// Exactly one of four endings is shown. The limit is tested before the level, so a player who has
// done every Reforge isn't told to level up, and `armed` counts only once both tests have passed.
void action_area(eng::Commands& cmd, eng::Entity panel, bool armed, std::uint32_t level,
                 std::uint32_t reforges, FocusCounter& counter) {
  if (reforges >= MAX_REFORGES) {
    text_node(cmd, panel, fmt::format("No more Reforges: {} is the limit.", MAX_REFORGES), 18.0f,
              DIM_GREY);
  } else if (level < REFORGE_LEVEL) {
    text_node(cmd, panel,
              fmt::format("Available at level {}. You're level {}.", REFORGE_LEVEL, level), 18.0f,
              DIM_GREY);
  } else if (!armed) {
    // The first press and the confirming press send the same action; it is the armed flag in the
    // state that tells them apart.
    action_button(cmd, panel, ArmoryAction::Reforge, "Reforge", GOLD, counter);
  } else {
    text_node(cmd, panel, "This can't be undone.", 18.0f, RED);
    // Cancel is spawned before the confirming button and so takes the earlier focus order: moving
    // through the buttons reaches the harmless choice first.
    action_button(cmd, panel, ArmoryAction::Back, "Cancel", NEAR_WHITE, counter);
    action_button(cmd, panel, ArmoryAction::Reforge, "Yes, reset everything and Reforge", RED,
                  counter);
  }
}

}  // namespace

// Counts the Reforge about to be made, not those done: after 3 the title names the 4th. At or past
// the limit both numbers are MAX_REFORGES, so a larger count never shows.
std::string reforge_title(std::uint32_t reforges) {
  if (reforges >= MAX_REFORGES)
    return fmt::format("Reforge limit reached: {} of {}", MAX_REFORGES, MAX_REFORGES);
  return fmt::format("Reforge {} of {}", reforges + 1, MAX_REFORGES);
}

void build_reforge_view(eng::Commands& cmd, eng::Entity body, const armory::ArmoryState& state,
                        FocusCounter& counter, const profile::Profile& profile) {
  const std::uint32_t r = profile.reforges;
  const std::uint32_t level = profile::player_level(profile);
  const eng::Entity panel = armory_panel(cmd, body, growing_panel());
  text_node(cmd, panel, reforge_title(r), 28.0f, NEAR_WHITE);
  // With no Reforge done there is no mark to name, so the text says "none" and reforge_mark isn't
  // asked for number 0.
  text_node(cmd, panel,
            fmt::format("Reach level {} to start again, stronger. Your mark now: {}", REFORGE_LEVEL,
                        r == 0 ? std::string("none") : profile::reforge_mark(r)),
            16.0f, GREY);
  spacer(cmd, panel, 10.0f);
  text_node(cmd, panel, "YOU GAIN", 15.0f, ORANGE);
  // At the limit there is no next mark; the line shows the last one.
  const std::uint32_t next_mark = std::min(r + 1, MAX_REFORGES);
  // These lists are fixed text apart from the mark. A change to what a Reforge gives or takes has
  // to be written here as well.
  near_white_lines(
      cmd, panel,
      {fmt::format("The mark {} beside your name, seen by every player",
                   profile::reforge_mark(next_mark)),
       "1 Reforge token: unlock any item or perk for good, at any level, through "
       "every future Reforge",
       "1 more loadout slot, permanently", "Every loadout can be changed from level 1"});
  spacer(cmd, panel, 10.0f);
  text_node(cmd, panel, "YOU LOSE", 15.0f, ORANGE);
  near_white_lines(
      cmd, panel,
      {"Your level, XP and points", "Every bought item, perk and upgrade, and all item levels",
       "Your loadouts go back to the ready-made ones"});
  text_node(cmd, panel, "Stats, options, tokens already spent and earlier marks all stay.", 15.0f,
            GREY);
  spacer(cmd, panel, 14.0f);
  // Only this last part depends on the armed flag, so the first press changes the buttons and
  // leaves the texts above as they were.
  action_area(cmd, panel, state.reforge_armed, level, r, counter);
}

}  // namespace quillmere::armory_screen
