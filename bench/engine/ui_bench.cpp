// UI layout cost for a screen-sized tree of about 300 nodes: a full relayout,
// the pure solver alone, and a frame in which nothing changed.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include "eng/app/app.hpp"
#include "eng/ui/layout_pass.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text.hpp"
#include "eng/ui/ui_plugin.hpp"

namespace {

// Root column of 10 wrapping rows, each with 14 buttons holding a text: 291 nodes.
eng::Entity build_screen(eng::World& w) {
  eng::Style root;
  root.position_type = eng::PositionType::Absolute;
  root.width = eng::percent(100);
  root.height = eng::percent(100);
  root.flex_direction = eng::FlexDirection::Column;
  root.align_items = eng::AlignItems::Center;
  root.justify_content = eng::JustifyContent::Center;
  const eng::Entity r = w.spawn(root);
  // The node count is 1 root + 10 rows + 10 * 14 buttons + 10 * 14 texts = 291. Changing either
  // loop bound changes the size of the tree that all three benchmarks work on.
  for (int row = 0; row < 10; ++row) {
    eng::Style rs;
    rs.flex_wrap = eng::FlexWrap::Wrap;
    rs.column_gap = eng::px(8);
    rs.width = eng::percent(90);
    const eng::Entity re = w.spawn(rs);
    w.add_child(r, re);
    for (int b = 0; b < 14; ++b) {
      eng::Style bs;
      bs.min_height = eng::px(30);
      bs.padding = eng::UiRect::all(eng::px(4));
      bs.align_items = eng::AlignItems::Center;
      bs.justify_content = eng::JustifyContent::Center;
      // Buttons 0, 3, 6, 9 and 12 of each row can grow, so the solver has to share out spare width
      // as well as place fixed items.
      if (b % 3 == 0) bs.flex_grow = 1.0f;
      const eng::Entity be = w.spawn(bs, eng::BackgroundColor{eng::BLACK});
      w.add_child(re, be);
      // The labels run from "Item 0" to "Item 139", so no two texts are the same and their lengths
      // vary.
      const eng::Entity te =
          w.spawn(eng::Style{}, eng::Text{"Item " + std::to_string(row * 14 + b)},
                  eng::TextFont{eng::FontId{}, 16.0f});
      w.add_child(be, te);
    }
  }
  return r;
}

void setup(eng::App& app) {
  app.add_plugin(eng::UiPlugin{});
  // Opened in binary mode and read through streambuf iterators, which do not skip whitespace, so
  // the font's bytes arrive unchanged.
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  app.world().resource_mut<eng::FontStore>()->set_default(
      {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

void BM_UiFullRelayout(benchmark::State& state) {
  eng::App app;
  setup(app);
  const eng::Entity root = build_screen(app.world());
  // The first update runs before the timed loop, which keeps the initial layout out of the figure.
  app.update();
  bool wide = false;
  for (auto _ : state) {
    // The padding alternates 10, 0, 10 and so on, so each timed frame sees a root style different
    // from the one before. Writing the same value every time would not give the layout a real
    // change to work through.
    wide = !wide;
    app.world().get_mut<eng::Style>(root)->padding.left = eng::px(wide ? 10.0f : 0.0f);
    app.update();
  }
  state.counters["nodes"] =
      static_cast<double>(app.world().resource<eng::UiLayoutCache>()->live.entities.size());
}
BENCHMARK(BM_UiFullRelayout)->Unit(benchmark::kMicrosecond);

void BM_UiSolveOnly(benchmark::State& state) {
  eng::App app;
  setup(app);
  build_screen(app.world());
  app.update();
  // The tree is taken by value after one update has filled the cache, so the loop solves the same
  // input each time without running the app's frame.
  const eng::LayoutTree tree = app.world().resource<eng::UiLayoutCache>()->live.tree;
  // Text leaves measured as fixed boxes, to isolate the flex solver.
  class FixedMeasure final : public eng::LayoutMeasure {
   public:
    // Both arguments are ignored: every measured leaf gets the same size whatever width it is
    // offered, so no text shaping enters the time.
    glm::vec2 measure(std::uint32_t, float) override { return {60.0f, 19.2f}; }
  } measure;
  for (auto _ : state) benchmark::DoNotOptimize(eng::solve_layout(tree, &measure));
}
BENCHMARK(BM_UiSolveOnly)->Unit(benchmark::kMicrosecond);

void BM_UiUnchangedFrame(benchmark::State& state) {
  eng::App app;
  setup(app);
  build_screen(app.world());
  app.update();
  for (auto _ : state) app.update();
  // This is the counter's value at the end, not divided by the iterations. A figure that rises
  // with the iteration count means that unchanged frames are being solved again.
  state.counters["solves"] =
      static_cast<double>(app.world().resource<eng::UiLayoutCache>()->solves);
}
BENCHMARK(BM_UiUnchangedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
