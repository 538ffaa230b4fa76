// The ECS side of layout: change detection by ticks, then by value, the tree
// handed to the solver, and the paint pass (z-order, clips, visibility).
#include "eng/ui/layout_pass.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "eng/ecs/hierarchy.hpp"
#include "eng/ecs/query.hpp"
#include "eng/ecs/storage.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/style.hpp"

namespace eng {
namespace {

// Doubles as an out-of-range index: it fails the `i < n` test in tree_index and meets `i >= size`
// in shape_texts, so slots of index_of that were never filled need no separate check.
constexpr std::uint32_t NO_NODE = std::numeric_limits<std::uint32_t>::max();

// Null covers both a storage that does not exist yet and an entity without the component, so
// callers test one pointer. The result points into the storage rather than at a copy.
template <class T>
const T* component(const Storage<T>* s, Entity e) {
  if (s == nullptr) return nullptr;
  const std::size_t slot = s->slot_of(e);
  return slot == Storage<T>::npos ? nullptr : &s->value_at(slot);
}

// Linear scan that stops at the first live slot stamped within the window from the last run to the
// current tick. It sees only components that still exist, so a removed one cannot report itself
// here.
template <class T>
bool any_changed(World& world, Tick last_run) {
  Storage<T>* s = world.storage<T>();
  if (s == nullptr) return false;
  const ChangeWindow window{last_run, world.change_tick()};
  for (std::size_t slot = 0; slot < s->dense_size(); ++slot) {
    if (!s->entity_at(slot).is_null() && window.is_new(s->changed_at(slot))) return true;
  }
  return false;
}

// The shaped text a node shows in a box `width` wide: its own, or its fitted
// form when it has a fit rule and its widest line does not fit the box.
const ShapedText& shown_shape(ShapedTextEntry& entry, FontStore* fonts,
                              const std::optional<TextFit>& fit, float px_scale, float width) {
  // An infinite width is a max-content query and gets the unfitted form. The slack keeps a box
  // that is only a rounding error narrower than the text from triggering a fit. Callers compare
  // the returned address with `&entry.shaped` to learn which form they got, so this must stay a
  // reference into the entry.
  if (!fit || fonts == nullptr || std::isinf(width) || entry.natural_width <= width + TEXT_SLACK) {
    return entry.shaped;
  }
  // Holds one fitting per entry, keyed by exact width and rule. New text, font or scale is not
  // part of the key; shape_texts handles those by resetting fit_width to -1 whenever it reshapes.
  if (entry.fit_width != width || entry.fit_rule != fit) {
    // shaped.size_px is already physical while min_size is logical, hence the scaling of the
    // latter: a minimum of 8 at scale 1.5 becomes 12 physical pixels.
    const FittedText fitted =
        fit_text(*fonts, entry.font.font, entry.shaped.size_px, fit->min_size * px_scale,
                 entry.text.value, width, fit->max_lines);
    entry.fit_shaped = shape_text(*fonts, entry.font.font, fitted.size_px, fitted.text);
    entry.fit_width = width;
    entry.fit_rule = fit;
  }
  return entry.fit_shaped;
}

// Text nodes measured from their shaped code points, memoising the
// unbounded size and the last limited query of each node.
class TextMeasure final : public LayoutMeasure {
 public:
  // fits is kept by reference and must outlive this object. memo_ is sized from entries_ after the
  // move, which works because entries_ is declared, and so initialised, before memo_.
  TextMeasure(std::vector<ShapedTextEntry*> entries, FontStore* fonts,
              const std::vector<std::optional<TextFit>>& fits, float px_scale)
      : entries_(std::move(entries)),
        fonts_(fonts),
        fits_(fits),
        px_scale_(px_scale),
        memo_(entries_.size()) {}

