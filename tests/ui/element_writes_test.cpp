// The HUD's single-element writes over the real HUD tree: an element gone or doubled stops the
// program, naming the element's marker, where it would have gone unwritten without a word.
#include "ui/element_writes.hpp"

#include <gtest/gtest.h>

#include "eng/ui/text.hpp"
#include "support/hud_world.hpp"
#include "ui/hud_layout.hpp"

namespace quillmere::ui {
namespace {

using testing::HudWorld;

TEST(SingleElementDeathTest, AMissingOrDoubledElementStopsTheProgramNamingItsMarker) {
  struct Case {
    const char* name;
    bool doubled;
    const char* message;
  };
  const Case cases[] = {
      {"the timer gone", false, "0 HUD elements where one is written: .*HudTimer"},
      {"a second timer", true, "2 HUD elements where one is written: .*HudTimer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(
        {
          HudWorld w;
          w.step();
          const eng::Entity timer = w.single<HudTimer>();
          if (c.doubled) {
            w.world().spawn(HudTimer{}, eng::Text{});
          } else {
            w.world().despawn(timer);
          }
          w.step();
        },
        c.message);
  }
}

}  // namespace
}  // namespace quillmere::ui
