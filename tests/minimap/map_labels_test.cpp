// The big map in the whole game headless, with the arena's real places, every mode's zones and
// the default font: no place name covers another name, a zone's marker or the HUD's text columns,
// each name stays over its own place, and the map leaves the mode's score line uncovered while
// the HUD's texts draw over it.
#include "minimap/map_labels.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arena/places.hpp"
#include "callouts/ping_hud.hpp"
#include "eng/ecs/query.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text.hpp"
#include "minimap/minimap_hud.hpp"
#include "support/screen_runner.hpp"
#include "ui/hud_layout.hpp"
#include "ui/mode_hud.hpp"

namespace quillmere::minimap {
namespace {

LaunchOptions big_map_in(modes::GameMode mode) {
  LaunchOptions o;
  o.practice = true;
  o.map_open = true;
  o.mode = static_cast<std::uint8_t>(mode);
  return o;
}

struct Shown {
  std::string what;
  eng::PixelRect rect;
};

bool overlap(const eng::PixelRect& a, const eng::PixelRect& b) {
  return !a.intersect(b).is_empty();
}

template <class M>
eng::PixelRect rect_of(testing::ScreenRunner& r) {
  eng::Query<const eng::ComputedNode&, eng::With<M>> q(r.world(), {});
  const auto item = q.single();
  return item ? std::get<1>(*item).rect() : eng::PixelRect{};
}

class BigMapInEveryMode : public ::testing::TestWithParam<modes::GameMode> {};

TEST_P(BigMapInEveryMode, NoNameCoversAnotherNameAZoneOrTheHudsTextColumns) {
  testing::ScreenRunner r{big_map_in(GetParam())};
  r.step(3);
  ASSERT_EQ(r.state(), AppState::Match);
  const eng::PixelRect frame = rect_of<MapFrame>(r);
  const glm::vec2 inner = frame.min + glm::vec2(FRAME_BORDER_WIDTH);

  std::vector<Shown> names;
  std::vector<std::string> left_out;
  eng::Query<const MapPlaceLabel&, const eng::Text&, const eng::ComputedNode&> labels(r.world(),
                                                                                      {});
  for (auto [e, label, text, node] : labels) {
    if (!node.visible) {
      left_out.push_back(text.value);
      continue;
    }
    names.push_back({text.value, node.rect()});
    // The name stands inside the frame and over its own place.
    EXPECT_EQ(node.rect().intersect(frame), node.rect()) << text.value;
    for (const arena::Place& p : arena::PLACES) {
      if (p.display_name != text.value) continue;
      const glm::vec2 low = inner + big_map_point({p.min_x, p.min_z});
      const glm::vec2 high = inner + big_map_point({p.max_x, p.max_z});
      const glm::vec2 c = node.center();
      EXPECT_TRUE(c.x >= low.x && c.x <= high.x && c.y >= low.y && c.y <= high.y) << text.value;
    }
  }
  // Only the hall under the call-outs' column gives way; every other place keeps its name.
  EXPECT_LE(left_out.size(), 1u);
  for (const std::string& name : left_out) EXPECT_EQ(name, "West Hall");

  std::vector<Shown> others;
  for (const glm::vec2 zone : mode_zone_points(GetParam())) {
    const MapBox b = zone_marker_box(zone);
    others.push_back({"zone", {inner + b.min, inner + b.max}});
  }
  eng::Query<const eng::ComputedNode&, eng::With<MapZone>> zones(r.world(), {});
  for (auto [e, node] : zones) others.push_back({"zone node", node.rect()});
  for (const MapBox& b : hud_text_columns(&r.resource<eng::FontStore>()))
    others.push_back({"HUD column", {inner + b.min, inner + b.max}});

  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j)
      EXPECT_FALSE(overlap(names[i].rect, names[j].rect))
          << names[i].what << " / " << names[j].what;
    for (const Shown& o : others)
      EXPECT_FALSE(overlap(names[i].rect, o.rect)) << names[i].what << " / " << o.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, BigMapInEveryMode,
                         ::testing::Values(modes::GameMode::PaintControl, modes::GameMode::Knockout,
                                           modes::GameMode::Outposts, modes::GameMode::Hotspot,
                                           modes::GameMode::Harvest));

TEST(BigMap, LeavesTheScoreLineAndZonePillsUncoveredAndTheHudTextsDrawOverIt) {
  testing::ScreenRunner r{big_map_in(modes::GameMode::Outposts)};
  r.step(3);
  ASSERT_EQ(r.state(), AppState::Match);
  const eng::PixelRect frame = rect_of<MapFrame>(r);
  ASSERT_FALSE(frame.is_empty());
  const eng::PixelRect score = rect_of<ui::HudScore>(r);
  ASSERT_FALSE(score.is_empty());
  EXPECT_FALSE(overlap(score, frame));
  eng::Query<const eng::ComputedNode&, eng::With<ui::HudZonePill>> pills(r.world(), {});
  ASSERT_EQ(pills.count(), 3u);
  for (auto [e, node] : pills) EXPECT_FALSE(overlap(node.rect(), frame));

  // The kill feed and the call-outs may reach over the map's sides: they are drawn after it.
  eng::Query<const eng::ComputedNode&, eng::With<MapFrame>> map(r.world(), {});
  const std::uint32_t map_order = std::get<1>(*map.single()).stack_index;
  eng::Query<const eng::ComputedNode&, eng::With<ui::HudFeed>> feed(r.world(), {});
  eng::Query<const eng::ComputedNode&, eng::With<callouts::HudSubtitles>> calls(r.world(), {});
  ASSERT_TRUE(feed.single() && calls.single());
  EXPECT_GT(std::get<1>(*feed.single()).stack_index, map_order);
  EXPECT_GT(std::get<1>(*calls.single()).stack_index, map_order);

  // Over the map the crosshair would stand on its names: it is hidden until the map closes.
  eng::Query<const eng::ComputedNode&, eng::With<ui::HudCrosshair>> crosshair(r.world(), {});
  ASSERT_TRUE(crosshair.single());
  EXPECT_FALSE(std::get<1>(*crosshair.single()).visible);
  r.resource<MapView>().map_open = false;
  r.step();
  EXPECT_TRUE(std::get<1>(*crosshair.single()).visible);
}

}  // namespace
}  // namespace quillmere::minimap
