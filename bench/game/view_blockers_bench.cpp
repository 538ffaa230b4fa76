// The per-frame cost of keeping the view of the local champion clear: the real dressing's 216
// standing pieces (corner posts and buttresses) tested against the lines from the eye to the
// champion, with the eye just behind a tall wall's corner post, as a frame of play has it; and
// the same world without the fade, to subtract.
#include <benchmark/benchmark.h>

#include "arena/arena.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/ecs/query.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/propagate.hpp"
#include "map/map_dressing.hpp"
#include "render/view_blockers.hpp"

namespace {

using namespace quillmere;

void dressed_frame(benchmark::State& state, bool fading) {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{}, eng::TransformPlugin{},
                  eng::ScenePlugin{});
  app.insert_resource(arena::build_arena_boxes());
  app.add_systems(eng::Startup, {eng::system<map::build_map_dressing>()});
  if (fading) app.add_systems(eng::PostUpdate, {eng::system<render::fade_sight_blockers>()});
  sim::Champion champion;
  champion.position = {-31.0f, 1.5f, -3.9f};
  champion.yaw = -1.5708f;
  app.world().spawn(champion);
  app.world().spawn(render::MainCamera{}, eng::Transform::from_xyz(-23.7f, 2.7f, -5.15f));
  app.update();
  for (auto _ : state) app.update();
  int see_through = 0;
  eng::Query<const eng::SeeThrough&> pieces(app.world(), {0, app.world().change_tick()});
  for (auto [entity, piece] : pieces) see_through += piece.opacity < 1.0f ? 1 : 0;
  state.counters["see_through"] = see_through;
}
BENCHMARK_CAPTURE(dressed_frame, with_fade, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(dressed_frame, without_fade, false)->Unit(benchmark::kMicrosecond);

}  // namespace
