// The per-frame cost of keeping the view of the local champion clear, in the real arena world and
// dressing: every blocker (each box's faces, paint and trims, the 216 standing posts) tested
// against the lines from the eye to the champion, with the champion just behind a tall wall's end
// as a frame of play has it; the same while the champion steps in and out from behind it every
// frame, so the layers merge their blockers anew each time; and the world without the fade, to
// subtract.
#include <benchmark/benchmark.h>

#include "arena/arena.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/query.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/propagate.hpp"
#include "map/map_dressing.hpp"
#include "render/paint_material.hpp"
#include "render/view_blockers.hpp"
#include "render/world_setup.hpp"

namespace {

using namespace quillmere;

enum class Fade { Off, Steady, Changing };

// The champion facing north, and where the open boom puts the eye behind it.
constexpr glm::vec3 BEHIND_THE_WALL{-14.4f, 0.0f, -11.0f};
constexpr glm::vec3 CLEAR_OF_IT{-10.4f, 0.0f, -11.0f};
constexpr glm::vec3 EYE_BEHIND{0.75f, 2.0f, 4.4f};

void place(eng::World& world, eng::Entity champion, glm::vec3 at) {
  world.get_mut<sim::Champion>(champion)->position = at;
  eng::Query<eng::Transform&, eng::With<render::MainCamera>> cameras(world,
                                                                     {0, world.change_tick()});
  for (auto [entity, transform] : cameras) transform.translation = at + EYE_BEHIND;
}

void dressed_frame(benchmark::State& state, Fade fade) {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{}, eng::TransformPlugin{},
                  eng::ScenePlugin{}, render::paint_material_plugin());
  // A long frame lands each fade at once, so stepping out and back in changes every layer.
  if (fade == Fade::Changing) app.insert_resource(eng::TimeUpdateStrategy::manual(0.5));
  app.insert_resource(arena::build_arena_boxes());
  app.add_systems(eng::Startup, {eng::system<render::setup_arena_world>(),
                                 eng::system<map::build_map_dressing>()});
  if (fade != Fade::Off) {
    app.add_systems(
        eng::PostUpdate,
        {eng::system<render::fade_sight_blockers>(),
         eng::system<render::merge_opaque_sight_blockers>().after<render::fade_sight_blockers>()});
  }
  sim::Champion champion;
  champion.yaw = 0.0f;
  const eng::Entity local = app.world().spawn(champion);
  app.update();
  place(app.world(), local, BEHIND_THE_WALL);
  app.update();
  bool behind = true;
  for (auto _ : state) {
    if (fade == Fade::Changing) {
      behind = !behind;
      place(app.world(), local, behind ? BEHIND_THE_WALL : CLEAR_OF_IT);
    }
    app.update();
  }
  int see_through = 0;
  eng::Query<const eng::SeeThrough&> blockers(app.world(), {0, app.world().change_tick()});
  for (auto [entity, blocker] : blockers) see_through += blocker.opacity < 1.0f ? 1 : 0;
  state.counters["see_through"] = see_through;
  state.counters["blockers"] = double(blockers.count());
}
BENCHMARK_CAPTURE(dressed_frame, with_fade, Fade::Steady)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(dressed_frame, stepping_in_and_out, Fade::Changing)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(dressed_frame, without_fade, Fade::Off)->Unit(benchmark::kMicrosecond);

}  // namespace