  // May be called only for nodes with has_measure set, since entries_ holds null for the rest.
  glm::vec2 measure(std::uint32_t node, float max_width) override {
    Memo& m = memo_[node];
    const bool unbounded = std::isinf(max_width);
    if (unbounded && m.has_unbounded) return m.unbounded;
    // Exact float comparison is enough here: a solver repeating a query passes the same value, and
    // a near miss only costs another measurement.
    if (!unbounded && m.has_limited && m.limit == max_width) return m.limited;
    ShapedTextEntry& entry = *entries_[node];
    const ShapedText& shown = shown_shape(entry, fonts_, fits_[node], px_scale_, max_width);
    // A fitted form is already broken into its lines.
    const float limit = &shown == &entry.shaped ? max_width : INFINITY;
    const glm::vec2 size = measure_shaped(shown, limit);
    if (unbounded) {
      m.has_unbounded = true, m.unbounded = size;
    } else {
      m.has_limited = true, m.limit = max_width, m.limited = size;
    }
    return size;
  }

 private:
  // Carries no invalidation because a TextMeasure is built anew for each solve, during which text,
  // font and scale stay fixed. A second limited width overwrites the first.
  struct Memo {
    bool has_unbounded = false, has_limited = false;
    glm::vec2 unbounded{0.0f}, limited{0.0f};
    float limit = 0.0f;
  };
  std::vector<ShapedTextEntry*> entries_;
  FontStore* fonts_;
  const std::vector<std::optional<TextFit>>& fits_;
  float px_scale_;
  std::vector<Memo> memo_;
};

// Brings the shaped text of every text node up to date and drops entries of
// nodes that are gone; returns them by tree index (null for other nodes).
std::vector<ShapedTextEntry*> shape_texts(UiLayoutCache& cache, FontStore* fonts) {
  std::vector<ShapedTextEntry*> out(cache.live.entities.size(), nullptr);
  // index_of is never cleared, so its value for a despawned entity may lie past the end or name a
  // node now owned by another entity. Both the bounds test and the entity comparison are needed
  // before the node is looked at.
  std::erase_if(cache.shaped, [&](const auto& entry) {
    const Entity e = entry.first;
    if (e.index >= cache.index_of.size()) return true;
    const std::uint32_t i = cache.index_of[e.index];
    return i >= cache.live.entities.size() || cache.live.entities[i] != e ||
           !cache.live.tree.nodes[i].has_measure;
  });
  for (std::uint32_t i = 0; i < cache.live.entities.size(); ++i) {
    if (!cache.live.tree.nodes[i].has_measure) continue;
    // Creates an empty entry the first time a text node is seen.
    ShapedTextEntry& entry = cache.shaped[cache.live.entities[i]];
    const float size_px = cache.live.fonts[i].size * cache.live.tree.px_scale;
    // Size is compared in physical pixels, so a scale change alone reshapes: a 16 px font going
    // from scale 1 to 1.5 moves from 16 to 24.
    if (!(entry.text == cache.live.texts[i]) || !(entry.font == cache.live.fonts[i]) ||
        entry.shaped.size_px != size_px || entry.font_generation != cache.live.font_generation) {
      entry.text = cache.live.texts[i];
      entry.font = cache.live.fonts[i];
      entry.font_generation = cache.live.font_generation;
      // Without a font store the entry still records its font and size, so the comparison above
      // can match next time instead of rebuilding the empty shape.
      entry.shaped = fonts != nullptr
                         ? shape_text(*fonts, entry.font.font, size_px, entry.text.value)
                         : ShapedText{entry.font.font, size_px, {}, {}, {}};
      entry.natural_width = measure_shaped(entry.shaped, INFINITY).x;
      // The fitted form and the glyphs both derive from the old shape. Without these two resets,
      // an unchanged box width would let shown_shape and text_pass reuse them for new text.
      entry.fit_width = -1.0f;
      entry.has_glyphs = false;
    }
    // Elements of an unordered_map keep their address when later insertions rehash it, so pointers
    // gathered earlier in this loop stay valid.
    out[i] = &entry;
  }
  return out;
}

// Rebuilds the tree from the world into `next`; true when it differs from
// what the cache was solved with.
bool build_tree(World& world, UiLayoutInputs& next, std::vector<std::uint32_t>& index_of,
                const UiLayoutInputs& prev, bool has_run) {
  // Tree indices follow the storage's dense order, skipping null slots. The order itself is
  // compared later, so a reordering of the same entities counts as a change.
  Storage<Style>* styles = world.storage<Style>();
  next.entities.clear();
  if (styles != nullptr) {
    for (std::size_t slot = 0; slot < styles->dense_size(); ++slot) {
      const Entity e = styles->entity_at(slot);
      if (e.is_null()) continue;
      if (index_of.size() <= e.index) index_of.resize(e.index + 1, NO_NODE);
      index_of[e.index] = static_cast<std::uint32_t>(next.entities.size());
      next.entities.push_back(e);
    }
  }
  const std::size_t n = next.entities.size();
  // Confirms that the slot still belongs to this entity. If index_of[7] is a leftover 3 and
  // entities[3] is now someone else, the answer is NO_NODE.
  const auto tree_index = [&](Entity e) {
    if (e.is_null() || e.index >= index_of.size()) return NO_NODE;
    const std::uint32_t i = index_of[e.index];
    return i < n && next.entities[i] == e ? i : NO_NODE;
  };
  const Storage<Text>* texts = world.storage<Text>();
  const Storage<TextFont>* fonts = world.storage<TextFont>();
  const Storage<TextFit>* fits = world.storage<TextFit>();
  const Storage<Children>* children_of = world.storage<Children>();
  const Storage<Parent>* parent_of = world.storage<Parent>();
  // Resizing keeps old nodes and their allocations from an earlier build, so the loop below has to
  // overwrite every field of each node; a field left out would leak stale data into the comparison
  // and the solve.
  next.tree.nodes.resize(n);
  next.tree.roots.clear();
  next.texts.resize(n);
  next.fonts.resize(n);
  next.fits.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const Entity e = next.entities[i];
    LayoutNode& node = next.tree.nodes[i];
    node.style = *component(styles, e);
    node.children.clear();
    if (const Children* children = component(children_of, e)) {
      // Child order is preserved, and children without a Style drop out because they have no tree
      // index.
      for (Entity c : children->entities) {
        if (const std::uint32_t ci = tree_index(c); ci != NO_NODE) node.children.push_back(ci);
      }
    }
    const Text* text = component(texts, e);
    node.has_measure = text != nullptr;
    next.texts[i] = text != nullptr ? *text : Text{};
    const TextFont* font = component(fonts, e);
    next.fonts[i] = font != nullptr ? *font : TextFont{};
    // A fit rule on a node without Text is ignored, so adding or editing one there does not force
    // a solve.
    const TextFit* fit = text != nullptr ? component(fits, e) : nullptr;
    next.fits[i] = fit != nullptr ? std::optional<TextFit>(*fit) : std::nullopt;
    const Parent* parent = component(parent_of, e);
    // A styled node whose parent has no Style becomes a root and is placed against the viewport,
    // not against a more distant styled ancestor.
    if (parent == nullptr || tree_index(parent->entity) == NO_NODE) next.tree.roots.push_back(i);
  }
  // Equal entity lists also prove equal node counts, which the per-node loop below relies on when
  // it indexes prev with next's range.
  if (!has_run || prev.entities != next.entities || prev.tree.roots != next.tree.roots ||
      prev.tree.viewport != next.tree.viewport || prev.tree.px_scale != next.tree.px_scale ||
      prev.texts != next.texts || prev.fonts != next.fonts || prev.fits != next.fits ||
      prev.font_generation != next.font_generation) {
    return true;
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    const LayoutNode& a = prev.tree.nodes[i];
    const LayoutNode& b = next.tree.nodes[i];
    if (!(a.style == b.style) || a.children != b.children || a.has_measure != b.has_measure)
      return true;
  }
  return false;
}

// Kinds other than Px resolve to zero here. A 2 px border at scale 1.5 gives 3.
float resolve_px(Val v, float px_scale) {
  return v.kind == ValKind::Px ? v.value * px_scale : 0.0f;
}

// Writes and stamps a component only when its value differs, so change detection on ComputedNode
// reports real changes even though the whole node list is recomputed on each paint run.
void write_computed(World& world, const std::vector<Entity>& entities,
                    const std::vector<ComputedNode>& values) {
  Storage<ComputedNode>* s = world.storage<ComputedNode>();
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const std::size_t slot = s != nullptr ? s->slot_of(entities[i]) : Storage<ComputedNode>::npos;
    if (slot == Storage<ComputedNode>::npos) {
      world.insert(entities[i], values[i]);
      // The storage may not have existed before this insert, so the pointer is fetched again for
      // the remaining entities.
      s = world.storage<ComputedNode>();
    } else if (!(s->value_at(slot) == values[i])) {
      s->value_at(slot) = values[i];
      s->mark_changed(slot, world.change_tick());
    }
  }
}

