// The Outposts zones drawn in the arena world on a real GL context: each ring lies on the floor
// around its zone, white over the floor inside it while neutral, and takes the colour of the
// team its zone leans to; from inside a zone the view beyond it keeps its colours.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "eng/app/state.hpp"
#include "gl/render/arena_world_gl.hpp"
#include "modes/mode_start.hpp"
#include "render/objective_visuals.hpp"
#include "shared/app_state.hpp"

namespace quillmere::modes {
namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 180;

using gltest::brightness;
using gltest::orange;
using gltest::Rgb;

bool neutral(Rgb c) { return std::abs(c.r - c.b) < 30 && std::abs(c.g - c.b) < 30; }

// An Outposts match entered in the arena world: its zone visuals, animated every frame.
class ObjectiveVisualsGl : public gltest::ArenaWorldTest {
 protected:
  ObjectiveVisualsGl() : ArenaWorldTest(WIDTH, HEIGHT) {}
  void add_systems(eng::App& app) override {
    MatchSetup setup;
    setup.mode = static_cast<std::uint8_t>(GameMode::Outposts);
    app.insert_resource(setup);
    app.init_resource<ModeState>();
    app.init_state<AppState>(AppState::Match);
    app.add_systems(eng::OnEnter(AppState::Match),
                    {eng::system<start_mode>(), eng::system<render::spawn_objective_visuals>()});
    app.add_systems(eng::Update, {eng::system<render::animate_objectives>()});
    app.add_systems(eng::PostUpdate, {eng::system<render::show_zone_edges_from_inside>()});
  }
  ModeState& state() { return *world().resource_mut_quiet<ModeState>(); }

  // Close over the zone from the south, so the 16 cm ring is a few pixels wide.
  void look_at_zone(const Zone& zone) {
    look(zone.position + glm::vec3(0.0f, 5.0f, 2.5f), zone.position);
  }
  // The ring's middle and the floor 0.5 m inside it, in four directions around the zone.
  struct Sample {
    Rgb ring;
    Rgb inside;
  };
  std::vector<Sample> samples(const Zone& zone) {
    std::vector<Sample> out;
    for (const glm::vec2 d :
         {glm::vec2(1, 0), glm::vec2(-1, 0), glm::vec2(0, 1), glm::vec2(0, -1)}) {
      const glm::vec3 ring = zone.position + glm::vec3(d.x * 2.92f, 0.05f, d.y * 2.92f);
      const glm::vec3 inside = zone.position + glm::vec3(d.x * 2.4f, 0.05f, d.y * 2.4f);
      const auto r = pixel_of(ring);
      const auto i = pixel_of(inside);
      if (r && i) out.push_back({*r, *i});
    }
    return out;
  }
};

TEST_F(ObjectiveVisualsGl, NeutralRingsShowWhiteAroundEachOutpost) {
  ASSERT_EQ(state().zones.size(), 3u);
  for (const Zone& zone : state().zones) {
    const Zone copy = zone;
    look_at_zone(copy);
    const std::vector<Sample> seen = samples(copy);
    ASSERT_EQ(seen.size(), 4u) << copy.name;
    int brighter = 0;
    for (const Sample& s : seen) {
      EXPECT_TRUE(neutral(s.ring))
          << copy.name << " " << s.ring.r << "," << s.ring.g << "," << s.ring.b;
      if (brightness(s.ring) > brightness(s.inside) + 45) ++brighter;
    }
    // A wall beside the zone may hide one side of its ring.
    EXPECT_GE(brighter, 3) << copy.name;
  }
}

TEST_F(ObjectiveVisualsGl, ARingTakesTheColourOfTheTeamItsZoneLeansTo) {
  state().zones[2].progress = -1.0f;
  const Zone zone = state().zones[2];
  look_at_zone(zone);
  int coloured = 0;
  for (const Sample& s : samples(zone)) coloured += orange(s.ring) ? 1 : 0;
  EXPECT_GE(coloured, 3);
}

// From inside a zone leaning to team 0, what lies beyond its wall keeps its own colour, as with
// no zone there at all: the column does not tint the view.
TEST_F(ObjectiveVisualsGl, FromInsideAZoneTheViewBeyondItIsNotTinted) {
  state().zones[1].progress = -1.0f;
  const Zone zone = state().zones[1];
  const glm::vec3 eye = zone.position + glm::vec3(0.5f, 1.7f, 0.5f);
  // Level across the arena (clear of the other zones), and down at the floor beyond the wall.
  const glm::vec3 far = eye + glm::vec3(-2.0f, 0.0f, -30.0f);
  const glm::vec3 floor = zone.position + glm::vec3(0.5f, 0.0f, -5.0f);
  look(eye, far);
  const auto far_seen = pixel_of(far), floor_seen = pixel_of(floor);
  ASSERT_TRUE(far_seen && floor_seen);
  eng::Query<const render::ZoneVisual&, eng::Visibility&> visuals(world(),
                                                                  {0, world().change_tick()});
  for (auto [entity, visual, visibility] : visuals) {
    if (visual.index == 1) visibility = eng::Visibility::Hidden;
  }
  look(eye, far);
  const auto far_bare = pixel_of(far), floor_bare = pixel_of(floor);
  for (const auto& [seen, bare] : {std::pair{*far_seen, *far_bare}, {*floor_seen, *floor_bare}}) {
    EXPECT_LE(std::abs(seen.r - bare.r) + std::abs(seen.g - bare.g) + std::abs(seen.b - bare.b), 6)
        << seen.r << "," << seen.g << "," << seen.b << " over " << bare.r << "," << bare.g << ","
        << bare.b;
  }
}

}  // namespace
}  // namespace quillmere::modes
