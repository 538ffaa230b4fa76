// The main HUD refresh: the frame's values, then the writes.
#include "ui/hud_refresh.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "catalogue/catalogue.hpp"
#include "eng/core/check.hpp"
#include "sim/local_champion.hpp"
#include "ui/hud_common.hpp"
#include "ui/kill_feed_display.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::ui {
namespace {

constexpr float LOW_INK = 15.0f;
constexpr float GO_SECONDS = 1.2f;
constexpr float DAMAGE_SHOWN_SECONDS = 0.8f;
constexpr std::uint32_t VIGNETTE_LEVELS = 20;
constexpr eng::Color VIGNETTE_RED = eng::Color::srgb(0.85f, 0.02f, 0.02f);
constexpr eng::Color HIT_RED = eng::Color::srgb(1.0f, 0.2f, 0.2f);

float clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

std::array<float, 2> team_shares(const modes::ModeState& mode, const paint::PaintGrid& grid) {
  std::array<float, 2> share{};
  for (std::size_t t = 0; t < 2; ++t) {
    if (mode.target > 0) {
      // Each team fills at most half the track, from its own end.
      share[t] = clamp01(mode.scores[t] / static_cast<float>(mode.target)) * 0.5f;
    } else {
      share[t] = static_cast<float>(grid.floor_counts[t]) /
                 static_cast<float>(std::max<std::uint32_t>(grid.floor_total, 1));
    }
  }
  return share;
}

std::string clock_text(const sim::MatchClock& clock) {
  const std::uint32_t s = saturating_u32(std::ceil(clock.duration - clock.elapsed));
  return fmt::format("{}:{:02}", s / 60, s % 60);
}

// Whole seconds rounded up, never below 1: the countdown reads 3, 2, 1.
std::uint32_t seconds_up(float seconds) {
  return std::max<std::uint32_t>(saturating_u32(std::ceil(seconds)), 1);
}

std::string centre_text(const sim::MatchClock& clock, const sim::Champion* local) {
  switch (clock.phase) {
    case sim::MatchPhase::Countdown:
      return fmt::format("{}", seconds_up(clock.countdown));
    case sim::MatchPhase::Playing:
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
  if (!(hit.age < DAMAGE_SHOWN_SECONDS) || !(hit.strength > 0.0f)) return "";
  return fmt::format("{}", saturating_u32(std::round(hit.strength)));
}

bool secondary_ready(const sim::Champion& c) {
  return !c.knocked_out && c.ink >= c.stats.secondary.ink_cost && c.secondary_cooldown <= 0.0f;
}

ChampionBars champion_bars(const sim::Champion& c) {
  ChampionBars bars;
  bars.ink_percent = c.ink;
  const float health = clamp01(c.health / 100.0f);
  bars.health_percent = health * 100.0f;
  bars.charge_percent = c.charge * 10.0f;
  bars.vignette = c.knocked_out ? 0 : saturating_u32(std::floor((1.0f - health) * VIGNETTE_LEVELS));
  // Diving always reads ready: the dive is what refills.
  const bool ready = c.submerged || secondary_ready(c);
  bars.weapons = fmt::format(
      "{}\n{}: {}", catalogue::primary_def(c.primary % catalogue::PRIMARIES.size()).name,
      catalogue::secondary_def(c.secondary % catalogue::SECONDARIES.size()).name,
      ready ? "ready" : "charging");
  return bars;
}

bool low_ink(const sim::MatchClock& clock, const sim::Champion* local, double elapsed) {
  return local != nullptr && !local->knocked_out && !local->swimming && local->ink < LOW_INK &&
         std::sin(5.0 * elapsed) > -0.3 && clock.phase == sim::MatchPhase::Playing;
}

}  // namespace

HudFrame hud_frame(const sim::MatchClock& clock, const paint::PaintGrid& grid,
                   const modes::ModeState& mode, const weapons::HitMarker& hit,
                   const sim::Champion* local, double elapsed) {
  HudFrame frame;
  const std::array<float, 2> share = team_shares(mode, grid);
  frame.share_percent = {share[0] * 100.0f, share[1] * 100.0f};
  frame.clock = clock_text(clock);
  if (local != nullptr) frame.champion = champion_bars(*local);
  frame.hit = hit.timer > 0.0f;
  frame.damage = damage_text(hit);
  if (low_ink(clock, local, elapsed)) frame.ink_warning = "LOW INK  -  DIVE INTO YOUR PAINT";
  frame.centre = centre_text(clock, local);
  return frame;
}

eng::BackgroundGradient vignette_gradient(std::uint32_t level) {
  eng::BackgroundGradient gradient;
  if (level == 0) return gradient;
  const float rim = static_cast<float>(level) / VIGNETTE_LEVELS * 0.75f;
  gradient.gradients.push_back(eng::RadialGradient{{
      eng::ColorStop{VIGNETTE_RED.with_alpha(0.0f), 55.0f, 0.5f},
      eng::ColorStop{VIGNETTE_RED.with_alpha(rim), 100.0f, 0.5f},
  }});
  return gradient;
}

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
                eng::Query<eng::Visibility&> visibilities) {
  const sim::Champion* local = sim::local_champion(champions);
  const HudFrame frame = hud_frame(*clock, *grid, *mode, *hit, local, time->elapsed_secs());

  show_text(timer, texts, frame.clock);
  for (auto [entity, bar, style] : bars) {
    CHECK(bar.team < 2, "a score fill belongs to no team");
    eng::Style wanted = style;
    wanted.width = eng::percent(frame.share_percent[bar.team]);
    write_component(styles, entity, style, wanted);
  }
  if (frame.champion) {
    const ChampionBars& own = *frame.champion;
    show_width(ink, styles, own.ink_percent);
    show_width(health, styles, own.health_percent);
    show_width(charge, styles, own.charge_percent);
    if (const auto item = vignettes.single()) {
      const auto& [entity, vignette] = *item;
      if (vignette.level != own.vignette) {
        if (auto written = vignette_writes.get(entity)) {
          auto& [e, marker, gradient] = *written;
          marker.level = own.vignette;
          gradient = vignette_gradient(own.vignette);
        }
      }
    }
    show_text(weapons, texts, own.weapons);
  }
  if (const auto item = crosshair.single()) {
    const auto& [entity, current] = *item;
    write_component(borders, entity, current,
                    eng::BorderColor::all(frame.hit ? HIT_RED : eng::WHITE));
  }
  show_visible(hit_cross, visibilities, frame.hit);
  show_text(damage, texts, frame.damage);
  show_text(ink_warning, texts, frame.ink_warning);
  show_text(centre, texts, frame.centre);

  // Mutable only while there is something to age, so an empty feed is not marked changed.
  if (feed.read().banner || !feed.read().entries.empty()) age_kill_feed(*feed, time->delta_secs());
  if (const auto item = banner.single()) {
    const auto& [entity, current] = *item;
    const std::optional<Banner>& on_show = feed.read().banner;
    const std::string text = on_show ? on_show->text : std::string();
    if (text != current.value) {
      const glm::vec4 c = on_show ? on_show->colour : glm::vec4(1.0f);
      if (auto colour = text_colours.get(entity))
        std::get<1>(*colour).color = eng::Color::srgb(c.r, c.g, c.b, c.a);
      write_text(texts, entity, current, text);
    }
  }
  show_text(feed_line, texts, feed_text(feed.read()));
  show_visible(touch_layer, visibilities, touch->shown);
}

}  // namespace quillmere::ui