// Geometry in window coordinates; paint fields are kept as they are.
void write_geometry(World& world, const UiLayoutCache& cache, std::vector<ComputedNode>& out) {
  const std::size_t n = cache.live.entities.size();
  out.assign(n, ComputedNode{});
  const Storage<ComputedNode>* computed = world.storage<ComputedNode>();
  std::vector<std::pair<std::uint32_t, glm::vec2>> stack;
  // Walks from the roots down so that a parent's window position is known before its children add
  // their relative offsets: a root at 100, child at 20 and grandchild at 5 end up at 100, 120 and
  // 125.
  for (std::uint32_t r : cache.live.tree.roots) stack.push_back({r, glm::vec2(0.0f)});
  while (!stack.empty()) {
    const auto [i, origin] = stack.back();
    stack.pop_back();
    const Style& s = cache.live.tree.nodes[i].style;
    ComputedNode& cn = out[i];
    // Starting from the previous component matters for the comparison in write_computed: fields
    // that neither this function nor paint_pass sets keep their old value.
    if (const ComputedNode* old = component(computed, cache.live.entities[i])) cn = *old;
    cn.position = origin + cache.boxes[i].position;
    cn.size = cache.boxes[i].size;
    cn.px_scale = cache.live.tree.px_scale;
    // Component order is left, right, top, bottom, so x and y are the horizontal pair. paint_pass
    // and content_width depend on this order.
    cn.border = {resolve_px(s.border.left, cn.px_scale), resolve_px(s.border.right, cn.px_scale),
                 resolve_px(s.border.top, cn.px_scale), resolve_px(s.border.bottom, cn.px_scale)};
    cn.padding = {resolve_px(s.padding.left, cn.px_scale), resolve_px(s.padding.right, cn.px_scale),
                  resolve_px(s.padding.top, cn.px_scale),
                  resolve_px(s.padding.bottom, cn.px_scale)};
    for (std::uint32_t c : cache.live.tree.nodes[i].children) stack.push_back({c, cn.position});
  }
}

