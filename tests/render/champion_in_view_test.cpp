// The local champion stays in view of its own camera: in bot-piloted matches of every mode, with
// the real arena world, dressing and zone visuals, every sampled frame's lines from the eye to the
// champion's chest and head either pass clear of the scenery or everything they pass through is
// drawn see-through, and fully so once it has stood in the way for a moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "arena/arena_queries.hpp"
#include "eng/ecs/query.hpp"
#include "eng/transform/propagate.hpp"
#include "map/map_dressing.hpp"
#include "render/camera_views.hpp"
#include "render/objective_visuals.hpp"
#include "render/view_blockers.hpp"
#include "render/world_setup.hpp"
#include "sim/local_champion.hpp"
#include "support/every_mode.hpp"
#include "support/mode_suite.hpp"

namespace quillmere {
namespace {

// Where the body must be seen: chest and head, metres above the feet.
constexpr std::array<float, 2> BODY{1.2f, 1.7f};
constexpr int SAMPLE_FRAMES = 15;
constexpr float PLAY_SECONDS = 30.0f;
// After this long in the way a blocker has finished fading.
constexpr float MOMENT = 0.5f;

// Whether the segment passes through the wall of an upright open cylinder, found by walking it.
bool crosses_column(glm::vec3 a, glm::vec3 b, glm::vec3 centre, float radius, float half_height) {
  const auto inside = [&](glm::vec3 p) {
    const glm::vec2 d(p.x - centre.x, p.z - centre.z);
    return glm::dot(d, d) < radius * radius;
  };
  constexpr int STEPS = 400;
  bool was = inside(a);
  for (int i = 1; i <= STEPS; ++i) {
    const glm::vec3 p = glm::mix(a, b, float(i) / STEPS);
    const bool now = inside(p);
    if (now != was && std::abs(p.y - centre.y) <= half_height) return true;
    was = now;
  }
  return false;
}

class ChampionInView : public ::testing::TestWithParam<modes::GameMode> {
 protected:
  ChampionInView()
      : suite_(testing::practice_setup(GetParam(), 60.0f), options(), testing::RUNNER_SEED,
               testing::ModeSuite::Drivers::Bots) {
    eng::App& app = suite_.runner().app();
    app.add_systems(eng::Startup, {eng::system<render::setup_arena_world>(),
                                   eng::system<map::build_map_dressing>()});
    app.add_systems(
           eng::PostUpdate,
           {eng::system<render::update_main_camera>(),
            eng::system<render::fade_sight_blockers>().after<render::update_main_camera>(),
            eng::system<render::merge_opaque_sight_blockers>().after<render::fade_sight_blockers>(),
            eng::system<render::show_zone_edges_from_inside>().after<render::update_main_camera>()})
        .before(eng::TRANSFORM_PROPAGATE);
  }
  static LaunchOptions options() {
    LaunchOptions o;
    o.bot_pilot = true;
    return o;
  }
  eng::World& world() { return suite_.world(); }
  template <class... Terms>
  eng::Query<Terms...> query() {
    return eng::Query<Terms...>(world(), {0, world().change_tick()});
  }

  // Whether a blocker is drawn see-through now: drawn on its own, out of its layer's mesh.
  bool see_through(eng::Entity blocker, float& opacity) {
    opacity = world().get<eng::SeeThrough>(blocker)->opacity;
    return opacity < 1.0f && *world().get<eng::Visibility>(blocker) != eng::Visibility::Hidden &&
           !merged_.count(blocker);
  }

  // The blockers that are in a layer's merged mesh now.
  void gather_merged() {
    merged_.clear();
    for (auto [entity, layer] : query<const render::SightLayer&>()) {
      for (std::size_t i = 0; i < layer.blockers.size(); ++i) {
        if (layer.merged[i]) merged_[layer.blockers[i]] = true;
      }
    }
  }

