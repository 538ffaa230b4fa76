// The ECS side of layout: change detection by ticks, then by value, the tree
// handed to the solver, and the paint pass (z-order, clips, visibility).
#include "eng/ui/layout_pass.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "eng/ecs/hierarchy.hpp"
#include "eng/ecs/storage.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/style.hpp"

namespace eng {
namespace {

constexpr std::uint32_t NO_NODE = std::numeric_limits<std::uint32_t>::max();

template <class T>
bool any_changed(World& world, Tick last_run) {
  Storage<T>* s = world.storage<T>();
  if (s == nullptr) return false;
  for (std::size_t slot = 0; slot < s->dense_size(); ++slot) {
    if (!s->entity_at(slot).is_null() && s->changed_at(slot) > last_run) return true;
  }
  return false;
}

// Text nodes measured through the font store, memoising the unbounded width
// and the last limited query of each node.
class TextMeasure final : public LayoutMeasure {
 public:
  TextMeasure(FontStore* fonts, const UiLayoutCache& cache, float px_scale)
      : fonts_(fonts), cache_(cache), px_scale_(px_scale), memo_(cache.tree.nodes.size()) {}

  glm::vec2 measure(std::uint32_t node, float max_width) override {
    Memo& m = memo_[node];
    const bool unbounded = std::isinf(max_width);
    if (unbounded && m.has_unbounded) return m.unbounded;
    if (!unbounded && m.has_limited && m.limit == max_width) return m.limited;
    const TextFont& font = cache_.fonts[node];
    const float size_px = font.size * px_scale_;
    glm::vec2 size{0.0f, size_px * LINE_HEIGHT};
    if (fonts_ != nullptr) size = measure_text(*fonts_, font.font, size_px, cache_.texts[node].value, max_width);
    if (unbounded) {
      m.has_unbounded = true, m.unbounded = size;
    } else {
      m.has_limited = true, m.limit = max_width, m.limited = size;
      // A limit at least the unbounded width changes nothing.
    }
    return size;
  }

