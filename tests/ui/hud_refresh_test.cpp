// The main HUD refresh over a small world: clock, team shares, bars and vignette, crosshair and
// damage number, low-ink warning, weapons line and centre text, each as a table; the frame with
// no local champion; and unchanged elements left unwritten.
#include "ui/hud_refresh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "catalogue/catalogue.hpp"
#include "support/hud_world.hpp"

namespace quillmere::ui {
namespace {

using testing::HudWorld;
using testing::local_champion;

// A width in another unit would make the bare number meaningless, so the kind is checked before
// the value is handed back.
float width_of(const eng::Style& style) {
  EXPECT_EQ(style.width.kind, eng::ValKind::Percent);
  return style.width.value;
}

// Countdown and the other fields keep their defaults; the time left is duration - elapsed.
sim::MatchClock playing(float duration, float elapsed) {
  sim::MatchClock clock;
  clock.phase = sim::MatchPhase::Playing;
  clock.duration = duration;
  clock.elapsed = elapsed;
  return clock;
}

TEST(UpdateHud, ClockShowsWholeSecondsLeftRoundedUpAndSaturates) {
  struct Case {
    const char* name;
    float duration;
    float elapsed;
    const char* text;
  };
  // Rounding up keeps 0:01 on screen until the time is really gone: 179.2 s becomes 180, shown as
  // 3:00. The huge duration stops at the largest 32-bit count, 4294967295 s = 71582788 * 60 + 15.
  // A time that is not a number reads as zero.
  const Case cases[] = {
      {"179.2 s left", 180.0f, 0.8f, "3:00"},
      {"60.4 s left", 180.0f, 119.6f, "1:01"},
      {"59.0 s left", 180.0f, 121.0f, "0:59"},
      {"0.2 s left", 180.0f, 179.8f, "0:01"},
      {"none left", 180.0f, 180.0f, "0:00"},
      {"past the end", 180.0f, 182.0f, "0:00"},
      {"more than the counter holds", 1e10f, 0.0f, "71582788:15"},
      {"not a number", std::nanf(""), 0.0f, "0:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudWorld w;
    w.resource<sim::MatchClock>() = playing(c.duration, c.elapsed);
    w.step();
    EXPECT_EQ(w.text<HudTimer>(), c.text);
  }
}

// A non-zero target selects score mode, zero selects paint control. In score mode the share is
// score / target of half the track, held to 0..50 %: 75 of 150 gives 25 %. In paint control it is
// the team's part of all floor cells: 100 of 400 gives 25 %, and a total of 0 must give 0 rather
// than a division by zero.
TEST(UpdateHud, TeamFillsShareTheTrackByScoreOrByFloorPaint) {
  struct Case {
    const char* name;
    std::uint32_t target;
    std::array<float, 2> scores;
    std::array<std::uint32_t, 2> floor;
    std::uint32_t floor_total;
    std::array<float, 2> percent;
  };
  const Case cases[] = {
      {"a score target: each team fills at most half", 150, {75.0f, 150.0f}, {}, 0, {25.0f, 50.0f}},
      {"scores past the target still give half", 150, {300.0f, -20.0f}, {}, 0, {50.0f, 0.0f}},
      {"paint control: floor shares", 0, {}, {100, 40}, 400, {25.0f, 10.0f}},
      {"paint control with no floor cells", 0, {}, {0, 0}, 0, {0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudWorld w;
    w.resource<modes::ModeState>().target = c.target;
    w.resource<modes::ModeState>().scores = c.scores;
    w.resource<paint::PaintGrid>().floor_counts = c.floor;
    w.resource<paint::PaintGrid>().floor_total = c.floor_total;
    w.step();
    // Bars are matched to teams by their own team field, so the order of the query does not
    // matter; the count below makes sure both were seen.
    eng::Query<const HudBar&, const eng::Style&> bars(w.world(), {});
    std::size_t seen = 0;
    for (auto [entity, bar, style] : bars) {
      EXPECT_FLOAT_EQ(width_of(style), c.percent[bar.team]) << "team " << int(bar.team);
      ++seen;
    }
    EXPECT_EQ(seen, 2u);
  }
}

TEST(UpdateHud, BarsAndVignetteFollowTheLocalChampion) {
  struct Case {
    const char* name;
    float health;
    float ink;
    bool knocked_out;
    float health_percent;
    float ink_percent;
    // The vignette's strength in steps from 0 to 20, one for every 5 health lost, rounded down:
    // 52.5 health is 47.5 lost, 9.5 steps, level 9. Small changes in health within a step
    // therefore leave the gradient as it is.
    std::uint32_t level;
  };
  // The health fill is held to 0..100 %, while ink goes through as it is, even at 120 or -5. Being
  // knocked out forces level 0, yet the health fill still shows the 10 left.
  const Case cases[] = {
      {"full health: no vignette", 100.0f, 100.0f, false, 100.0f, 100.0f, 0},
      {"52.5 health: level 9", 52.5f, 30.0f, false, 52.5f, 30.0f, 9},
      {"no health: level 20", 0.0f, 0.0f, false, 0.0f, 0.0f, 20},
      {"over 100 keeps the fill whole; ink is not clamped", 150.0f, 120.0f, false, 100.0f, 120.0f,
       0},
      {"below 0 keeps the fill empty", -30.0f, -5.0f, false, 0.0f, -5.0f, 20},
      {"knocked out: no vignette whatever the health", 10.0f, 50.0f, true, 10.0f, 50.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudWorld w;
    sim::Champion champion = local_champion();
    champion.health = c.health;
    champion.ink = c.ink;
    champion.knocked_out = c.knocked_out;
    champion.charge = 0.5f;
    w.spawn_champion(champion);
    w.step();
    EXPECT_FLOAT_EQ(width_of(w.style<HudHealth>()), c.health_percent);
    EXPECT_FLOAT_EQ(width_of(w.style<HudInk>()), c.ink_percent);
    EXPECT_FLOAT_EQ(width_of(w.style<HudCharge>()), 5.0f) << "a full charge spans 10 %";
    EXPECT_EQ(w.world().get<HudVignette>(w.single<HudVignette>())->level, c.level);
    const auto& gradients = w.world().get<eng::BackgroundGradient>(w.single<HudVignette>());
    // Level 0 means an empty gradient list, not a transparent gradient. The sizes are asserted
    // before indexing, since reading a missing stop would be undefined behaviour.
    if (c.level == 0) {
      EXPECT_TRUE(gradients->gradients.empty());
    } else {
      ASSERT_EQ(gradients->gradients.size(), 1u);
      const std::vector<eng::ColorStop>& stops = gradients->gradients[0].stops;
      ASSERT_EQ(stops.size(), 2u);
      EXPECT_EQ(stops[0].position_percent, 55.0f);
      EXPECT_EQ(stops[0].color, eng::Color::srgb(0.85f, 0.02f, 0.02f, 0.0f));
      EXPECT_EQ(stops[1].position_percent, 100.0f);
      // The rim's alpha grows in line with the level up to 0.75, while the inner stop stays fully
      // transparent in the same red.
      EXPECT_FLOAT_EQ(stops[1].color.value.a, c.level / 20.0f * 0.75f);
    }
  }
  // Level 9 is 0.3375 at the rim.
  EXPECT_FLOAT_EQ(vignette_gradient(9).gradients[0].stops[1].color.value.a, 0.3375f);
}

TEST(UpdateHud, CrosshairHitCrossAndDamageNumberFollowTheHitMarker) {
  struct Case {
    const char* name;
    weapons::HitMarker hit;
    bool lit;
    const char* damage;
  };
  // The hit marker's first number lights the cross and the red ring, the second is the damage
  // shown, and the third is its age. The two parts are independent: a lit cross can go without a
  // number and the other way round. Rounding half to even would turn 2.5 into 2, so that row pins
  // the rule. The number disappears at exactly 0.8 s.
  const Case cases[] = {
      {"a fresh hit for 12.5 shows 13", {0.2f, 12.5f, 0.0f}, true, "13"},
      {"halves round away from zero", {0.0f, 2.5f, 0.5f}, false, "3"},
      {"still shown just before 0.8 s", {0.0f, 12.5f, 0.79f}, false, "13"},
      {"gone at 0.8 s", {0.0f, 12.5f, 0.8f}, false, ""},
      {"no strength shows nothing", {0.2f, 0.0f, 0.0f}, true, ""},
      {"a huge run saturates", {0.0f, 1e12f, 0.1f}, false, "4294967295"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudWorld w;
    w.resource<weapons::HitMarker>() = c.hit;
    w.step();
    EXPECT_EQ(w.text<HudDamage>(), c.damage);
    EXPECT_EQ(w.visibility<HudHitCross>(),
              c.lit ? eng::Visibility::Inherited : eng::Visibility::Hidden);
    const eng::Color ring = w.world().get<eng::BorderColor>(w.single<HudCrosshair>())->top;
    EXPECT_EQ(ring, c.lit ? eng::Color::srgb(1.0f, 0.2f, 0.2f) : eng::WHITE);
  }
}

TEST(UpdateHud, LowInkWarningBlinksOnlyForAChampionThatCanRefill) {
  // sin(5 t) is 1 at t = pi / 10 and -1 at t = 3 pi / 10.
  const double on = std::numbers::pi / 10.0;
  const double off = 3.0 * std::numbers::pi / 10.0;
  struct Case {
    const char* name;
    float ink;
    bool submerged;
    bool swimming;
    bool knocked_out;
    sim::MatchPhase phase;
    double elapsed;
    bool shown;
  };
  // The limit is strict: 14.9 warns and 15.0 does not. Submerged alone does not silence the
  // warning, because a dive on enemy paint refills nothing; swimming as well does. The warning
  // also needs a champion that is up and a match in play.
  const Case cases[] = {
      {"14.9 on dry floor", 14.9f, false, false, false, sim::MatchPhase::Playing, on, true},
      {"14.9 diving on enemy paint", 14.9f, true, false, false, sim::MatchPhase::Playing, on, true},
      {"14.9 swimming in own paint", 14.9f, true, true, false, sim::MatchPhase::Playing, on, false},
      {"15.0 is enough", 15.0f, false, false, false, sim::MatchPhase::Playing, on, false},
      {"the blink's dark half", 14.9f, false, false, false, sim::MatchPhase::Playing, off, false},
      {"knocked out", 5.0f, false, false, true, sim::MatchPhase::Playing, on, false},
      {"during the countdown", 5.0f, false, false, false, sim::MatchPhase::Countdown, on, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudWorld w;
    sim::Champion champion = local_champion();
    champion.ink = c.ink;
    champion.submerged = c.submerged;
    champion.swimming = c.swimming;
    champion.knocked_out = c.knocked_out;
    w.spawn_champion(champion);
    w.resource<sim::MatchClock>().phase = c.phase;
    // The blink runs on the time given to the step, not on the match clock, whose elapsed field is
    // left alone here.
    w.step(1.0f / 64.0f, c.elapsed);
    EXPECT_EQ(w.text<HudInkWarning>(), c.shown ? "LOW INK  -  DIVE INTO YOUR PAINT" : "");
  }
}

TEST(UpdateHud, WeaponsLineSaysWhetherTheSecondaryCanBeThrown) {
  // The names come from the catalogue, so renaming a weapon there does not break this test.
  const std::string primary(catalogue::primary_def(3).name);
  const std::string secondary(catalogue::secondary_def(5).name);
  struct Case {
    const char* name;
    std::function<void(sim::Champion&)> set;
    const char* status;
  };
  // The status depends on ink, cooldown, diving and being knocked out. The first row's champion
  // has enough ink; 39 is already too little. The diving row sets ink to 0 so that nothing but the
  // dive can explain its "ready".
  const Case cases[] = {
      {"ink and no cooldown", [](sim::Champion&) {}, "ready"},
      {"short of ink", [](sim::Champion& c) { c.ink = 39.0f; }, "charging"},
      {"cooling down", [](sim::Champion& c) { c.secondary_cooldown = 0.1f; }, "charging"},
      {"diving always reads ready",
       [](sim::Champion& c) {
         c.ink = 0.0f;
         c.submerged = true;
       },
       "ready"},
      {"knocked out", [](sim::Champion& c) { c.knocked_out = true; }, "charging"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudWorld w;
    sim::Champion champion = local_champion();
    // Rows past the tables wrap.
    champion.primary = static_cast<std::uint8_t>(3 + catalogue::PRIMARIES.size());
    // Adding the table's size must lead back to row 5, as with the primary and row 3. The cast
    // holds the sum only up to 255.
    champion.secondary = static_cast<std::uint8_t>(5 + catalogue::SECONDARIES.size());
    c.set(champion);
    w.spawn_champion(champion);
    w.step();
    EXPECT_EQ(w.text<HudBombReady>(), primary + "\n" + secondary + ": " + c.status);
  }
}

TEST(UpdateHud, CentreTextCountsDownCallsGoRespawnsAndFinishes) {
  struct Case {
    const char* name;
    sim::MatchPhase phase;
    float countdown;
    float elapsed;
    std::optional<float> respawn;  // a knocked-out local champion
    const char* text;
  };
  using P = sim::MatchPhase;
  // The rows also fix which text wins. A respawn beats "GO!" 0.5 s into play, and the end of the
  // match beats a respawn. Seconds are rounded up, so 4.2 reads 5, and the countdown is held to at
  // least 1, so it does not show 0 before play begins.
  const Case cases[] = {
      {"2.01 s of countdown", P::Countdown, 2.01f, 0.0f, std::nullopt, "3"},
      {"countdown at 0 still shows 1", P::Countdown, 0.0f, 0.0f, std::nullopt, "1"},
      {"just started", P::Playing, 0.0f, 1.19f, std::nullopt, "GO!"},
      {"1.2 s in", P::Playing, 0.0f, 1.2f, std::nullopt, ""},
      {"down with 0.3 s to go", P::Playing, 0.0f, 40.0f, 0.3f, "Respawning in 1"},
      {"down with 4.2 s to go, early", P::Playing, 0.0f, 0.5f, 4.2f, "Respawning in 5"},
      {"finished", P::Finished, 0.0f, 180.0f, std::nullopt, "FINISH!"},
      {"over", P::Over, 0.0f, 180.0f, 2.0f, "FINISH!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudWorld w;
    sim::MatchClock& clock = w.resource<sim::MatchClock>();
    clock.phase = c.phase;
    clock.countdown = c.countdown;
    clock.elapsed = c.elapsed;
    clock.duration = 180.0f;
    // Rows without a respawn time spawn no champion, which shows that the countdown, "GO!" and
    // "FINISH!" do not depend on one.
    if (c.respawn) {
      sim::Champion champion = local_champion();
      champion.knocked_out = true;
      champion.respawn_timer = *c.respawn;
      w.spawn_champion(champion);
    }
    w.step();
    EXPECT_EQ(w.text<HudCenter>(), c.text);
  }
}

// Two frames over the same world: the first fills the elements from a local champion, the second
// runs after that champion has gone to a bot. What was taken from the champion must stay, and what
// comes from the match, the hit marker or the touch controls must still move.
TEST(UpdateHud, WithoutALocalChampionItsElementsKeepTheirLastValues) {
  HudWorld w;
  sim::Champion champion = local_champion();
  champion.health = 50.0f;
  champion.ink = 10.0f;
  champion.charge = 1.0f;
  const eng::Entity e = w.spawn_champion(champion);
  w.resource<sim::MatchClock>() = playing(180.0f, 100.0f);
  // A time of pi / 10 is the lit half of the blink, so the warning is on before the champion is
  // lost.
  w.step(1.0f / 64.0f, std::numbers::pi / 10.0);
  const std::string weapons = w.text<HudBombReady>();
  ASSERT_EQ(w.text<HudInkWarning>(), "LOW INK  -  DIVE INTO YOUR PAINT");

  // The champion now belongs to a bot and everything about it changes.
  sim::Champion& bot = w.champion(e);
  // The entity lives on with new health, ink and charge, so a refresh that took any champion
  // instead of the local one would show up in the widths below.
  bot.controller = Controller::bot();
  bot.health = 100.0f;
  bot.ink = 100.0f;
  bot.charge = 0.0f;
  bot.secondary_cooldown = 5.0f;
  w.resource<sim::MatchClock>() = playing(180.0f, 0.5f);
  w.resource<weapons::HitMarker>() = {0.2f, 30.0f, 0.0f};
  w.resource<TouchControls>().shown = true;
  w.step(1.0f / 64.0f, std::numbers::pi / 10.0);

  EXPECT_FLOAT_EQ(width_of(w.style<HudHealth>()), 50.0f);
  EXPECT_FLOAT_EQ(width_of(w.style<HudInk>()), 10.0f);
  EXPECT_FLOAT_EQ(width_of(w.style<HudCharge>()), 10.0f);
  // From the first frame's 50 health: 50 lost / 5 = level 10.
  EXPECT_EQ(w.world().get<HudVignette>(w.single<HudVignette>())->level, 10u);
  EXPECT_EQ(w.text<HudBombReady>(), weapons);
  EXPECT_EQ(w.text<HudInkWarning>(), "") << "the warning is emptied";
  // 180 - 0.5 = 179.5 s, rounded up to 180. The first frame had 80 s left, so the clock did move
  // on, as do the four checks after it.
  EXPECT_EQ(w.text<HudTimer>(), "3:00");
  EXPECT_EQ(w.text<HudCenter>(), "GO!");
  EXPECT_EQ(w.text<HudDamage>(), "30");
  EXPECT_EQ(w.visibility<HudHitCross>(), eng::Visibility::Inherited);
  EXPECT_EQ(w.visibility<TouchOverlay>(), eng::Visibility::Inherited);
}

TEST(UpdateHud, AnUnchangedFrameWritesNothing) {
  HudWorld w;
  sim::Champion champion = local_champion();
  champion.health = 60.0f;
  w.spawn_champion(champion);
  w.resource<sim::MatchClock>() = playing(180.0f, 30.0f);
  w.resource<ui::KillFeed>().entries.push_back({"A", "B", 100.0f, 1});
  // A zero step at a fixed time keeps timers and the blink still, so the next frame has the same
  // input.
  w.step(0.0f, 1.0);
  // Proves that the counter registers writes; otherwise the zero expected after the second frame
  // would mean nothing.
  ASSERT_GT(w.writes(), 0u);
  w.step(0.0f, 1.0);
  EXPECT_EQ(w.writes(), 0u);
  // The time left goes from 150 s to 149 s, so the text changes from 2:30 to 2:29. Both moments
  // are past the 1.2 s of "GO!", so the centre text stays empty.
  w.resource<sim::MatchClock>().elapsed = 31.0f;
  w.step(0.0f, 1.0);
  EXPECT_EQ(w.writes(), 1u) << "only the clock";
}

}  // namespace
}  // namespace quillmere::ui