  testing::ModeSuite suite_;
  std::map<eng::Entity, bool> merged_;
};

TEST_P(ChampionInView, EverythingBetweenTheEyeAndTheBodyIsSeenThrough) {
  suite_.runner().request(AppState::Match);
  suite_.runner().step(2);
  const arena::Arena& arena = suite_.resource<arena::Arena>();
  // Every layer's blockers with what each draws, in world space: the arena's boxes' faces, paint
  // and trims, which may reach past their box, and the dressing's standing posts. (Props load no
  // models here: a box they fill counts through its paint.)
  struct Drawn {
    eng::Entity blocker;
    const eng::Mesh* mesh;
    eng::Aabb bounds;
  };
  std::vector<Drawn> drawn;
  for (auto [entity, layer] : query<const render::SightLayer&>()) {
    for (std::size_t i = 0; i < layer.blockers.size(); ++i) {
      drawn.push_back({layer.blockers[i], &layer.shares[i], *eng::compute_aabb(layer.shares[i])});
    }
  }
  // Every drawn box has blockers of its own.
  for (const arena::ArenaBox& box : arena.boxes) {
    if (!box.drawn) continue;
    const eng::Aabb bounds = render::box_bounds(box);
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const Drawn& d) {
      const eng::Aabb& own = *world().get<render::SightBlocker>(d.blocker)->bounds;
      return glm::all(glm::lessThanEqual(own.min, bounds.min)) &&
             glm::all(glm::lessThanEqual(bounds.max, own.max));
    }));
  }
  // Each zone's column, and whether it stood between the eye and the body last frame.
  std::map<eng::Entity, bool> columns;
  for (auto [entity, visual, children] : query<const render::ZoneVisual&, const eng::Children&>()) {
    columns[children.entities.at(render::COLUMN_PART)] = false;
  }

  const auto& clock = suite_.resource<sim::MatchClock>();
  std::vector<float> in_the_way(drawn.size(), 0.0f);
  int samples = 0, blocked = 0;
  float played = 0.0f;
  for (int frame = 0; played < PLAY_SECONDS; ++frame) {
    suite_.runner().step();
    if (clock.phase != sim::MatchPhase::Playing) continue;
    played += float(testing::RUNNER_FRAME);
    eng::Query<const sim::Champion&> champions(world(), {0, world().change_tick()});
    const sim::Champion* local = sim::local_champion(champions);
    const bool sampled = frame % SAMPLE_FRAMES == 0;
    if (local == nullptr || local->knocked_out) {
      std::fill(in_the_way.begin(), in_the_way.end(), 0.0f);
      for (auto& [column, before] : columns) before = false;
      continue;
    }
    const auto camera = query<const eng::Transform&, eng::With<render::MainCamera>>().single();
    ASSERT_TRUE(camera);
    const glm::vec3 eye = std::get<1>(*camera).translation;
    std::array<glm::vec3, BODY.size()> body{};
    for (std::size_t i = 0; i < BODY.size(); ++i) {
      body[i] = local->position + glm::vec3(0.0f, BODY[i], 0.0f);
    }
    gather_merged();
    bool any = false;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const Drawn& d = drawn[i];
      // Where its triangles cross a line from the eye to the body.
      const bool between = render::box_in_the_way(d.bounds, eye, body) &&
                           render::mesh_in_the_way(*d.mesh, glm::mat4(1.0f), eye, body);
      in_the_way[i] = between ? in_the_way[i] + float(testing::RUNNER_FRAME) : 0.0f;
      if (!between || !sampled) continue;
      any = true;
      float opacity = 1.0f;
      EXPECT_TRUE(see_through(d.blocker, opacity))
          << "at " << played << " s a blocker drawn over (" << d.bounds.min.x << ", "
          << d.bounds.min.y << ", " << d.bounds.min.z << ")-(" << d.bounds.max.x << ", "
          << d.bounds.max.y << ", " << d.bounds.max.z << ") hides the champion at ("
          << local->position.x << ", " << local->position.y << ", " << local->position.z
          << ") from the eye at (" << eye.x << ", " << eye.y << ", " << eye.z << ")";
      if (in_the_way[i] >= MOMENT) {
        EXPECT_EQ(opacity, world().get<render::SightBlocker>(d.blocker)->faded);
      }
    }
    if (!sampled) continue;
    // The zones' columns, standing full or as the low edge. The fade measures where a column
    // stood last frame, so only one in the way since then must be seen through.
    for (auto& [column, before] : columns) {
      const eng::GlobalTransform& global = *world().get<eng::GlobalTransform>(column);
      const float radius = render::COLUMN_RADIUS * glm::length(glm::vec3(global.matrix[0]));
      const float half = render::COLUMN_HALF_HEIGHT * glm::length(glm::vec3(global.matrix[1]));
      const bool between = std::any_of(BODY.begin(), BODY.end(), [&](float height) {
        return crosses_column(eye, local->position + glm::vec3(0.0f, height, 0.0f),
                              global.translation(), radius, half);
      });
      const bool held = between && before;
      before = between;
      if (!held || !sampled) continue;
      any = true;
      EXPECT_LT(world().get<eng::SeeThrough>(column)->opacity, 1.0f)
          << "a zone's column hides the champion at " << played << " s";
    }
    ++samples;
    blocked += any ? 1 : 0;
  }
  EXPECT_GT(samples, 60);
  // Play puts scenery between the eye and the body now and then.
  EXPECT_GT(blocked, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ChampionInView, ::testing::ValuesIn(testing::EVERY_MODE),
                         testing::mode_case_name);

}  // namespace
}  // namespace quillmere