 private:
  struct Memo {
    bool has_unbounded = false, has_limited = false;
    glm::vec2 unbounded{0.0f}, limited{0.0f};
    float limit = 0.0f;
  };
  FontStore* fonts_;
  const UiLayoutCache& cache_;
  float px_scale_;
  std::vector<Memo> memo_;
};

// Rebuilds the tree from the world into `next`; true when it differs from
// what the cache was solved with.
bool build_tree(World& world, UiLayoutCache& next, const UiLayoutCache& prev) {
  Storage<Style>* styles = world.storage<Style>();
  next.entities.clear();
  if (styles != nullptr) {
    for (std::size_t slot = 0; slot < styles->dense_size(); ++slot) {
      const Entity e = styles->entity_at(slot);
      if (e.is_null()) continue;
      if (next.index_of.size() <= e.index) next.index_of.resize(e.index + 1, NO_NODE);
      next.index_of[e.index] = static_cast<std::uint32_t>(next.entities.size());
      next.entities.push_back(e);
    }
  }
  const std::size_t n = next.entities.size();
  const auto tree_index = [&](Entity e) {
    if (e.is_null() || e.index >= next.index_of.size()) return NO_NODE;
    const std::uint32_t i = next.index_of[e.index];
    return i < n && next.entities[i] == e ? i : NO_NODE;
  };
  next.tree.nodes.resize(n);
  next.tree.roots.clear();
  next.texts.resize(n);
  next.fonts.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const Entity e = next.entities[i];
    LayoutNode& node = next.tree.nodes[i];
    node.style = *world.get<Style>(e);
    node.children.clear();
    if (const std::vector<Entity>* children = world.children_of(e)) {
      for (Entity c : *children) {
        if (const std::uint32_t ci = tree_index(c); ci != NO_NODE) node.children.push_back(ci);
      }
    }
    const Text* text = world.get<Text>(e);
    node.has_measure = text != nullptr;
    next.texts[i] = text != nullptr ? *text : Text{};
    const TextFont* font = world.get<TextFont>(e);
    next.fonts[i] = font != nullptr ? *font : TextFont{};
    if (tree_index(world.parent_of(e)) == NO_NODE) next.tree.roots.push_back(i);
  }
  if (!prev.has_run || prev.entities != next.entities || prev.tree.roots != next.tree.roots ||
      prev.tree.viewport != next.tree.viewport || prev.tree.px_scale != next.tree.px_scale ||
      prev.texts != next.texts || prev.fonts != next.fonts ||
      prev.font_generation != next.font_generation) {
    return true;
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    const LayoutNode& a = prev.tree.nodes[i];
    const LayoutNode& b = next.tree.nodes[i];
    if (!(a.style == b.style) || a.children != b.children || a.has_measure != b.has_measure) return true;
  }
  return false;
}

float resolve_px(Val v, float px_scale) { return v.kind == ValKind::Px ? v.value * px_scale : 0.0f; }

template <class T>
void write_if_changed(World& world, Entity e, const T& value) {
  const T* current = world.get<T>(e);
  if (current == nullptr) {
    world.insert(e, value);
  } else if (!(*current == value)) {
    *world.get_mut<T>(e) = value;
  }
}

// Geometry in window coordinates; paint fields are kept as they are.
void write_geometry(World& world, const UiLayoutCache& cache, std::vector<ComputedNode>& out) {
  const std::size_t n = cache.entities.size();
  out.assign(n, ComputedNode{});
  std::vector<std::pair<std::uint32_t, glm::vec2>> stack;
  for (std::uint32_t r : cache.tree.roots) stack.push_back({r, glm::vec2(0.0f)});
  while (!stack.empty()) {
    const auto [i, origin] = stack.back();
    stack.pop_back();
    const Style& s = cache.tree.nodes[i].style;
    ComputedNode& cn = out[i];
    if (const ComputedNode* old = world.get<ComputedNode>(cache.entities[i])) cn = *old;
    cn.position = origin + cache.boxes[i].position;
    cn.size = cache.boxes[i].size;
    cn.px_scale = cache.tree.px_scale;
    cn.border = {resolve_px(s.border.left, cn.px_scale), resolve_px(s.border.right, cn.px_scale),
                 resolve_px(s.border.top, cn.px_scale), resolve_px(s.border.bottom, cn.px_scale)};
    cn.padding = {resolve_px(s.padding.left, cn.px_scale), resolve_px(s.padding.right, cn.px_scale),
                  resolve_px(s.padding.top, cn.px_scale), resolve_px(s.padding.bottom, cn.px_scale)};
    for (std::uint32_t c : cache.tree.nodes[i].children) stack.push_back({c, cn.position});
  }
}

// Paint order (painter's, local z-index among siblings, ties in spawn
// order), inherited visibility and clip rectangles.
void paint_pass(World& world, const UiLayoutCache& cache, std::vector<ComputedNode>& nodes) {
  const auto z_of = [&](std::uint32_t i) {
    const ZIndex* z = world.get<ZIndex>(cache.entities[i]);
    return z != nullptr ? z->value : 0;
  };
  const auto by_z = [&](std::vector<std::uint32_t>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return z_of(a) < z_of(b); });
  };
  struct Visit {
    std::uint32_t node;
    PixelRect clip;
    bool visible;
  };
  std::vector<std::uint32_t> roots = cache.tree.roots;
  by_z(roots);
  std::vector<Visit> stack;
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, PixelRect::unbounded(), true});
  std::uint32_t order = 0;
  std::vector<std::uint32_t> children;
  while (!stack.empty()) {
    const Visit v = stack.back();
    stack.pop_back();
    ComputedNode& cn = nodes[v.node];
    const Visibility* vis = world.get<Visibility>(cache.entities[v.node]);
    cn.visible = v.visible && (vis == nullptr || *vis != Visibility::Hidden);
    cn.clip = v.clip;
    cn.stack_index = order++;
    PixelRect child_clip = v.clip;
    if (cache.tree.nodes[v.node].style.overflow == Overflow::Clip) {
      const PixelRect padding_box{cn.position + glm::vec2(cn.border.x, cn.border.z),
                                  cn.position + cn.size - glm::vec2(cn.border.y, cn.border.w)};
      child_clip = child_clip.intersect(padding_box);
    }
    children = cache.tree.nodes[v.node].children;
    by_z(children);
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, child_clip, cn.visible});
  }
}

