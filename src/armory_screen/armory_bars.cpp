// Bar nodes and the stat values they compare.
#include "armory_screen/armory_bars.hpp"

#include <algorithm>
#include <utility>

#include "armory_screen/armory_look.hpp"
#include "eng/ui/node.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::armory_screen {
namespace {

// Builds bars as nested UI nodes: a dark clipped track holding fills whose widths are percentages
// of it. A progress bar has one fill; a stat row gets its split from stat_bar_fill, white up to
// the smaller value, then green or red for the gap. Green means the viewed value is higher, so
// values compared this way must grow as they get better, as those of primary_stat_values do.
constexpr eng::Color TRACK = eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.6f);
constexpr eng::Color BASE_FILL = eng::Color::srgb(1.0f, 1.0f, 1.0f);
constexpr eng::Color BETTER = eng::Color::srgb(0.35f, 0.9f, 0.45f);
constexpr eng::Color WORSE = eng::Color::srgb(0.95f, 0.3f, 0.25f);
// A smaller difference is rounding, not a difference worth a coloured piece.
constexpr float SHOWN_DIFFERENCE = 0.001f;

eng::Entity track(eng::Commands& cmd, eng::Entity parent, eng::Style style) {
  style.overflow = eng::Overflow::Clip;
  return cmd.spawn_child(parent, style, eng::BackgroundColor{TRACK});
}

void fill(eng::Commands& cmd, eng::Entity parent, float fraction, eng::Color colour) {
  eng::Style style;
  style.width = eng::percent(fraction * 100.0f);
  style.height = eng::percent(100.0f);
  cmd.spawn_child(parent, style, eng::BackgroundColor{colour});
}

}  // namespace

void spawn_progress_bar(eng::Commands& cmd, eng::Entity parent, float width, float fraction,
                        eng::Color colour) {
  eng::Style style;
  style.width = eng::px(width);
  style.height = eng::px(4.0f);
  style.margin = ui::vertical_margin(2.0f, 2.0f);
  fill(cmd, track(cmd, parent, style), std::clamp(fraction, 0.0f, 1.0f), colour);
}

StatBarFill stat_bar_fill(float viewed, float equipped, float full_scale) {
  // Clamping before subtracting keeps both pieces within the track: at full scale 100, viewed 120
  // and equipped 80 become 1.0 and 0.8, giving base 0.8 and difference 0.2. full_scale must be
  // above zero.
  const float v = std::clamp(viewed / full_scale, 0.0f, 1.0f);
  const float e = std::clamp(equipped / full_scale, 0.0f, 1.0f);
  if (v >= e) return StatBarFill{e, v - e, true};
  return StatBarFill{v, e - v, false};
}

void spawn_stat_bar_row(eng::Commands& cmd, eng::Entity parent, std::string name, float viewed,
                        float equipped, float full_scale) {
  eng::Style row;
  row.align_items = eng::AlignItems::Center;
  row.column_gap = eng::px(8.0f);
  row.margin = ui::vertical_margin(2.0f, 2.0f);
  const eng::Entity line = cmd.spawn_child(parent, row);
  eng::Style label;
  label.width = eng::px(70.0f);
  ui::text_node(cmd, line, std::move(name), 13.0f, GREY, label);
  eng::Style bar;
  bar.width = eng::px(190.0f);
  bar.height = eng::px(7.0f);
  const eng::Entity stat_track = track(cmd, line, bar);
  const StatBarFill split = stat_bar_fill(viewed, equipped, full_scale);
  fill(cmd, stat_track, split.base, BASE_FILL);
  if (split.difference > SHOWN_DIFFERENCE)
    fill(cmd, stat_track, split.difference, split.viewed_not_worse ? BETTER : WORSE);
}

std::array<float, 6> primary_stat_values(const catalogue::PrimaryStats& s) {
  // Zero shots count as one, and firing mobility below 0.6 counts as 0.6. The last value inverts
  // ink use per second: 3 ink every 0.1 s is taken at the 0.2 s floor as 15, giving 7, and use of
  // 22 or more gives 0.
  return {
      s.damage * static_cast<float>(std::max<std::uint32_t>(s.shots, 1)),
      1.0f / s.fire_interval,
      1.0f - 4.5f * s.spread,
      s.paint_radius,
      s.mobility * std::max(s.mobility_firing, 0.6f),
      22.0f - std::min(s.ink_per_shot / std::max(s.fire_interval, 0.2f), 22.0f),
  };
}

}  // namespace quillmere::armory_screen
