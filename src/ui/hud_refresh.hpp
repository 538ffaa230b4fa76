// The HUD's main refreshers, one per element: team fills, clock, health, ink and charge bars, the
// low-health vignette, crosshair and hit cross, damage number, low-ink warning, weapons line,
// centre text, banner and kill feed (which they age), and whether the touch layer shows. They
// always show the local player's own champion.
//
// Post-update in Match. Each single element is written only when exactly one carries its marker,
// and every element only when its value changes.
#pragma once

#include <cstdint>

#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/mut.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/style.hpp"
#include "eng/ui/text.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "shared/touch_controls.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "ui/element_writes.hpp"
#include "ui/hud_layout.hpp"
#include "ui/kill_feed.hpp"
#include "weapons/hit_marker.hpp"

namespace quillmere::ui {

// The vignette's gradients for a level: none at 0, else a clear centre reddening to the rim.
eng::BackgroundGradient vignette_gradient(std::uint32_t level);

// The time left, "m:ss" rounded up.
void update_hud_clock(eng::Res<sim::MatchClock> clock, TextOf<HudTimer> timer);
// Each team's share of the score track: by score towards the target, else by floor paint.
void update_team_fills(eng::Res<modes::ModeState> mode, eng::Res<paint::PaintGrid> grid,
                       eng::Query<const HudBar&, eng::Mut<eng::Style>> bars);

// The next four keep what they showed while there is no local champion.
void update_champion_bars(eng::Query<const sim::Champion&> champions, StyleOf<HudInk> ink,
                          StyleOf<HudHealth> health, StyleOf<HudCharge> charge);
void update_vignette(eng::Query<const sim::Champion&> champions,
                     eng::Query<eng::Mut<HudVignette>, eng::Mut<eng::BackgroundGradient>> vignette);
void update_weapons_line(eng::Query<const sim::Champion&> champions, TextOf<HudBombReady> weapons);

// While the hit marker is lit: a red crosshair and the hit cross.
void update_hit_feedback(eng::Res<weapons::HitMarker> hit,
                         eng::Query<eng::Mut<eng::BorderColor>, eng::With<HudCrosshair>> crosshair,
                         VisibilityOf<HudHitCross> hit_cross);
void update_damage_number(eng::Res<weapons::HitMarker> hit, TextOf<HudDamage> damage);
// Blinks by the frame clock while the local champion runs low on ink and can refill.
void update_ink_warning(eng::Res<eng::Time> time, eng::Res<sim::MatchClock> clock,
                        eng::Query<const sim::Champion&> champions,
                        TextOf<HudInkWarning> ink_warning);
// The countdown, "GO!", the local champion's respawn and "FINISH!".
void update_centre_text(eng::Res<sim::MatchClock> clock, eng::Query<const sim::Champion&> champions,
                        TextOf<HudCenter> centre);

// Ages the banner and the feed's rows by the frame time; mutable only while there is something
// to age, so an empty feed is not marked changed. Runs before the two below.
void tick_kill_feed(eng::Res<eng::Time> time, eng::ResMut<KillFeed> feed);
using BannerText = eng::Query<eng::Mut<eng::Text>, eng::Mut<eng::TextColor>, eng::With<HudBanner>>;
// The banner's text in its colour; the colour is written only with a new text.
void update_banner(eng::Res<KillFeed> feed, BannerText banner);
void update_feed_line(eng::Res<KillFeed> feed, TextOf<HudFeed> feed_line);

void update_touch_layer(eng::Res<TouchControls> touch, VisibilityOf<TouchOverlay> touch_layer);

}  // namespace quillmere::ui