// Paint order (painter's, local z-index among siblings, ties in spawn
// order), inherited visibility and clip rectangles.
void paint_pass(World& world, const UiLayoutCache& cache, std::vector<ComputedNode>& nodes) {
  const Storage<ZIndex>* z_indices = world.storage<ZIndex>();
  const Storage<Visibility>* visibilities = world.storage<Visibility>();
  const auto z_of = [&](std::uint32_t i) {
    const ZIndex* z = component(z_indices, cache.live.entities[i]);
    return z != nullptr ? z->value : 0;
  };
  // Stability is what keeps equal z-indices in list order; a node without a ZIndex sorts as 0.
  const auto by_z = [&](std::vector<std::uint32_t>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return z_of(a) < z_of(b); });
  };
  struct Visit {
    std::uint32_t node;
    PixelRect clip;
    bool visible;
  };
  // Sorted as a copy, since the live tree's order is what build_tree compares against on the next
  // run.
  std::vector<std::uint32_t> roots = cache.live.tree.roots;
  by_z(roots);
  std::vector<Visit> stack;
  // Pushed in reverse so the lowest z pops first. With A at 1 and B and C at 0, the sorted order
  // is B, C, A, and B's whole subtree is numbered before C is visited.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    stack.push_back({*it, PixelRect::unbounded(), true});
  std::uint32_t order = 0;
  std::vector<std::uint32_t> children;
  while (!stack.empty()) {
    const Visit v = stack.back();
    stack.pop_back();
    ComputedNode& cn = nodes[v.node];
    const Visibility* vis = component(visibilities, cache.live.entities[v.node]);
    // An explicit Visible wins over a hidden ancestor; only Inherited, or no component, takes the
    // parent's state.
    cn.visible =
        vis == nullptr || *vis == Visibility::Inherited ? v.visible : *vis == Visibility::Visible;
    // The node gets its ancestors' clip. Its own overflow setting narrows only what is passed to
    // its children, so its border is not cut by its own padding box.
    cn.clip = v.clip;
    cn.stack_index = order++;
    PixelRect child_clip = v.clip;
    if (cache.live.tree.nodes[v.node].style.overflow == Overflow::Clip) {
      // With position 10, width 100, left border 2 and right border 3, children are clipped to x
      // from 12 to 107.
      const PixelRect padding_box{cn.position + glm::vec2(cn.border.x, cn.border.z),
                                  cn.position + cn.size - glm::vec2(cn.border.y, cn.border.w)};
      child_clip = child_clip.intersect(padding_box);
    }
    children = cache.live.tree.nodes[v.node].children;
    by_z(children);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      stack.push_back({*it, child_clip, cn.visible});
  }
}

