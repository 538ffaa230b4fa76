// The main HUD refreshers: each element's value from the match, then its write.
#include "ui/hud_refresh.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/vec4.hpp>
#include <optional>
#include <string>

#include "catalogue/catalogue.hpp"
#include "eng/core/check.hpp"
#include "eng/ui/color.hpp"
#include "sim/local_champion.hpp"
#include "ui/element_writes.hpp"
#include "ui/hud_common.hpp"
#include "ui/kill_feed_display.hpp"

namespace quillmere::ui {
namespace {

// Turns the state of the match into what the HUD shows. Small helpers work out a text, a share or
// a level from the clock, the mode, the paint grid, the local champion or the last hit; the update
// functions fetch those inputs and write the result to the marked elements. Writes go through
// change-aware handles, so recomputing an equal value costs no layout or redraw. tick_kill_feed
// writes no element: it ages the feed that update_banner and update_feed_line show, so they show a
// frame's ageing in that same frame only when they run after it.
constexpr float LOW_INK = 15.0f;
constexpr float GO_SECONDS = 1.2f;
constexpr float DAMAGE_SHOWN_SECONDS = 0.8f;
// Steps between full health and none. One step is 5 health, so smaller changes usually leave the
// gradient as it is.
constexpr std::uint32_t VIGNETTE_LEVELS = 20;
constexpr eng::Color VIGNETTE_RED = eng::Color::srgb(0.85f, 0.02f, 0.02f);
constexpr eng::Color HIT_RED = eng::Color::srgb(1.0f, 0.2f, 0.2f);

float clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// The part of the track each team fills, from 0 to 1. With a target it follows the score: 30 of
// 100 gives 0.3 * 0.5 = 0.15.
std::array<float, 2> team_shares(const modes::ModeState& mode, const paint::PaintGrid& grid) {
  std::array<float, 2> share{};
  for (std::size_t t = 0; t < 2; ++t) {
    if (mode.target > 0) {
      // Each team fills at most half the track, from its own end.
      share[t] = clamp01(mode.scores[t] / static_cast<float>(mode.target)) * 0.5f;
    } else {
      // Without a target the share is painted floor: 300 of 1200 cells give 0.25. The lower bound
      // of 1 avoids dividing by zero when the grid has no floor.
      share[t] = static_cast<float>(grid.floor_counts[t]) /
                 static_cast<float>(std::max<std::uint32_t>(grid.floor_total, 1));
    }
  }
  return share;
}

std::string clock_text(const sim::MatchClock& clock) {
  // Rounded up, so 0:00 appears only once the time is used up: 59.4 seconds left read 1:00. Past
  // the end the difference is negative and the conversion holds it at 0.
  const std::uint32_t s = saturating_u32(std::ceil(clock.duration - clock.elapsed));
  return fmt::format("{}:{:02}", s / 60, s % 60);
}

// Whole seconds rounded up, never below 1: the countdown reads 3, 2, 1.
std::uint32_t seconds_up(float seconds) {
  // A timer at or below 0 reads 1 until the match or the champion leaves that state.
  return std::max<std::uint32_t>(saturating_u32(std::ceil(seconds)), 1);
}

std::string centre_text(const sim::MatchClock& clock, const sim::Champion* local) {
  switch (clock.phase) {
    case sim::MatchPhase::Countdown:
      return fmt::format("{}", seconds_up(clock.countdown));
    case sim::MatchPhase::Playing:
      // Checked before the opening call, so a champion who is down sees the respawn time. Without
      // a local champion this is skipped.
      if (local != nullptr && local->knocked_out)
        return fmt::format("Respawning in {}", seconds_up(local->respawn_timer));
      return clock.elapsed < GO_SECONDS ? "GO!" : "";
    case sim::MatchPhase::Finished:
    case sim::MatchPhase::Over:
      break;
  }
  return "FINISH!";
}

std::string damage_text(const weapons::HitMarker& hit) {
  // Written as negated comparisons so that a NaN age or strength also gives no number.
  if (!(hit.age < DAMAGE_SHOWN_SECONDS) || !(hit.strength > 0.0f)) return "";
  return fmt::format("{}", saturating_u32(std::round(hit.strength)));
}

bool secondary_ready(const sim::Champion& c) {
  return !c.knocked_out && c.ink >= c.stats.secondary.ink_cost && c.secondary_cooldown <= 0.0f;
}

// Of the fill, 0 to 100.
float health_fill(const sim::Champion& c) { return clamp01(c.health / 100.0f) * 100.0f; }

// 0 at full health (no vignette) to 20 at none.
std::uint32_t vignette_level(const sim::Champion& c) {
  const float health = clamp01(c.health / 100.0f);
  // Health 62 gives 0.38 * 20 = 7.6, so level 7. A knocked-out champion gets 0, which clears the
  // red while they are down.
  return c.knocked_out ? 0 : saturating_u32(std::floor((1.0f - health) * VIGNETTE_LEVELS));
}

std::string weapons_text(const sim::Champion& c) {
  // Diving always reads ready: the dive is what refills.
  const bool ready = c.submerged || secondary_ready(c);
  // The modulo keeps the stored index inside its table; an index equal to the table's size wraps
  // to 0.
  return fmt::format("{}\n{}: {}",
                     catalogue::primary_def(c.primary % catalogue::PRIMARIES.size()).name,
                     catalogue::secondary_def(c.secondary % catalogue::SECONDARIES.size()).name,
                     ready ? "ready" : "charging");
}

bool low_ink(const sim::MatchClock& clock, const sim::Champion* local, double elapsed) {
  // The null test must come first, as the tests after it read the champion. The sine makes the
  // warning blink: a cycle lasts about 1.26 seconds, with the text on for roughly 0.75 of them.
  return local != nullptr && !local->knocked_out && !local->swimming && local->ink < LOW_INK &&
         std::sin(5.0 * elapsed) > -0.3 && clock.phase == sim::MatchPhase::Playing;
}

}  // namespace

eng::BackgroundGradient vignette_gradient(std::uint32_t level) {
  eng::BackgroundGradient gradient;
  if (level == 0) return gradient;
  // The cast keeps this from being an integer division, which would give 0 below the top level.
  // Level 10 gives 0.375, and level 20 the full 0.75.
  const float rim = static_cast<float>(level) / VIGNETTE_LEVELS * 0.75f;
  // Both stops use the same red, so only the opacity changes between them and the middle stays
  // clear.
  gradient.gradients.push_back(eng::RadialGradient{{
      eng::ColorStop{VIGNETTE_RED.with_alpha(0.0f), 55.0f, 0.5f},
      eng::ColorStop{VIGNETTE_RED.with_alpha(rim), 100.0f, 0.5f},
  }});
  return gradient;
}

void update_hud_clock(eng::Res<sim::MatchClock> clock, TextOf<HudTimer> timer) {
  set_single(timer, eng::Text{clock_text(*clock)});
}

void update_team_fills(eng::Res<modes::ModeState> mode, eng::Res<paint::PaintGrid> grid,
                       eng::Query<const HudBar&, eng::Mut<eng::Style>> bars) {
  const std::array<float, 2> share = team_shares(*mode, *grid);
  for (auto [entity, bar, style] : bars) {
    // Guards the index into the two shares on the next line.
    CHECK(bar.team < 2, "a score fill belongs to no team");
    set_width(style, share[bar.team] * 100.0f);
  }
}

void update_champion_bars(eng::Query<const sim::Champion&> champions, StyleOf<HudInk> ink,
                          StyleOf<HudHealth> health, StyleOf<HudCharge> charge) {
  const sim::Champion* local = sim::local_champion(champions);
  // With no local champion the bars keep their last widths.
  if (local == nullptr) return;
  set_single_width(ink, local->ink);
  set_single_width(health, health_fill(*local));
  // This bar hangs from the full-window root, not from a track, so its percentage is of the
  // window: a charge of 0.5 makes it 5% wide.
  set_single_width(charge, local->charge * 10.0f);
}

void update_vignette(
    eng::Query<const sim::Champion&> champions,
    eng::Query<eng::Mut<HudVignette>, eng::Mut<eng::BackgroundGradient>> vignette) {
  const sim::Champion* local = sim::local_champion(champions);
  const auto item = vignette.single();
  if (local == nullptr || !item) return;
  const auto& [entity, marker, gradient] = *item;
  const std::uint32_t level = vignette_level(*local);
  // Compares through read(), which leaves the handle unmarked; the writes below happen only when
  // the level moves. Storing the level and drawing it must stay together, or the gradient would
  // lag behind.
  if (marker.read().level == level) return;
  marker->level = level;
  *gradient = vignette_gradient(level);
}

void update_weapons_line(eng::Query<const sim::Champion&> champions, TextOf<HudBombReady> weapons) {
  if (const sim::Champion* local = sim::local_champion(champions))
    set_single(weapons, eng::Text{weapons_text(*local)});
}

void update_hit_feedback(eng::Res<weapons::HitMarker> hit,
                         eng::Query<eng::Mut<eng::BorderColor>, eng::With<HudCrosshair>> crosshair,
                         VisibilityOf<HudHitCross> hit_cross) {
  // The ring and the cross follow the hit's timer, while the damage number goes by its age, so
  // they need not vanish together.
  const bool lit = hit->timer > 0.0f;
  set_single(crosshair, eng::BorderColor::all(lit ? HIT_RED : eng::WHITE));
  set_single(hit_cross, shown_or_hidden(lit));
}

void update_damage_number(eng::Res<weapons::HitMarker> hit, TextOf<HudDamage> damage) {
  set_single(damage, eng::Text{damage_text(*hit)});
}

void update_ink_warning(eng::Res<eng::Time> time, eng::Res<sim::MatchClock> clock,
                        eng::Query<const sim::Champion&> champions,
                        TextOf<HudInkWarning> ink_warning) {
  const bool shown = low_ink(*clock, sim::local_champion(champions), time->elapsed_secs());
  // The empty text blanks the warning without hiding or removing its element.
  set_single(ink_warning, eng::Text{shown ? "LOW INK  -  DIVE INTO YOUR PAINT" : ""});
}

void update_centre_text(eng::Res<sim::MatchClock> clock, eng::Query<const sim::Champion&> champions,
                        TextOf<HudCenter> centre) {
  set_single(centre, eng::Text{centre_text(*clock, sim::local_champion(champions))});
}

void tick_kill_feed(eng::Res<eng::Time> time, eng::ResMut<KillFeed> feed) {
  // Looks through read() first, so an idle feed is not marked as changed each frame.
  if (feed.read().banner || !feed.read().entries.empty()) age_kill_feed(*feed, time->delta_secs());
}

void update_banner(eng::Res<KillFeed> feed, BannerText banner) {
  const auto item = banner.single();
  if (!item) return;
  const auto& [entity, text, colour] = *item;
  const std::optional<Banner>& on_show = feed->banner;
  // No banner counts as empty text, so the element is blanked once and then left alone.
  const std::string wanted = on_show ? on_show->text : std::string();
  if (wanted == text.read().value) return;
  const glm::vec4 c = on_show ? on_show->colour : glm::vec4(1.0f);
  colour->color = eng::Color::srgb(c.r, c.g, c.b, c.a);
  text->value = wanted;
}

void update_feed_line(eng::Res<KillFeed> feed, TextOf<HudFeed> feed_line) {
  // The text is rebuilt on each call, but set_single writes it only when it differs.
  set_single(feed_line, eng::Text{feed_text(*feed)});
}

void update_touch_layer(eng::Res<TouchControls> touch, VisibilityOf<TouchOverlay> touch_layer) {
  set_single(touch_layer, shown_or_hidden(touch->shown));
}

}  // namespace quillmere::ui
