// The Armory's bars: the thin progress bar (experience, mastery) and the stat comparison rows of
// a primary against the one the loadout carries.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "catalogue/catalogue.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ui/color.hpp"

namespace quillmere::armory_screen {

// A 4 px track `width` px wide, filled to `fraction` clamped to 0..1.
void spawn_progress_bar(eng::Commands& cmd, eng::Entity parent, float width, float fraction,
                        eng::Color colour);

// How a stat row splits its track: a white base and the difference, green when the viewed item
// is not worse. Both are fractions of the track.
struct StatBarFill {
  float base = 0.0f;
  float difference = 0.0f;
  bool viewed_not_worse = true;
};
StatBarFill stat_bar_fill(float viewed, float equipped, float full_scale);

// A labelled row: the stat's name and a 190 px track; the difference shows above 0.001.
void spawn_stat_bar_row(eng::Commands& cmd, eng::Entity parent, std::string name, float viewed,
                        float equipped, float full_scale);

struct PrimaryStatBar {
  std::string_view name;
  float full_scale = 1.0f;
};
inline constexpr std::array<PrimaryStatBar, 6> PRIMARY_STAT_BARS{{
    {"Damage", 170.0f},
    {"Rate", 20.0f},
    {"Accuracy", 1.0f},
    {"Paint", 2.0f},
    {"Mobility", 1.2f},
    {"Ink saved", 22.0f},
}};
// The six compared values of PRIMARY_STAT_BARS, in its order, before scaling.
std::array<float, 6> primary_stat_values(const catalogue::PrimaryStats& stats);

}  // namespace quillmere::armory_screen