// A box 200 wide with padding 10 and border 2 on both sides leaves 176. Insets wider than the box
// give 0 rather than a negative width.
float content_width(const ComputedNode& cn) {
  return std::max(0.0f, cn.size.x - cn.padding.x - cn.padding.y - cn.border.x - cn.border.y);
}

// Glyph quads of every text node whose shape, width or justification moved.
void text_pass(World& world, UiLayoutCache& cache, FontStore* fonts,
               const std::vector<ComputedNode>& nodes) {
  if (fonts == nullptr) return;
  const Storage<TextLayout>* layouts = world.storage<TextLayout>();
  for (std::uint32_t i = 0; i < cache.live.entities.size(); ++i) {
    if (!cache.live.tree.nodes[i].has_measure) continue;
    const Entity e = cache.live.entities[i];
    ShapedTextEntry& entry = cache.shaped[e];
    const TextLayout* tl = component(layouts, e);
    const Justify justify = tl != nullptr ? tl->justify : Justify::Left;
    const float box = content_width(nodes[i]);
    const std::optional<TextFit>& fit = cache.live.fits[i];
    // A reshape clears has_glyphs, so changed text never passes this test. The last condition lays
    // the glyphs out again if TextLayoutInfo is no longer on the entity.
    if (entry.has_glyphs && entry.glyph_box_width == box && entry.glyph_justify == justify &&
        entry.glyph_fit == fit && world.has<TextLayoutInfo>(e)) {
      continue;
    }
    // Uses the final content width, which may differ from the limits the solver asked about, so
    // the fit may be recomputed here.
    const ShapedText& shown = shown_shape(entry, fonts, fit, cache.live.tree.px_scale, box);
    // The slack stops text whose box was sized to its own measured width from wrapping through
    // rounding. A fitted form already has its line breaks and gets no limit; justification still
    // uses the real box.
    const float limit = &shown == &entry.shaped ? box + TEXT_SLACK : INFINITY;
    TextBlock block = layout_shaped(*fonts, shown, limit, box, justify);
    entry.has_glyphs = true;
    entry.glyph_box_width = box;
    entry.glyph_justify = justify;
    entry.glyph_fit = fit;
    TextLayoutInfo info{std::move(block.glyphs), block.size, fonts->generation()};
    if (TextLayoutInfo* old = world.get_mut<TextLayoutInfo>(e)) {
      *old = std::move(info);
    } else {
      world.insert(e, std::move(info));
    }
  }
}

}  // namespace

