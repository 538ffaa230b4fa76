// The ping markers through the main camera of a small world: one marker per active ping, the
// rest hidden; a ping in view stands over its point, one behind the camera is pinned to the
// inner rectangle's border, and markers that would overlap stack; labels, subtitles and the
// world marks follow the pings.
#include "callouts/ping_hud.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "callouts/ping_callouts.hpp"
#include "eng/app/app.hpp"
#include "eng/ecs/query.hpp"
#include "support/node_writes.hpp"
#include "ui/edge_pin.hpp"

namespace quillmere::callouts {
namespace {

// The ping HUD's systems in their order, seen through a main camera over the origin, with a
// local champion there for the distances.
class PingHud : public ::testing::Test {
 protected:
  PingHud() {
    app_.init_resource<Pings>();
    app_.init_resource<eng::UiScale>();
    app_.init_resource<eng::Gizmos>();
    app_.init_resource<testing::NodeWrites>();
    eng::Window window;
    window.physical_width = 1280;
    window.physical_height = 720;
    app_.insert_resource(window);
    app_.add_systems(eng::Startup, {eng::system<spawn_callout_hud>()});
    app_.add_systems(
        eng::Update,
        {eng::system<place_ping_markers>(), eng::system<draw_ping_marks>(),
         eng::system<tint_ping_diamonds>(), eng::system<update_ping_labels>(),
         eng::system<update_callout_subtitles>(), eng::system<testing::count_node_writes>()});
    eng::Transform eye = eng::Transform::from_xyz(0.0f, 10.0f, 20.0f);
    eye.look_at({0.0f, 0.0f, 0.0f});
    camera_ = eng::GlobalTransform{eye.matrix()};
    app_.world().spawn(projection_, camera_, render::MainCamera{});
    sim::Champion local;
    local.controller = Controller::local();
    app_.world().spawn(local);
  }
  glm::vec2 seen(glm::vec3 point) const {
    const auto at = eng::world_to_viewport(projection_, camera_, {1280.0f, 720.0f}, point);
    EXPECT_TRUE(at);
    return at.value_or(glm::vec2(0.0f));
  }

