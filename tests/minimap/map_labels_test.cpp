// The big map in the whole game headless, with the arena's real places, every mode's zones and
// the default font, at three window sizes: every place name is shown, on one line, and none
// covers another name, a zone's marker or the HUD's text columns; each name stays over its own
// place; a name with no room steps down a size or takes the least covered spot but is never left
// out; and the map leaves the mode's score line uncovered while the HUD's texts draw over it.
#include "minimap/map_labels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "arena/places.hpp"
#include "callouts/ping_hud.hpp"
#include "eng/ecs/query.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text.hpp"
#include "minimap/minimap_hud.hpp"
#include "support/every_mode.hpp"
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

struct Screen {
  const char* name;
  float width, height;
};

class BigMapInEveryMode : public ::testing::TestWithParam<std::tuple<modes::GameMode, Screen>> {};

TEST_P(BigMapInEveryMode, EveryNameIsShownAndNoneCoversAnotherNameAZoneOrTheHudsTextColumns) {
  const auto [mode, screen] = GetParam();
  LaunchOptions o = big_map_in(mode);
  o.window = std::pair{screen.width, screen.height};
  testing::ScreenRunner r{o};
  r.step(3);
  ASSERT_EQ(r.state(), AppState::Match);
  const eng::PixelRect frame = rect_of<MapFrame>(r);
  eng::Query<const eng::ComputedNode&, eng::With<MapFrame>> frames(r.world(), {});
  const float scale = std::get<1>(*frames.single()).px_scale;
  // The UI scale of that window: the test runs at the size it names.
  ASSERT_NEAR(scale, std::min({1.0f, screen.width / 1280.0f, screen.height / 720.0f}), 0.001f);
  const glm::vec2 inner = frame.min + glm::vec2(FRAME_BORDER_WIDTH * scale);
  const auto on_screen = [&](const MapBox& b) {
    return eng::PixelRect{inner + b.min * scale, inner + b.max * scale};
  };

  std::vector<Shown> names;
  eng::Query<const MapPlaceLabel&, const eng::Text&, const eng::TextFont&,
             const eng::TextLayoutInfo&, const eng::ComputedNode&>
      labels(r.world(), {});
  for (auto [e, label, text, font, info, node] : labels) {
    SCOPED_TRACE(text.value);
    EXPECT_TRUE(node.visible);
    EXPECT_LE(info.size.y, eng::LINE_HEIGHT * font.size * scale + 0.01f);
    EXPECT_GE(font.size, PLACE_LABEL_MIN_SIZE);
    names.push_back({text.value, node.rect()});
    // The name stands inside the frame and over its own place.
    EXPECT_EQ(node.rect().intersect(frame), node.rect());
    for (const arena::Place& p : arena::PLACES) {
      if (p.display_name != text.value) continue;
      const eng::PixelRect place =
          on_screen({big_map_point({p.min_x, p.min_z}), big_map_point({p.max_x, p.max_z})});
      const glm::vec2 c = node.center();
      EXPECT_TRUE(c.x >= place.min.x && c.x <= place.max.x && c.y >= place.min.y &&
                  c.y <= place.max.y);
    }
  }
  // All 22 names, each once.
  std::vector<std::string> shown;
  for (const Shown& n : names) shown.push_back(n.what);
  std::sort(shown.begin(), shown.end());
  std::vector<std::string> all;
  for (const arena::Place& p : arena::PLACES) all.emplace_back(p.display_name);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(shown, all);

  std::vector<Shown> others;
  for (const glm::vec2 zone : mode_zone_points(mode))
    others.push_back({"zone", on_screen(zone_marker_box(zone))});
  eng::Query<const eng::ComputedNode&, eng::With<MapZone>> zones(r.world(), {});
  for (auto [e, node] : zones) others.push_back({"zone node", node.rect()});
  // Where the columns come nearest the map, as at 1280 x 720.
  for (const MapBox& b : hud_text_columns(&r.resource<eng::FontStore>()))
    others.push_back({"HUD column", on_screen(b)});

  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j)
      EXPECT_FALSE(overlap(names[i].rect, names[j].rect))
          << names[i].what << " / " << names[j].what;
    for (const Shown& o : others)
      EXPECT_FALSE(overlap(names[i].rect, o.rect)) << names[i].what << " / " << o.what;
  }
}

INSTANTIATE_TEST_SUITE_P(ModesAndScreens, BigMapInEveryMode,
                         ::testing::Combine(::testing::ValuesIn(testing::EVERY_MODE),
                                            ::testing::Values(Screen{"1280x720", 1280.0f, 720.0f},
                                                              Screen{"1920x1080", 1920.0f, 1080.0f},
                                                              Screen{"1024x600", 1024.0f, 600.0f})),
                         [](const auto& info) {
                           return std::string(modes::mode_info(std::get<0>(info.param)).name) +
                                  "_" + std::get<1>(info.param).name;
                         });

// The layout by itself with widths and keep-clear boxes that leave a name no clear spot: it steps
// down a size, or at the smallest takes the least covered spot over its own place; it is never
// left out.
TEST(PlaceMapLabels, ANameWithNoRoomShrinksOrTakesTheLeastCoveredSpotButIsPlaced) {
  const auto row_of = [](std::string_view key) {
    for (std::size_t i = 0; i < arena::PLACES.size(); ++i)
      if (arena::PLACES[i].key == key) return i;
    ADD_FAILURE() << key;
    return std::size_t{0};
  };
  const std::size_t hall = row_of("west_hall");
  const arena::Place& p = arena::PLACES[hall];
  const MapBox hall_place{big_map_point({p.min_x, p.min_z}), big_map_point({p.max_x, p.max_z})};
  const LabelWidth plain = [](std::size_t, float size) { return 5.0f * size; };
  struct Case {
    const char* name;
    LabelWidth width;
    std::vector<MapBox> keep_clear;
    float size;
  };
  const Case cases[] = {
      {"room at its size", plain, {}, PLACE_LABEL_SIZE},
      {"wider than the map above 12 px",
       [&](std::size_t row, float size) {
         return row == hall && size > 12.0f ? 5000.0f : plain(row, size);
       },
       {},
       12.0f},
      {"its whole place under a HUD column", plain, {hall_place}, PLACE_LABEL_MIN_SIZE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<MapLabel> labels = place_map_labels(c.width, {}, c.keep_clear);
    ASSERT_EQ(labels.size(), arena::PLACES.size());
    const MapLabel& label = labels[hall];
    EXPECT_EQ(label.size, c.size);
    EXPECT_FLOAT_EQ(label.box.max.x - label.box.min.x, c.width(hall, c.size));
    const glm::vec2 centre = (label.box.min + label.box.max) * 0.5f;
    EXPECT_TRUE(centre.x >= hall_place.min.x && centre.x <= hall_place.max.x &&
                centre.y >= hall_place.min.y && centre.y <= hall_place.max.y);
  }
}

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
