// The HUD's single-element writes over the real HUD tree: an element gone or doubled is left
// unwritten, in the main HUD, the status overlays and the touch layer alike, and the frame goes
// on to write every other element.
#include "ui/element_writes.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "eng/ui/style.hpp"
#include "eng/ui/text.hpp"
#include "support/hud_world.hpp"
#include "ui/hud_layout.hpp"
#include "ui/hud_status.hpp"

namespace quillmere::ui {
namespace {

using testing::HudWorld;
using testing::local_champion;

// Takes away the one element of marker M, or adds a second one beside it.
template <class M>
void break_element(HudWorld& w, bool doubled) {
  const eng::Entity element = w.single<M>();
  if (!doubled) {
    w.world().despawn(element);
    return;
  }
  w.world().spawn(M{}, eng::Text{}, *w.world().get<eng::Style>(element));
}

// The styles of every element of marker M.
template <class M>
std::vector<eng::Style> styles_of(HudWorld& w) {
  std::vector<eng::Style> out;
  eng::Query<const eng::Style&, eng::With<M>> q(w.world(), {});
  for (auto [entity, style] : q) out.push_back(style);
  return out;
}

TEST(SingleElement, AMissingOrDoubledElementIsLeftUnwrittenAndTheRestOfTheHudIsWritten) {
  for (const bool first_doubled : {false, true}) {
    SCOPED_TRACE(first_doubled ? "timer and special bar doubled, health and ring gone"
                               : "timer and special bar gone, health and ring doubled");
    HudWorld w;
    w.resource<TouchControls>().shown = true;
    w.step();
    // One broken element for each refresher file: the main HUD's text and fill, the status
    // overlays' fill and the touch layer's place.
    break_element<HudTimer>(w, first_doubled);
    break_element<HudHealth>(w, !first_doubled);
    break_element<HudSpecialBar>(w, first_doubled);
    break_element<TouchStickRing>(w, !first_doubled);
    const std::vector<eng::Style> health = styles_of<HudHealth>(w);
    const std::vector<eng::Style> bar = styles_of<HudSpecialBar>(w);
    const std::vector<eng::Style> ring = styles_of<TouchStickRing>(w);
    const eng::Style knob = w.style<TouchStickKnob>();

    sim::Champion c = local_champion();
    c.health = 40.0f;
    c.ink = 30.0f;
    c.meter = 0.5f;
    w.spawn_champion(c);
    w.resource<TouchControls>().stick_view =
        std::pair{glm::vec2(200.0f, 500.0f), glm::vec2(230.0f, 500.0f)};
    w.resource<sim::MatchClock>().phase = sim::MatchPhase::Playing;
    w.resource<sim::MatchClock>().duration = 90.0f;
    w.step();
    w.step();

    // The broken ones keep what they had.
    EXPECT_EQ(styles_of<HudHealth>(w), health);
    EXPECT_EQ(styles_of<HudSpecialBar>(w), bar);
    EXPECT_EQ(styles_of<TouchStickRing>(w), ring);
    eng::Query<const eng::Text&, eng::With<HudTimer>> timers(w.world(), {});
    for (auto [entity, text] : timers) EXPECT_NE(text.value, "1:30");
    // Every other element follows the match, in each of the three refresher files.
    EXPECT_FLOAT_EQ(w.style<HudInk>().width.value, 30.0f);
    EXPECT_EQ(w.text<HudCenter>(), "GO!");
    EXPECT_EQ(w.text<HudSpecialLabel>(), special_label_text(c, input::InputDevice{}));
    EXPECT_FALSE(w.style<TouchStickKnob>() == knob);
  }
}

}  // namespace
}  // namespace quillmere::ui
