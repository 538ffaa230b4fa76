// The ping markers through the main camera of a small world: one marker per active ping, the
// rest hidden; a ping in view stands over its point, one behind the camera is pinned to the
// inner rectangle's border; labels, subtitles and the world marks follow the pings.
#include "callouts/ping_hud.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "callouts/ping_callouts.hpp"
#include "eng/app/app.hpp"
#include "eng/ecs/query.hpp"
#include "support/node_writes.hpp"

namespace quillmere::callouts {
namespace {

TEST(UpdatePingLabels, ShowsEachActivePingAndPinsTheOnesOutOfView) {
  eng::App app;
  app.init_resource<Pings>();
  app.init_resource<eng::UiScale>();
  app.init_resource<eng::Gizmos>();
  app.init_resource<testing::NodeWrites>();
  eng::Window window;
  window.physical_width = 1280;
  window.physical_height = 720;
  app.insert_resource(window);
  app.add_systems(eng::Startup, {eng::system<spawn_callout_hud>()});
  app.add_systems(
      eng::Update,
      {eng::system<place_ping_markers>(), eng::system<draw_ping_marks>(),
       eng::system<tint_ping_diamonds>(), eng::system<update_ping_labels>(),
       eng::system<update_callout_subtitles>(), eng::system<testing::count_node_writes>()});
  eng::World& world = app.world();
  eng::Transform eye = eng::Transform::from_xyz(0.0f, 10.0f, 20.0f);
  eye.look_at({0.0f, 0.0f, 0.0f});
  const eng::Projection projection{1.2f, 1280.0f / 720.0f, 0.1f, 1000.0f};
  const eng::GlobalTransform camera{eye.matrix()};
  world.spawn(projection, camera, render::MainCamera{});
  sim::Champion local;
  local.controller = Controller::local();
  world.spawn(local);

  Pings& pings = *world.resource_mut<Pings>();
  place_ping(pings, 1, "Champion 2", PingKind::Push, {3.0f, 0.0f, -2.0f});
  place_ping(pings, 2, "Champion 3", PingKind::Enemy, {0.0f, 0.0f, 40.0f});  // behind the camera
  place_ping(pings, 3, "Champion 4", PingKind::Hold, {-5.0f, 0.0f, 0.0f});
  place_ping(pings, 4, "Champion 5", PingKind::Core, {5.0f, 0.0f, 0.0f});
  place_ping(pings, 5, "Champion 6", PingKind::Moving, {0.0f, 0.0f, 0.0f});
  pings.active.pop_back();
  app.update();

  const auto seen =
      eng::world_to_viewport(projection, camera, {1280.0f, 720.0f}, {3.0f, 1.2f, -2.0f});
  ASSERT_TRUE(seen);
  eng::Query<const HudPing&, const eng::Style&, const eng::Visibility&> markers(world, {});
  ASSERT_EQ(markers.count(), PING_MARKERS);
  for (auto [entity, marker, style, visibility] : markers) {
    SCOPED_TRACE(marker.index);
    EXPECT_EQ(visibility, marker.index < 4 ? eng::Visibility::Inherited : eng::Visibility::Hidden);
    const float x = style.left.value + 95.0f, y = style.top.value + 34.0f;
    if (marker.index == 0) {
      EXPECT_FLOAT_EQ(x, seen->x);
      EXPECT_FLOAT_EQ(y, seen->y);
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

}  // namespace
}  // namespace quillmere::callouts