float content_width(const ComputedNode& cn) {
  return std::max(0.0f, cn.size.x - cn.padding.x - cn.padding.y - cn.border.x - cn.border.y);
}

// Glyph quads of every text node whose content, font, width or atlas moved.
void text_pass(World& world, const UiLayoutCache& cache, FontStore* fonts, const std::vector<ComputedNode>& nodes) {
  for (std::uint32_t i = 0; i < cache.entities.size(); ++i) {
    if (!cache.tree.nodes[i].has_measure) continue;
    const Entity e = cache.entities[i];
    const TextLayout* tl = world.get<TextLayout>(e);
    const Justify justify = tl != nullptr ? tl->justify : Justify::Left;
    const float box = content_width(nodes[i]);
    const float size_px = cache.fonts[i].size * cache.tree.px_scale;
    TextBlock block;
    if (fonts != nullptr) {
      block = layout_text(*fonts, cache.fonts[i].font, size_px, cache.texts[i].value, box + 0.01f, box, justify);
    }
    TextLayoutInfo info{std::move(block.glyphs), block.size, fonts != nullptr ? fonts->generation() : 0};
    if (TextLayoutInfo* old = world.get_mut<TextLayoutInfo>(e)) {
      *old = std::move(info);
    } else {
      world.insert(e, std::move(info));
    }
  }
}

}  // namespace

void update_ui_layout(World& world) {
  UiLayoutCache& cache = world.init_resource<UiLayoutCache>();
  const UiSurface surface = world.resource<UiSurface>() != nullptr ? *world.resource<UiSurface>() : UiSurface{};
  const float ui_scale = world.resource<UiScale>() != nullptr ? world.resource<UiScale>()->value : 1.0f;
  const float px_scale = surface.scale_factor * ui_scale;
  // A minimised window has no size and may report a zero scale: keep the
  // last layout rather than collapse every node.
  if (!(px_scale > 0.0f) || !std::isfinite(px_scale) || !(surface.physical_size.x > 0.0f) ||
      !(surface.physical_size.y > 0.0f)) {
    // Changes seen meanwhile are not seen again by tick: compare by value
    // on the next run.
    cache.has_run = false;
    return;
  }
  FontStore* fonts = world.resource_mut_quiet<FontStore>();
  const std::uint64_t font_generation = fonts != nullptr ? fonts->generation() : 0;
  const Tick last = world.last_run_tick();
  const std::size_t node_count = world.storage<Style>() != nullptr ? world.storage<Style>()->size() : 0;
  const bool inputs_touched =
      !cache.has_run || px_scale != cache.tree.px_scale || surface.physical_size != cache.tree.viewport ||
      node_count != cache.node_count || font_generation != cache.font_generation ||
      any_changed<Style>(world, last) || any_changed<Text>(world, last) ||
      any_changed<TextFont>(world, last) || any_changed<Children>(world, last) ||
      any_changed<Parent>(world, last);
  const bool paint_touched = inputs_touched || any_changed<ZIndex>(world, last) ||
                             any_changed<Visibility>(world, last) || any_changed<TextLayout>(world, last);
  if (!paint_touched) return;

  bool solved = false;
  if (inputs_touched) {
    UiLayoutCache next;
    next.index_of = std::move(cache.index_of);
    next.tree.viewport = surface.physical_size;
    next.tree.px_scale = px_scale;
    next.font_generation = font_generation;
    const bool changed = build_tree(world, next, cache);
    next.solves = cache.solves;
    next.paint_passes = cache.paint_passes;
    next.node_count = node_count;
    next.has_run = true;
    if (changed) {
      TextMeasure measure(fonts, next, px_scale);
      next.boxes = solve_layout(next.tree, &measure);
      ++next.solves;
      solved = true;
      cache = std::move(next);
    } else {
      cache.index_of = std::move(next.index_of);
      cache.node_count = node_count;
    }
  }
  std::vector<ComputedNode> nodes;
  write_geometry(world, cache, nodes);
  paint_pass(world, cache, nodes);
  ++cache.paint_passes;
  for (std::uint32_t i = 0; i < cache.entities.size(); ++i) write_if_changed(world, cache.entities[i], nodes[i]);
  if (solved || any_changed<TextLayout>(world, last)) text_pass(world, cache, fonts, nodes);
}

}  // namespace eng