// Control narrows in stages: no usable surface or no touched input returns early, touched inputs
// rebuild the tree, and only a tree that differs by value is solved. Geometry, paint order and
// ComputedNode are then refreshed in every remaining case, from the last solved boxes if nothing
// was solved.
void update_ui_layout(World& world) {
  UiLayoutCache& cache = world.init_resource<UiLayoutCache>();
  const UiSurface surface =
      world.resource<UiSurface>() != nullptr ? *world.resource<UiSurface>() : UiSurface{};
  const float ui_scale =
      world.resource<UiScale>() != nullptr ? world.resource<UiScale>()->value : 1.0f;
  // Physical pixels per logical pixel: a surface factor of 2 with a UI scale of 1.25 gives 2.5.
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
  const std::size_t node_count =
      world.storage<Style>() != nullptr ? world.storage<Style>()->size() : 0;
  // Cheap comparisons come first so the storage scans run only when those all match. The node
  // count catches a removed Style, which leaves no slot for any_changed to find.
  const bool inputs_touched =
      !cache.has_run || px_scale != cache.live.tree.px_scale ||
      surface.physical_size != cache.live.tree.viewport || node_count != cache.node_count ||
      font_generation != cache.live.font_generation || any_changed<Style>(world, last) ||
      any_changed<Text>(world, last) || any_changed<TextFont>(world, last) ||
      any_changed<TextFit>(world, last) || any_changed<Children>(world, last) ||
      any_changed<Parent>(world, last);
  const bool paint_touched = inputs_touched || any_changed<ZIndex>(world, last) ||
                             any_changed<Visibility>(world, last) ||
                             any_changed<TextLayout>(world, last);
  if (!paint_touched) return;

  bool solved = false;
  if (inputs_touched) {
    UiLayoutInputs& next = cache.spare;
    next.tree.viewport = surface.physical_size;
    next.tree.px_scale = px_scale;
    next.font_generation = font_generation;
    // index_of is updated in place even when this returns false. That is harmless to cache.live,
    // because a false result means both entity lists are equal.
    const bool changed = build_tree(world, next, cache.index_of, cache.live, cache.has_run);
    cache.node_count = node_count;
    cache.has_run = true;
    if (changed) {
      // Must precede shape_texts, which reads cache.live. The former inputs become the spare,
      // whose buffers the next build reuses.
      std::swap(cache.live, cache.spare);
      TextMeasure measure(shape_texts(cache, fonts), fonts, cache.live.fits,
                          cache.live.tree.px_scale);
      cache.boxes = solve_layout(cache.live.tree, &measure);
      ++cache.solves;
      solved = true;
    }
  }
  std::vector<ComputedNode> nodes;
  // Order matters: paint_pass derives clips from the positions, sizes and borders set here, and
  // write_computed must see both results to compare whole values.
  write_geometry(world, cache, nodes);
  paint_pass(world, cache, nodes);
  ++cache.paint_passes;
  write_computed(world, cache.live.entities, nodes);
  // A change of z-index or visibility alone leaves content widths as they were, so glyphs are
  // revisited only after a solve or a TextLayout change.
  if (solved || any_changed<TextLayout>(world, last)) text_pass(world, cache, fonts, nodes);
}

}  // namespace eng
