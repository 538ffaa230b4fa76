// The layout pass in a world: change detection, physical pixels, hidden
// nodes, clips, paint order, despawn and the zero-scale guard.
#include "eng/ui/layout_pass.hpp"

#include <gtest/gtest.h>

#include "eng/app/app.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/ui_plugin.hpp"
#include "ui_test_font.hpp"

namespace eng {
namespace {

Style box(float w, float h) {
  Style s;
  s.width = px(w);
  s.height = px(h);
  return s;
}

// The surface starts at scale 1, so logical and physical pixels agree unless a test replaces it.
// The fixture runs no update: a test builds its tree, then calls app.update() before reading a
// node.
class LayoutPass : public ::testing::Test {
 protected:
  LayoutPass() {
    app.add_plugin(UiPlugin{});
    world().insert_resource(UiSurface{{1280.0f, 720.0f}, 1.0f});
  }
  World& world() { return app.world(); }
  // The spawn comes first and the link second, so the order of child() calls is both spawn order
  // and sibling order.
  Entity child(Entity parent, Style s) {
    const Entity e = world().spawn(std::move(s));
    world().add_child(parent, e);
    return e;
  }
  // The reference points at the live component. Copy a value out, as short_width does below, to
  // compare it across updates.
  const ComputedNode& node(Entity e) { return *world().get<ComputedNode>(e); }
  std::uint64_t solves() { return world().resource<UiLayoutCache>()->solves; }
  App app;
};

TEST_F(LayoutPass, SolvesOnlyWhenAnInputReallyChanges) {
  const Entity root = world().spawn(box(400, 100));
  const Entity a = child(root, box(100, 50));
  // The text node shows that idle text does not cause a solve either.
  world().spawn(Text{"x"}, TextFont{}, box(10, 10));
  app.update();
  EXPECT_EQ(solves(), 1u);
  app.update();
  EXPECT_EQ(solves(), 1u);

  *world().get_mut<Style>(a) = box(100, 50);  // written, equal
  // Mutable access with an equal value must not cost a solve, so a write alone is not enough: the
  // count stays at 1 until a value differs.
  app.update();
  EXPECT_EQ(solves(), 1u);

  world().get_mut<Style>(a)->width = px(120);
  app.update();
  EXPECT_EQ(solves(), 2u);
  EXPECT_FLOAT_EQ(node(a).size.x, 120.0f);
}

TEST_F(LayoutPass, EqualTextDoesNotDirtyAndNewTextIsMeasured) {
  // Text is measured with this font, so a failed load stops the test here instead of failing on
  // every width below.
  ASSERT_TRUE(world().resource_mut<FontStore>()->set_default(test::dejavu_sans_bytes()));
  Style column = box(600, 200);
  // A column with its items at the start leaves the label at its measured width; stretching would
  // make it 600 wide for any text.
  column.flex_direction = FlexDirection::Column;
  column.align_items = AlignItems::FlexStart;
  const Entity root = world().spawn(column);
  const Entity label = child(root, Style{});
  world().insert(label, Text{"short"});
  world().insert(label, TextFont{FontId{}, 20.0f});
  app.update();
  const std::uint64_t after_first = solves();
  const float short_width = node(label).size.x;
  EXPECT_GT(short_width, 0.0f);
  // At font size 20 a line is 24 high, or 1.2 times the size. The newline in the longer text below
  // makes two lines, hence 48.
  EXPECT_FLOAT_EQ(node(label).size.y, 24.0f);
  ASSERT_NE(world().get<TextLayoutInfo>(label), nullptr);
  EXPECT_EQ(world().get<TextLayoutInfo>(label)->glyphs.size(), 5u);

  *world().get_mut<Text>(label) = Text{"short"};
  app.update();
  EXPECT_EQ(solves(), after_first);

  *world().get_mut<Text>(label) = Text{"a much longer label\nover two lines"};
  app.update();
  // The new text costs exactly one more solve, although it changes both the width and the height.
  EXPECT_EQ(solves(), after_first + 1);
  EXPECT_GT(node(label).size.x, short_width);
  EXPECT_FLOAT_EQ(node(label).size.y, 48.0f);
}

// The two scales multiply: 2 x 0.75 = 1.5. So left 20 becomes 30, 100x40 becomes 150x60 and the
// border 2 becomes 3. The top is 50% of the 1440 physical pixels, 720, with no scale applied. The
// centre is then (30 + 75, 720 + 30).
TEST_F(LayoutPass, GeometryIsInPhysicalPixels) {
  world().insert_resource(UiSurface{{2560.0f, 1440.0f}, 2.0f});
  world().insert_resource(UiScale{0.75f});
  Style s = box(100, 40);
  s.position_type = PositionType::Absolute;
  s.left = px(20);
  s.top = percent(50);
  s.border = UiRect::all(px(2));
  const Entity e = world().spawn(s);
  app.update();
  EXPECT_EQ(node(e).position, glm::vec2(30.0f, 720.0f));
  EXPECT_EQ(node(e).size, glm::vec2(150.0f, 60.0f));
  EXPECT_EQ(node(e).center(), glm::vec2(105.0f, 750.0f));
  EXPECT_EQ(node(e).border, glm::vec4(3.0f));
  EXPECT_FLOAT_EQ(node(e).px_scale, 1.5f);
}

TEST_F(LayoutPass, ZeroScaleKeepsTheLastLayout) {
  const Entity e = world().spawn(box(100, 40));
  app.update();
  world().insert_resource(UiScale{0.0f});
  // The width changes while the scale is zero. It must not show yet, but it must not be forgotten
  // either: once the scale is back at 1 the node has to become 300 wide.
  world().get_mut<Style>(e)->width = px(300);
  app.update();
  EXPECT_FLOAT_EQ(node(e).size.x, 100.0f);
  world().insert_resource(UiScale{1.0f});
  app.update();
  EXPECT_FLOAT_EQ(node(e).size.x, 300.0f);
}

TEST_F(LayoutPass, HiddenNodesKeepTheirSpaceAndHideTheirSubtree) {
  const Entity root = world().spawn(box(400, 100));
  const Entity hidden = child(root, box(100, 50));
  const Entity inside = child(hidden, box(10, 10));
  const Entity after = child(root, box(100, 50));
  world().insert(hidden, Visibility::Hidden);
  app.update();
  // The hidden node still takes its 100 px in the row, so the next sibling starts at x = 100.
  EXPECT_FLOAT_EQ(node(after).position.x, 100.0f);
  EXPECT_FALSE(node(hidden).visible);
  // The inner node has no Visibility of its own; it is hidden through its parent and comes back
  // with it below.
  EXPECT_FALSE(node(inside).visible);
  EXPECT_TRUE(node(after).visible);

  *world().get_mut<Visibility>(hidden) = Visibility::Inherited;
  app.update();
  EXPECT_TRUE(node(inside).visible);
}

// A node's clip comes from its ancestors, not from itself, so `a` stays unbounded although it
// clips. Its border box spans 10..210 by 10..110, and taking off the 5 px border leaves 15..205 by
// 15..105 for its children.
TEST_F(LayoutPass, NestedClipsIntersectAtPaddingBoxes) {
  Style outer = box(200, 100);
  outer.position_type = PositionType::Absolute;
  outer.left = px(10);
  outer.top = px(10);
  outer.border = UiRect::all(px(5));
  outer.overflow = Overflow::Clip;
  const Entity a = world().spawn(outer);
  Style inner = box(300, 50);
  // Without this the row would squeeze the 300 px box into the 190 px inside `a`, and it would no
  // longer reach past the clip.
  inner.flex_shrink = 0.0f;
  inner.margin.left = px(100);
  inner.overflow = Overflow::Clip;
  const Entity b = child(a, inner);
  const Entity c = child(b, box(500, 500));
  app.update();
  EXPECT_EQ(node(a).clip, PixelRect::unbounded());
  EXPECT_EQ(node(b).clip, (PixelRect{{15, 15}, {205, 105}}));
  // b spans x 115..415, y 15..65; clipped by a to x 115..205.
  EXPECT_EQ(node(c).clip, (PixelRect{{115, 15}, {205, 65}}));
}

// A z index orders a node among its siblings and moves its whole subtree along with it. So x with
// 5 rises above y and z but stays below root_c, which has no z index. Equal values keep spawn
// order.
TEST_F(LayoutPass, PaintOrderFollowsZIndexThenSpawnOrder) {
  const Entity root_a = world().spawn(box(10, 10));
  const Entity root_b = world().spawn(box(10, 10), ZIndex{10});
  const Entity root_c = world().spawn(box(10, 10));
  const Entity x = child(root_a, box(1, 1));
  const Entity y = child(root_a, box(1, 1));
  const Entity z = child(root_a, box(1, 1));
  world().insert(x, ZIndex{5});
  app.update();
  // root_a's subtree: a, y, z, x; then root_c, then root_b on top.
  const std::vector<Entity> expected = {root_a, y, z, x, root_c, root_b};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    // The indices run from 0 across all the roots without gaps, so the position in the list is the
    // expected value itself.
    EXPECT_EQ(node(expected[i]).stack_index, i);
  }
  // A negative value puts x below siblings that have no ZIndex.
  world().get_mut<ZIndex>(x)->value = -1;
  app.update();
  EXPECT_LT(node(x).stack_index, node(y).stack_index);
}

TEST_F(LayoutPass, DespawningARootRemovesItsSubtreeFromLayout) {
  const Entity keep = world().spawn(box(10, 10));
  const Entity root = world().spawn(box(400, 100));
  const Entity a = child(root, box(100, 50));
  app.update();
  world().despawn(root);
  // Only the root was despawned, so the child must have gone with it before the next layout.
  EXPECT_FALSE(world().is_alive(a));
  app.update();
  // The cached list must shrink to the one surviving root; an entry left over would name a dead
  // entity.
  EXPECT_EQ(world().resource<UiLayoutCache>()->live.entities, std::vector<Entity>{keep});
}

}  // namespace
}  // namespace eng
