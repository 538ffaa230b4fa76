// Buttons in an app: input resources in logical pixels, layout in physical
// ones, and interaction written only when it changes.
#include "eng/ui/interaction_systems.hpp"

#include <gtest/gtest.h>

#include "eng/app/app.hpp"
#include "eng/input/input_event.hpp"
#include "eng/input/input_plugin.hpp"
#include "eng/ui/ui_plugin.hpp"

namespace eng {
namespace {

// The surface is 2560x1440 physical pixels at scale 2. The button spans 100..300 by 100..150 in
// logical pixels, which is 200..600 by 200..300 in physical ones. A cursor at logical (150, 110)
// therefore hits only if it is scaled to (300, 220) first.
class ButtonApp : public ::testing::Test {
 protected:
  ButtonApp() {
    app.add_plugin(InputPlugin{});
    app.add_plugin(UiPlugin{});
    app.world().insert_resource(UiSurface{{2560.0f, 1440.0f}, 2.0f});
    Style s;
    s.position_type = PositionType::Absolute;
    s.left = px(100);
    s.top = px(100);
    s.width = px(200);
    s.height = px(50);
    button = app.world().spawn(s, Button{});
    // Without this first update there would be no laid out rectangle for the first input frame to
    // hit.
    app.update();  // lay out
  }
  // Assigning the list replaces whatever was pending, so a frame holds just the given events. An
  // empty list is a frame in which nothing new happens.
  void frame(std::vector<InputEvent> events) {
    app.world().resource_mut<PendingInput>()->events = std::move(events);
    app.update();
  }
  Interaction state() { return *app.world().get<Interaction>(button); }
  App app;
  Entity button;
};

TEST_F(ButtonApp, MouseHoversPressesAndReleasesInLogicalPixels) {
  EXPECT_EQ(state(), Interaction::None);
  frame({CursorMoved{glm::vec2(150.0f, 110.0f)}});
  EXPECT_EQ(state(), Interaction::Hovered);
  frame({MouseButtonInput{MouseButton::Left, true}});
  EXPECT_EQ(state(), Interaction::Pressed);
  // No event arrives here, so Pressed has to come from the remembered button state.
  frame({});
  EXPECT_EQ(state(), Interaction::Pressed);
  frame({MouseButtonInput{MouseButton::Left, false}});
  EXPECT_EQ(state(), Interaction::Hovered);
  // The left edge is at 100, so x = 99 is just outside.
  frame({CursorMoved{glm::vec2(99.0f, 110.0f)}});
  EXPECT_EQ(state(), Interaction::None);
}

TEST_F(ButtonApp, TouchBeginPressesAndEndReleases) {
  frame({TouchInput{3, TouchPhase::Began, {120.0f, 120.0f}, 1.0f}});
  EXPECT_EQ(state(), Interaction::Pressed);
  frame({TouchInput{3, TouchPhase::Ended, {120.0f, 120.0f}, 0.0f}});
  // A lifted finger leaves nothing behind to hover, unlike the mouse release, which falls back to
  // Hovered.
  EXPECT_EQ(state(), Interaction::None);
}

TEST_F(ButtonApp, UnchangedStateIsNotRewritten) {
  frame({CursorMoved{glm::vec2(150.0f, 110.0f)}});
  // Slot 0 is read directly, which relies on the button being the first entity to hold an
  // Interaction.
  const Tick written = app.world().storage<Interaction>()->changed_at(0);
  frame({});
  // The cursor really moves but stays over the button, so the state works out to Hovered again and
  // must not be written.
  frame({CursorMoved{glm::vec2(160.0f, 111.0f)}});
  EXPECT_EQ(app.world().storage<Interaction>()->changed_at(0), written);
}

TEST_F(ButtonApp, GrabbedCursorDoesNotInteract) {
  app.world().resource_mut<UiSurface>()->cursor_grabbed = true;
  frame({CursorMoved{glm::vec2(150.0f, 110.0f)}, MouseButtonInput{MouseButton::Left, true}});
  EXPECT_EQ(state(), Interaction::None);
}

}  // namespace
}  // namespace eng
