// The HUD's main refresh: team fills, clock, health, ink and charge bars, the low-health
// vignette, crosshair and hit cross, damage number, low-ink warning, weapons line, centre text,
// banner and kill feed (which it ages), and whether the touch layer shows. It always shows the
// local player's own champion.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "shared/touch_controls.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "ui/hud_common.hpp"
#include "ui/hud_layout.hpp"
#include "ui/kill_feed.hpp"
#include "weapons/hit_marker.hpp"

namespace quillmere::ui {

// What the local champion's own elements show.
struct ChampionBars {
  float ink_percent = 0.0f;
  float health_percent = 0.0f;
  float charge_percent = 0.0f;
  // 0 at full health (no vignette) to 20 at none.
  std::uint32_t vignette = 0;
  std::string weapons;
};

// Everything update_hud shows but the banner and the feed.
struct HudFrame {
  // Of the score track, per team.
  std::array<float, 2> share_percent{};
  std::string clock;
  // None without a local champion: its elements keep what they showed.
  std::optional<ChampionBars> champion;
  // The hit marker is lit: red crosshair, hit cross shown.
  bool hit = false;
  std::string damage;
  std::string ink_warning;
  std::string centre;
};

// `elapsed` is the frame clock's, which the low-ink warning blinks by.
HudFrame hud_frame(const sim::MatchClock& clock, const paint::PaintGrid& grid,
                   const modes::ModeState& mode, const weapons::HitMarker& hit,
                   const sim::Champion* local, double elapsed);

// The vignette's gradients for a level: none at 0, else a clear centre reddening to the rim.
eng::BackgroundGradient vignette_gradient(std::uint32_t level);

// Post-update in Match. Each single element is written only when exactly one carries its
// marker; texts only when they change.
void update_hud(eng::Res<eng::Time> time, eng::Res<sim::MatchClock> clock,
                eng::Res<paint::PaintGrid> grid, eng::Res<weapons::HitMarker> hit,
                eng::Res<TouchControls> touch, eng::Res<modes::ModeState> mode,
                eng::ResMut<KillFeed> feed, eng::Query<const sim::Champion&> champions,
                ShownText<HudTimer> timer, ShownText<HudDamage> damage,
                ShownText<HudInkWarning> ink_warning, ShownText<HudCenter> centre,
                ShownText<HudBombReady> weapons, ShownText<HudFeed> feed_line,
                eng::Query<const eng::Text&, eng::With<HudBanner>> banner,
                eng::Query<eng::Text&> texts, eng::Query<eng::TextColor&> text_colours,
                eng::Query<const HudBar&, const eng::Style&> bars, ShownStyle<HudHealth> health,
                ShownStyle<HudInk> ink, ShownStyle<HudCharge> charge,
                eng::Query<eng::Style&> styles, eng::Query<const HudVignette&> vignettes,
                eng::Query<HudVignette&, eng::BackgroundGradient&> vignette_writes,
                eng::Query<const eng::BorderColor&, eng::With<HudCrosshair>> crosshair,
                eng::Query<eng::BorderColor&> borders, ShownVisibility<HudHitCross> hit_cross,
                ShownVisibility<TouchOverlay> touch_layer,
                eng::Query<eng::Visibility&> visibilities);

}  // namespace quillmere::ui