  eng::App app_;
  const eng::Projection projection_{1.2f, 1280.0f / 720.0f, 0.1f, 1000.0f};
  eng::GlobalTransform camera_;
};

TEST_F(PingHud, ShowsEachActivePingAndPinsTheOnesOutOfView) {
  eng::App& app = app_;
  eng::World& world = app.world();
  Pings& pings = *world.resource_mut<Pings>();
  place_ping(pings, 1, "Champion 2", PingKind::Push, {3.0f, 0.0f, -2.0f});
  place_ping(pings, 2, "Champion 3", PingKind::Enemy, {0.0f, 0.0f, 40.0f});  // behind the camera
  place_ping(pings, 3, "Champion 4", PingKind::Hold, {-5.0f, 0.0f, 0.0f});
  place_ping(pings, 4, "Champion 5", PingKind::Core, {5.0f, 0.0f, 0.0f});
  place_ping(pings, 5, "Champion 6", PingKind::Moving, {0.0f, 0.0f, 0.0f});
  pings.active.pop_back();
  app.update();

  const glm::vec2 in_view = seen({3.0f, 1.2f, -2.0f});
  eng::Query<const HudPing&, const eng::Style&, const eng::Visibility&> markers(world, {});
  ASSERT_EQ(markers.count(), PING_MARKERS);
  for (auto [entity, marker, style, visibility] : markers) {
    SCOPED_TRACE(marker.index);
    EXPECT_EQ(visibility, marker.index < 4 ? eng::Visibility::Inherited : eng::Visibility::Hidden);
    const float x = style.left.value + 95.0f, y = style.top.value + 34.0f;
    if (marker.index == 0) {
      EXPECT_FLOAT_EQ(x, in_view.x);
      EXPECT_FLOAT_EQ(y, in_view.y);
    } else if (marker.index == 1) {
      // Straight behind and below the eye: the bottom side, never mirrored to the top.
      EXPECT_NEAR(x, 640.0f, 0.5f);
      EXPECT_NEAR(y, 664.0f, 0.5f);
    }
  }

  eng::Query<const HudPingLabel&, const eng::Text&> labels(world, {});
  for (auto [entity, label, text] : labels) {
    SCOPED_TRACE(label.index);
    if (label.index == 0) {
      EXPECT_EQ(text.value.substr(0, 6), "PUSH  ");
      EXPECT_TRUE(text.value.ends_with("\n4 m")) << text.value;
    } else if (label.index >= 4) {
      EXPECT_EQ(text.value, "");
    }
  }
  const auto subtitles = eng::Query<const eng::Text&, eng::With<HudSubtitles>>(world, {}).single();
  ASSERT_TRUE(subtitles);
  const std::string& shown = std::get<1>(*subtitles).value;
  EXPECT_TRUE(shown.starts_with("Champion 3: Enemy, ")) << shown;
  EXPECT_TRUE(shown.ends_with("\nChampion 6: Moving to Underpass.")) << shown;

  // A ring of 32 lines and a beam at each ping shown; the same pings again write no node.
  EXPECT_EQ(world.resource<eng::Gizmos>()->vertices().size(), 4u * 2u * (32u + 1u));
  world.resource_mut<eng::Gizmos>()->clear();
  app.update();
  EXPECT_EQ(world.resource<testing::NodeWrites>()->count, 0u);
  EXPECT_EQ(world.resource<eng::Gizmos>()->vertices().size(), 4u * 2u * (32u + 1u));
}

// An ENEMY ping under the killer's marker, a second one a few pixels from it and one far off:
// each label stays readable, the far one where its point is.
TEST_F(PingHud, MarkersThatWouldOverlapStackClearOfTheKillersAndEachOther) {
  eng::World& world = app_.world();
  const glm::vec2 over_killer = seen({0.0f, 2.3f, 0.0f});
  eng::Style killer_style;
  killer_style.left = eng::px(over_killer.x - 70.0f);
  killer_style.top = eng::px(over_killer.y - 26.0f);
  world.spawn(deathcam::HudKiller{}, killer_style, eng::Visibility::Inherited);
  Pings& pings = *world.resource_mut<Pings>();
  place_ping(pings, 1, "Champion 2", PingKind::Enemy, {0.0f, 0.0f, 0.0f});
  place_ping(pings, 2, "Champion 3", PingKind::Enemy, {0.3f, 0.0f, 0.2f});
  place_ping(pings, 3, "Champion 4", PingKind::Push, {-8.0f, 0.0f, 0.0f});
  app_.update();

  std::vector<ui::ScreenRect> boxes{deathcam::killer_marker_rect(killer_style)};
  eng::Query<const HudPing&, const eng::Style&, const eng::Visibility&> markers(world, {});
  for (auto [entity, marker, style, visibility] : markers) {
    if (visibility == eng::Visibility::Hidden) continue;
    const glm::vec2 corner{style.left.value, style.top.value};
    boxes.push_back({corner, corner + glm::vec2(190.0f, 58.0f)});
    if (marker.index == 0) {
      EXPECT_FLOAT_EQ(corner.x + 95.0f, seen({0.0f, 1.2f, 0.0f}).x);
    } else if (marker.index == 2) {
      EXPECT_FLOAT_EQ(corner.x + 95.0f, seen({-8.0f, 1.2f, 0.0f}).x);
      EXPECT_FLOAT_EQ(corner.y + 34.0f, seen({-8.0f, 1.2f, 0.0f}).y);
    }
  }
  ASSERT_EQ(boxes.size(), 4u);
  for (std::size_t a = 0; a < boxes.size(); ++a) {
    for (std::size_t b = a + 1; b < boxes.size(); ++b) {
      const bool apart = boxes[a].max.x <= boxes[b].min.x || boxes[b].max.x <= boxes[a].min.x ||
                         boxes[a].max.y <= boxes[b].min.y || boxes[b].max.y <= boxes[a].min.y;
      EXPECT_TRUE(apart) << a << " and " << b;
    }
  }
}

// A zone's marker floats where a ping's label would stand: the label moves clear of it, and the
// zone's marker keeps its place.
TEST_F(PingHud, APingLabelStaysClearOfAZonesMarker) {
  eng::World& world = app_.world();
  place_ping(*world.resource_mut<Pings>(), 1, "Champion 2", PingKind::Enemy, {0.0f, 0.0f, 0.0f});
  const glm::vec2 label = seen({0.0f, 1.2f, 0.0f}) - glm::vec2(0.0f, 20.0f);
  eng::Style zone_style;
  zone_style.left = eng::px(label.x - 12.0f);
  zone_style.top = eng::px(label.y - 12.0f);
  world.spawn(ui::HudZoneMarker{0}, zone_style, eng::Visibility::Inherited);
  app_.update();

  const glm::vec2 zone_corner{zone_style.left.value, zone_style.top.value};
  const ui::ScreenRect zone{zone_corner, zone_corner + glm::vec2(ui::MARKER_SIZE)};
  eng::Query<const HudPing&, const eng::Style&, const eng::Visibility&> markers(world, {});
  std::size_t shown = 0;
  for (auto [entity, marker, style, visibility] : markers) {
    if (visibility == eng::Visibility::Hidden) continue;
    ++shown;
    const glm::vec2 corner{style.left.value, style.top.value};
    const ui::ScreenRect box{corner, corner + glm::vec2(190.0f, 58.0f)};
    const bool apart = box.max.x <= zone.min.x || zone.max.x <= box.min.x ||
                       box.max.y <= zone.min.y || zone.max.y <= box.min.y;
    EXPECT_TRUE(apart);
  }
  EXPECT_EQ(shown, 1u);
}

}  // namespace
}  // namespace quillmere::callouts
