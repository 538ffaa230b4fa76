// Flexbox subset after the CSS algorithm: base sizes, greedy line breaking,
// grow/shrink with freezing, stretch, justify and align, then absolute boxes
// against the padding box. Intrinsic sizes are memoised per node, so nested
// automatic sizes stay close to linear.
#include "eng/ui/layout.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace eng {
namespace {

// Sizes and positions a tree of boxes. Solver::compute finds the border-box size of one node and
// Solver::flex arranges that node's children, and the two call each other down the tree. A
// measuring pass returns sizes and caches them; a placing pass, run once a node's size is settled,
// writes the boxes of its children. NaN stands for a size that is not known, and it carries
// through sums, so an unknown size less its padding is still unknown. Nested passes share the
// items_ and lines_ stacks.
constexpr float NONE = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

bool known(float v) { return !std::isnan(v); }
// NaN is unequal to itself, so two unknown values need their own test. Without it a query with a
// free field would never match its cache entry.
bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
float or_zero(float v) { return known(v) ? v : 0.0f; }

// What a parent asks of a child: forced border-box sizes (NaN = free), the
// containing block for percentages (NaN = indefinite) and the width a
// fit-content box may take (NaN = unbounded).
struct Query {
  float w = NONE;
  float h = NONE;
  float cb_w = NONE;
  float cb_h = NONE;
  float avail_w = NONE;

  bool same_as(const Query& o) const {
    return same(w, o.w) && same(h, o.h) && same(cb_w, o.cb_w) && same(cb_h, o.cb_h) &&
           same(avail_w, o.avail_w);
  }
};

struct Edges {
  float l = 0.0f, r = 0.0f, t = 0.0f, b = 0.0f;
  float x() const { return l + r; }
  float y() const { return t + b; }
};

Edges operator+(Edges a, Edges b) { return Edges{a.l + b.l, a.r + b.r, a.t + b.t, a.b + b.b}; }

struct CacheEntry {
  Query query;
  glm::vec2 size{0.0f};
  bool valid = false;
};
// One layout asks a node for several sizes, such as its base, minimum and cross size. Each node
// keeps its last four results and overwrites the oldest.
constexpr std::size_t CACHE_WAYS = 4;
using NodeCache = std::array<CacheEntry, CACHE_WAYS>;

// An in-flow child during one flex pass. Main is x in a row and y in a column, and sizes are
// border-box. base is the size before flexing, hypo is base within its limits, and main and cross
// are the results.
struct Item {
  std::uint32_t node = 0;
  float ms = 0.0f, me = 0.0f, cs = 0.0f, ce = 0.0f;  // margins: main/cross start/end
  float spec_main = NONE, spec_cross = NONE;
  float min_main = 0.0f, max_main = INF, min_cross = 0.0f, max_cross = INF;
  float measure_w = NONE;  // column items: the width their base height was taken at
  float base = 0.0f, hypo = 0.0f, main = 0.0f, cross = 0.0f;
  float pos_main = 0.0f, pos_cross = 0.0f;
  bool frozen = false;
  bool stretch = false;
  float outer_main() const { return main + ms + me; }
  float outer_cross() const { return cross + cs + ce; }
};

// A half-open range of indices into items_. Lines are never empty, so the gap count of end - begin
// - 1 cannot wrap around.
struct Line {
  std::size_t begin = 0, end = 0;
  float cross = 0.0f;
};

class Solver {
 public:
  Solver(const LayoutTree& tree, LayoutMeasure* measure)
      : tree_(tree),
        measure_(measure),
        out_(tree.nodes.size()),
        cache_(tree.nodes.size()),
        next_way_(tree.nodes.size(), 0),
        uses_percent_(tree.nodes.size(), false),
        fixed_(tree.nodes.size()) {
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
      const Style& s = tree.nodes[i].style;
      uses_percent_[i] = has_percent(s);
      if (uses_percent_[i]) continue;
      // Without percentages every length is fixed: resolve it once.
      fixed_[i] = Lengths{edges(s.margin, NONE),
                          edges(s.border, NONE),
                          edges(s.padding, NONE) + edges(s.border, NONE),
                          resolve(s.width, NONE),
                          resolve(s.height, NONE),
                          resolve(s.min_height, NONE),
                          resolve(s.max_width, NONE)};
    }
  }

  std::vector<LayoutBox> run() {
    for (std::uint32_t root : tree_.roots) {
      if (tree_.nodes[root].style.position_type == PositionType::Absolute) {
        place_absolute(root, glm::vec2(0.0f), tree_.viewport);
      } else {
        place_root(root);
      }
    }
    // The result is moved out, so a Solver can run only once.
    return std::move(out_);
  }

 private:
  float resolve(Val v, float basis) const {
    switch (v.kind) {
      case ValKind::Px:
        return v.value * tree_.px_scale;
      case ValKind::Percent:
        // The basis is already in physical pixels, so px_scale is not applied: 25 percent of 400
        // is 100. With an unknown basis the percentage behaves like Auto.
        return known(basis) ? basis * v.value / 100.0f : NONE;
      case ValKind::Auto:
        break;
    }
    return NONE;
  }
  Edges edges(const UiRect& r, float cb_w) const {
    // As in CSS, percentages on top and bottom also refer to the width of the containing block.
    // Auto counts as zero.
    return Edges{or_zero(resolve(r.left, cb_w)), or_zero(resolve(r.right, cb_w)),
                 or_zero(resolve(r.top, cb_w)), or_zero(resolve(r.bottom, cb_w))};
  }
  const Style& style(std::uint32_t i) const { return tree_.nodes[i].style; }

  // A node's lengths in physical pixels against a containing block.
  struct Lengths {
    Edges margin, border, padding_border;
    float width = NONE, height = NONE, min_height = NONE, max_width = NONE;
  };
  Lengths lengths(std::uint32_t i, float cb_w, float cb_h) const {
    if (!uses_percent_[i]) return fixed_[i];
    const Style& s = style(i);
    const Edges border = edges(s.border, cb_w);
    return Lengths{edges(s.margin, cb_w),           border,
                   edges(s.padding, cb_w) + border, resolve(s.width, cb_w),
                   resolve(s.height, cb_h),         resolve(s.min_height, cb_h),
                   resolve(s.max_width, cb_w)};
  }

  // A node's percentages are its only link to its containing block, so
  // without them the block is left out of the cache key.
  static bool has_percent(const Style& s) {
    const auto pc = [](Val v) { return v.kind == ValKind::Percent; };
    const auto rect = [&](const UiRect& r) {
      return pc(r.left) || pc(r.right) || pc(r.top) || pc(r.bottom);
    };
    // left, right, top and bottom are not tested, because the code that positions the node
    // resolves them, not its own sizing.
    return pc(s.width) || pc(s.height) || pc(s.min_height) || pc(s.max_width) || pc(s.column_gap) ||
           pc(s.row_gap) || rect(s.margin) || rect(s.padding) || rect(s.border);
  }
  Query cache_key(std::uint32_t i, Query q) const {
    if (!uses_percent_[i]) q.cb_w = q.cb_h = NONE;
    return q;
  }
  const CacheEntry* cached(std::uint32_t i, const Query& q) const {
    const Query key = cache_key(i, q);
    for (const CacheEntry& e : cache_[i]) {
      if (e.valid && e.query.same_as(key)) return &e;
    }
    return nullptr;
  }
  void remember(std::uint32_t i, const Query& q, glm::vec2 size) {
    cache_[i][next_way_[i]] = CacheEntry{cache_key(i, q), size, true};
    next_way_[i] = static_cast<std::uint8_t>((next_way_[i] + 1) % CACHE_WAYS);
  }

  glm::vec2 compute(std::uint32_t i, const Query& q, bool place);
  glm::vec2 measure_leaf(float w, float h, const Query& q, std::uint32_t i, const Lengths& len);
  glm::vec2 flex(std::uint32_t i, glm::vec2 inner, glm::vec2 child_cb, float avail_inner_w,
                 glm::vec2 origin, bool place);
  void add_item(std::uint32_t c, bool row, float main_size, float cross_size, glm::vec2 child_cb,
                float avail_inner_w, AlignItems align);
  void resolve_flexible(const Line& line, float main_size, float gap, bool row, glm::vec2 child_cb);
  // Pushes the lines of items_[base, base + n) onto lines_; wrapping only in a definite main size.
  void break_lines(std::size_t base, std::size_t n, bool wrap, float main_size, float gap_main);
  // Sets each line's cross size from its items and returns the lines' extent as (main, cross).
  glm::vec2 measure_lines(std::size_t line_base, std::size_t line_count, float gap_main,
                          float gap_cross);
  // Gives a definite cross size to the lines, then stretches the items that stretch.
  void fit_lines_cross(std::size_t line_base, std::size_t line_count, bool single_line,
                       float cross_size, float cross_extent);
  // By value: measuring the content lays out the subtree, which grows items_ and may move it.
  float min_auto(Item item, bool row, glm::vec2 child_cb);
  void size_cross(std::size_t base, std::size_t n, bool row, float cross_size, glm::vec2 child_cb,
                  float avail_inner_w);
  void place_items(std::uint32_t i, const Line& line, float main_size, float gap_main,
                   float cross_pos, bool row, glm::vec2 child_cb, glm::vec2 origin);
  void place_absolute(std::uint32_t c, glm::vec2 origin, glm::vec2 cb);
  void place_root(std::uint32_t r);
  glm::vec2 relative_offset(std::uint32_t c, glm::vec2 cb) const;

  const LayoutTree& tree_;
  LayoutMeasure* measure_;
  std::vector<LayoutBox> out_;
  std::vector<NodeCache> cache_;
  std::vector<std::uint8_t> next_way_;
  std::vector<bool> uses_percent_;
  std::vector<Lengths> fixed_;
  // Stacks shared by nested flex passes; indices, never references, are kept
  // across recursive calls because the vectors may grow.
  std::vector<Item> items_;
  std::vector<Line> lines_;
};

// Returns the border-box size of node i under q. Sizes forced by q win over the node's style, but
// both go through the limits. A placing call skips the cache, because a remembered size would
// leave the boxes of the descendants unwritten.
glm::vec2 Solver::compute(std::uint32_t i, const Query& q, bool place) {
  if (!place) {
    if (const CacheEntry* hit = cached(i, q)) return hit->size;
  }
  const Lengths len = lengths(i, q.cb_w, q.cb_h);
  const Edges border = len.border;
  const Edges pb = len.padding_border;
  const float max_w = len.max_width;
  const float min_h = len.min_height;
  const auto clamp_w = [&](float w) {
    // Padding and border are the final floor: a width of 50 with a maximum of 30 and 40 of padding
    // ends up as 40.
    return std::max(known(max_w) ? std::min(w, max_w) : w, pb.x());
  };
  const auto clamp_h = [&](float h) {
    return std::max(known(min_h) ? std::max(h, min_h) : h, pb.y());
  };

  float w = known(q.w) ? q.w : len.width;
  float h = known(q.h) ? q.h : len.height;
  const bool h_definite = known(h);
  if (known(w)) w = clamp_w(w);
  if (known(h)) h = clamp_h(h);
  if (!place && known(w) && known(h)) return {w, h};

  if (tree_.nodes[i].has_measure) {
    const glm::vec2 size = measure_leaf(w, h, q, i, len);
    if (!place) remember(i, q, size);
    return size;
  }

  if (!known(w)) {
    const float inner_h = known(h) ? h - pb.y() : NONE;
    // The width is still being derived from the content, so children see no width basis and their
    // percentage widths act as Auto.
    const glm::vec2 cb{NONE, h_definite ? inner_h : NONE};
    const float max_content = flex(i, {NONE, inner_h}, cb, NONE, {}, false).x + pb.x();
    if (known(q.avail_w) && max_content > q.avail_w) {
      // An available width of 0 makes the content as narrow as it can get. With a max-content of
      // 300 and 200 available, a min-content of 120 gives 200, while one of 250 gives 250 and
      // overflows.
      const float min_content = flex(i, {NONE, inner_h}, cb, 0.0f, {}, false).x + pb.x();
      w = std::max(q.avail_w, min_content);
    } else {
      w = max_content;
    }
    w = clamp_w(w);
  }
  const float inner_w = w - pb.x();
  if (!known(h)) {
    // The width has to be settled first, since it decides how text wraps and so how tall the
    // content is. Percentage heights of children have no basis here and act as Auto.
    h = clamp_h(flex(i, {inner_w, NONE}, {inner_w, NONE}, inner_w, {}, false).y + pb.y());
  }
  if (place) {
    const float inner_h = h - pb.y();
    flex(i, {inner_w, inner_h}, {inner_w, h_definite ? inner_h : NONE}, inner_w, {pb.l, pb.t},
         true);
    // Absolute children are placed against the border box less its borders, so padding does not
    // move them. They take no part in flex and cannot affect the size found above.
    const glm::vec2 padding_box{w - border.x(), h - border.y()};
    for (std::uint32_t c : tree_.nodes[i].children) {
      if (style(c).position_type == PositionType::Absolute) {
        place_absolute(c, {border.l, border.t}, padding_box);
      }
    }
  } else {
    remember(i, q, {w, h});
  }
  return {w, h};
}

glm::vec2 Solver::measure_leaf(float w, float h, const Query& q, std::uint32_t i,
                               const Lengths& len) {
  const Edges pb = len.padding_border;
  const float max_w = len.max_width;
  const float min_h = len.min_height;
  glm::vec2 content{0.0f};
  float content_w = NONE;
  if (!known(w) && measure_ != nullptr) {
    // Fit-content: max-content when it fits, else the available width (or the
    // wrapped width when one word is wider still).
    const float limit = known(q.avail_w) ? std::max(0.0f, q.avail_w - pb.x()) : INF;
    content = measure_->measure(i, INF);
    if (content.x > limit) {
      // Text 300 wide with a limit of 200 is measured again at 200. If its longest wrapped line is
      // 180 the box still takes 200; if a single word needs 240 it takes 240.
      content = measure_->measure(i, limit);
      content.x = std::max(content.x, limit);
    }
    content_w = content.x;
    w = content.x + pb.x();
    if (known(max_w)) w = std::min(w, max_w);
    w = std::max(w, pb.x());
  } else if (!known(w)) {
    w = pb.x();
  }
  if (!known(h)) {
    const float inner_w = w - pb.x();
    // The first measurement is reused only if the final width equals the content width it gave.
    // When the width was given from the start, content_w is NaN, which differs from every number,
    // so the content is measured here.
    if (content_w != inner_w && measure_ != nullptr) content = measure_->measure(i, inner_w);
    h = content.y + pb.y();
    if (known(min_h)) h = std::max(h, min_h);
    h = std::max(h, pb.y());
  }
  return {w, h};
}

// Builds the item for child c and finds its base size. compute may push onto items_ and pop again
// while it measures, so the item is built as a local and appended last.
void Solver::add_item(std::uint32_t c, bool row, float main_size, float cross_size,
                      glm::vec2 child_cb, float avail_inner_w, AlignItems align) {
  const Lengths len = lengths(c, child_cb.x, child_cb.y);
  const Edges m = len.margin;
  const Edges cpb = len.padding_border;
  const float w_spec = len.width;
  const float h_spec = len.height;
  const float max_w = len.max_width;
  const float min_h = len.min_height;
  Item it;
  it.node = c;
  if (row) {
    it.ms = m.l, it.me = m.r, it.cs = m.t, it.ce = m.b;
    it.spec_main = w_spec, it.spec_cross = h_spec;
    // The style's maximum limits only the width and its minimum only the height, so which axis
    // each one guards depends on the direction.
    it.min_main = cpb.x(), it.max_main = known(max_w) ? max_w : INF;
    it.min_cross = std::max(cpb.y(), or_zero(min_h)), it.max_cross = INF;
  } else {
    it.ms = m.t, it.me = m.b, it.cs = m.l, it.ce = m.r;
    it.spec_main = h_spec, it.spec_cross = w_spec;
    it.min_main = std::max(cpb.y(), or_zero(min_h)), it.max_main = INF;
    it.min_cross = cpb.x(), it.max_cross = known(max_w) ? max_w : INF;
  }
  // A child with its own cross size keeps it, even under Stretch.
  it.stretch = align == AlignItems::Stretch && !known(it.spec_cross);
  if (known(it.spec_main)) {
    it.base = it.spec_main;
  } else if (row) {
    // With a known main size the base is the max-content width, and fitting is left to the shrink
    // step. Otherwise nothing shrinks later, so the child has to fit the available width now.
    const float avail = known(main_size) || !known(avail_inner_w) ? NONE : avail_inner_w - m.x();
    it.base = compute(c, Query{NONE, h_spec, child_cb.x, child_cb.y, avail}, false).x;
  } else {
    float cw = w_spec;
    // A stretched column item will end up as wide as the container, so its height is measured at
    // that width: 300 across with margins of 10 on both sides gives 280.
    if (!known(cw) && it.stretch && known(cross_size)) cw = cross_size - m.x();
    const float room = known(cross_size) ? cross_size : avail_inner_w;
    const float avail = known(room) ? room - m.x() : NONE;
    it.measure_w = cw;
    it.base = compute(c, Query{cw, NONE, child_cb.x, child_cb.y, avail}, false).y;
  }
  // std::clamp needs its upper bound to be no less than the lower, so the maximum is raised to the
  // minimum. With a minimum of 40 and a maximum of 30 the result is 40.
  it.hypo = std::clamp(it.base, it.min_main, std::max(it.min_main, it.max_main));
  it.main = it.hypo;
  items_.push_back(it);
}

// The automatic minimum size of a flex item (min-content, or zero for clipping
// nodes), used only when a line must shrink.
float Solver::min_auto(Item item, bool row, glm::vec2 child_cb) {
  if (style(item.node).overflow == Overflow::Clip) return item.min_main;
  float content;
  if (row) {
    content =
        compute(item.node, Query{NONE, item.spec_cross, child_cb.x, child_cb.y, 0.0f}, false).x;
  } else {
    content =
        compute(item.node, Query{item.measure_w, NONE, child_cb.x, child_cb.y, NONE}, false).y;
  }
  // A specified size caps the minimum: content of 120 in an item specified as 80 gives 80.
  if (known(item.spec_main)) content = std::min(content, item.spec_main);
  return std::clamp(content, item.min_main, std::max(item.min_main, item.max_main));
}

void Solver::resolve_flexible(const Line& line, float main_size, float gap, bool row,
                              glm::vec2 child_cb) {
  const std::size_t count = line.end - line.begin;
  // count is at least 1, since flex returns early without items and no line is empty; otherwise
  // count - 1 would wrap around.
  float used = gap * static_cast<float>(count - 1);
  for (std::size_t k = line.begin; k < line.end; ++k)
    used += items_[k].hypo + items_[k].ms + items_[k].me;
  // The sign of the free space at the limited sizes decides once for the whole line whether it
  // grows or shrinks.
  const float initial_free = main_size - used;
  if (initial_free == 0.0f) return;
  const bool grow = initial_free > 0.0f;
  std::vector<float> mins(grow ? 0 : count, 0.0f);
  for (std::size_t k = line.begin; k < line.end; ++k) {
    Item& it = items_[k];
    const Style& cs = style(it.node);
    const float factor = grow ? cs.flex_grow : cs.flex_shrink;
    it.main = it.hypo;
    // An item that cannot move in this direction starts frozen. With a base of 200 cut to 120 by
    // its maximum, growing has nothing to give it.
    it.frozen = factor <= 0.0f || (grow ? it.base > it.hypo : it.base < it.hypo);
  }
  if (!grow) {
    for (std::size_t k = line.begin; k < line.end; ++k) {
      // min_auto may lay out a subtree and move items_, so these minimums are collected before the
      // rounds below, which hold references to items.
      if (!items_[k].frozen) mins[k - line.begin] = min_auto(items_[k], row, child_cb);
    }
  }
  // Each round shares out the space and freezes at least one item, so count + 1 rounds are enough.
  // Take 300 px and bases of 100 and 50, both with a grow factor of 1. The first round aims at 175
  // and 125. If the first item's maximum is 120 it is frozen there, and the next round gives the
  // other 50 + 130 = 180.
  for (std::size_t round = 0; round <= count; ++round) {
    float remaining = main_size - gap * static_cast<float>(count - 1);
    float factors = 0.0f;
    for (std::size_t k = line.begin; k < line.end; ++k) {
      const Item& it = items_[k];
      const Style& cs = style(it.node);
      remaining -= it.ms + it.me + (it.frozen ? it.main : it.base);
      if (!it.frozen) factors += grow ? cs.flex_grow : cs.flex_shrink * it.base;
    }
    if (factors <= 0.0f) break;
    float violation = 0.0f;
    for (std::size_t k = line.begin; k < line.end; ++k) {
      Item& it = items_[k];
      if (it.frozen) continue;
      const Style& cs = style(it.node);
      // Shrinking is weighted by base size. Items of 300 and 100 with equal factors in 300 px have
      // 100 to lose; they give up 75 and 25 and end at 225 and 75.
      const float share = grow ? cs.flex_grow : cs.flex_shrink * it.base;
      const float target = it.base + remaining * share / factors;
      const float lo = grow ? it.min_main : mins[k - line.begin];
      const float clamped = std::clamp(target, lo, std::max(lo, it.max_main));
      violation += clamped - target;
      it.main = clamped;
      it.pos_main = clamped - target;  // scratch: this item's violation
    }
    bool any_unfrozen = false;
    for (std::size_t k = line.begin; k < line.end; ++k) {
      Item& it = items_[k];
      if (it.frozen) continue;
      // The sign of the total tells which limits matter more. If it is positive, the items held up
      // by their minimum are frozen; if negative, those cut by their maximum. If it is zero, the
      // targets fit and all are frozen.
      if (violation == 0.0f || (violation > 0.0f && it.pos_main > 0.0f) ||
          (violation < 0.0f && it.pos_main < 0.0f)) {
        it.frozen = true;
      } else {
        any_unfrozen = true;
      }
      it.pos_main = 0.0f;
    }
    if (!any_unfrozen) break;
  }
}

void Solver::size_cross(std::size_t base, std::size_t n, bool row, float cross_size,
                        glm::vec2 child_cb, float avail_inner_w) {
  for (std::size_t k = base; k < base + n; ++k) {
    // A copy, because compute below may grow items_ and leave a reference dangling.
    const Item it = items_[k];
    float cross;
    if (known(it.spec_cross)) {
      cross = it.spec_cross;
    } else if (row) {
      // The height is measured at the flexed width, so size_cross has to run after
      // resolve_flexible.
      cross = compute(it.node, Query{it.main, NONE, child_cb.x, child_cb.y, NONE}, false).y;
    } else {
      const float room = known(cross_size) ? cross_size : avail_inner_w;
      const float avail = known(room) ? room - it.cs - it.ce : NONE;
      cross = compute(it.node, Query{NONE, it.main, child_cb.x, child_cb.y, avail}, false).x;
    }
    items_[k].cross = std::clamp(cross, it.min_cross, std::max(it.min_cross, it.max_cross));
  }
}

glm::vec2 Solver::relative_offset(std::uint32_t c, glm::vec2 cb) const {
  const Style& cs = style(c);
  glm::vec2 offset{0.0f};
  if (const float l = resolve(cs.left, cb.x); known(l)) {
    // left wins over right and top over bottom. right moves the box the other way, so a right of
    // 10 gives -10. Siblings do not move, because their positions never include this offset.
    offset.x = l;
  } else if (const float r = resolve(cs.right, cb.x); known(r)) {
    offset.x = -r;
  }
  if (const float t = resolve(cs.top, cb.y); known(t)) {
    offset.y = t;
  } else if (const float b = resolve(cs.bottom, cb.y); known(b)) {
    offset.y = -b;
  }
  return offset;
}

void Solver::place_items(std::uint32_t i, const Line& line, float main_size, float gap_main,
                         float cross_pos, bool row, glm::vec2 child_cb, glm::vec2 origin) {
  const Style& s = style(i);
  const std::size_t count = line.end - line.begin;
  float line_main = gap_main * static_cast<float>(count - 1);
  for (std::size_t k = line.begin; k < line.end; ++k) line_main += items_[k].outer_main();
  // This is negative when the items overflow. Center then lets them spill out on both sides, -40
  // giving an offset of -20, while SpaceBetween packs them from the start.
  const float free = (known(main_size) ? main_size : line_main) - line_main;
  float offset = 0.0f;
  float between = 0.0f;
  switch (s.justify_content) {
    case JustifyContent::FlexStart:
      break;
    case JustifyContent::FlexEnd:
      offset = free;
      break;
    case JustifyContent::Center:
      offset = free / 2.0f;
      break;
    case JustifyContent::SpaceBetween:
      // 60 px left over among three items adds 30 to each of the two gaps.
      if (free > 0.0f && count > 1) between = free / static_cast<float>(count - 1);
      break;
  }
  float pos = offset;
  for (std::size_t k = line.begin; k < line.end; ++k) {
    Item& it = items_[k];
    it.pos_main = pos + it.ms;
    pos += it.outer_main() + gap_main + between;
    float align_offset = it.cs;
    if (s.align_items == AlignItems::Center) {
      align_offset += (line.cross - it.outer_cross()) / 2.0f;
    } else if (s.align_items == AlignItems::FlexEnd) {
      align_offset += line.cross - it.outer_cross();
    }
    it.pos_cross = cross_pos + align_offset;
  }
  // All positions are stored before this loop, which recurses and may move items_, hence the copy
  // of each item.
  for (std::size_t k = line.begin; k < line.end; ++k) {
    const Item it = items_[k];
    const glm::vec2 local =
        row ? glm::vec2(it.pos_main, it.pos_cross) : glm::vec2(it.pos_cross, it.pos_main);
    const glm::vec2 size = row ? glm::vec2(it.main, it.cross) : glm::vec2(it.cross, it.main);
    out_[it.node].position = origin + local + relative_offset(it.node, child_cb);
    // Both sizes are forced, so the child keeps what the line decided and only its descendants are
    // laid out. Its height counts as known there, so percentage heights inside it have a basis.
    out_[it.node].size =
        compute(it.node, Query{size.x, size.y, child_cb.x, child_cb.y, size.x}, true);
  }
}

// Lays out the in-flow children of node i in the content box inner and returns the size they need,
// without padding or border. Positions start at origin, which is measured from the node's own
// border box. Boxes are written only when place is true.
glm::vec2 Solver::flex(std::uint32_t i, glm::vec2 inner, glm::vec2 child_cb, float avail_inner_w,
                       glm::vec2 origin, bool place) {
  const Style& s = style(i);
  const bool row = s.flex_direction == FlexDirection::Row;
  const float main_size = row ? inner.x : inner.y;
  const float cross_size = row ? inner.y : inner.x;
  const float gap_main = or_zero(resolve(row ? s.column_gap : s.row_gap, row ? inner.x : inner.y));
  const float gap_cross = or_zero(resolve(row ? s.row_gap : s.column_gap, row ? inner.y : inner.x));

  // Items below this index belong to outer passes that are still running. The pass works above it
  // and cuts both stacks back before it returns.
  const std::size_t base = items_.size();
  for (std::uint32_t c : tree_.nodes[i].children) {
    if (style(c).position_type == PositionType::Absolute) continue;
    add_item(c, row, main_size, cross_size, child_cb, avail_inner_w, s.align_items);
  }
  const std::size_t n = items_.size() - base;
  if (n == 0) return {0.0f, 0.0f};

  const std::size_t line_base = lines_.size();
  break_lines(base, n, s.flex_wrap == FlexWrap::Wrap, main_size, gap_main);
  const std::size_t line_count = lines_.size() - line_base;

  // Without a known main size there is no free space to share, so items keep their hypothetical
  // sizes.
  if (known(main_size)) {
    for (std::size_t l = line_base; l < line_base + line_count; ++l) {
      const Line line = lines_[l];
      resolve_flexible(line, main_size, gap_main, row, child_cb);
    }
  }
  size_cross(base, n, row, cross_size, child_cb, avail_inner_w);

  // The extent is taken before lines are fitted to the container, so the returned size is what the
  // content needs, not what it was given.
  const glm::vec2 extent = measure_lines(line_base, line_count, gap_main, gap_cross);
  fit_lines_cross(line_base, line_count, s.flex_wrap == FlexWrap::NoWrap, cross_size, extent.y);

  if (place) {
    float cross_pos = 0.0f;
    for (std::size_t l = line_base; l < line_base + line_count; ++l) {
      const Line line = lines_[l];
      place_items(i, line, main_size, gap_main, cross_pos, row, child_cb, origin);
      cross_pos += line.cross + gap_cross;
    }
  }
  items_.resize(base);
  lines_.resize(line_base);
  return row ? extent : glm::vec2(extent.y, extent.x);
}

void Solver::break_lines(std::size_t base, std::size_t n, bool wrap, float main_size,
                         float gap_main) {
  if (!wrap || !known(main_size)) {
    lines_.push_back(Line{base, base + n, 0.0f});
    return;
  }
  Line line{base, base, 0.0f};
  float used = 0.0f;
  for (std::size_t k = base; k < base + n; ++k) {
    const float outer = items_[k].hypo + items_[k].ms + items_[k].me;
    const float next = line.end == line.begin ? outer : used + gap_main + outer;
    // A line's first item is accepted however wide it is. In 100 px with a gap of 10, items of 40,
    // 40 and 30 reach 40, 90 and 130, so the third starts a new line. The small tolerance keeps
    // rounding errors from wrapping a line that fits exactly.
    if (line.end != line.begin && next > main_size + 1e-3f) {
      lines_.push_back(line);
      line = Line{k, k, 0.0f};
      used = outer;
    } else {
      used = next;
    }
    line.end = k + 1;
  }
  lines_.push_back(line);
}

glm::vec2 Solver::measure_lines(std::size_t line_base, std::size_t line_count, float gap_main,
                                float gap_cross) {
  float main_extent = 0.0f;
  float cross_extent = gap_cross * static_cast<float>(line_count - 1);
  for (std::size_t l = line_base; l < line_base + line_count; ++l) {
    Line& line = lines_[l];
    float line_main = gap_main * static_cast<float>(line.end - line.begin - 1);
    for (std::size_t k = line.begin; k < line.end; ++k) {
      line.cross = std::max(line.cross, items_[k].outer_cross());
      line_main += items_[k].outer_main();
    }
    main_extent = std::max(main_extent, line_main);
    cross_extent += line.cross;
  }
  return {main_extent, cross_extent};
}

void Solver::fit_lines_cross(std::size_t line_base, std::size_t line_count, bool single_line,
                             float cross_size, float cross_extent) {
  if (known(cross_size)) {
    if (single_line) {
      // A single line takes the container's cross size even when its items are larger; they then
      // overflow.
      lines_[line_base].cross = cross_size;
    } else if (const float extra = cross_size - cross_extent; extra > 0.0f) {
      for (std::size_t l = line_base; l < line_base + line_count; ++l) {
        // Two lines needing 140 in a cross size of 200 get 30 more each.
        lines_[l].cross += extra / static_cast<float>(line_count);
      }
    }
  }
  for (std::size_t l = line_base; l < line_base + line_count; ++l) {
    for (std::size_t k = lines_[l].begin; k < lines_[l].end; ++k) {
      Item& it = items_[k];
      if (!it.stretch) continue;
      // With an unknown cross size, the line is as large as its largest item, so stretched items
      // grow to match that one.
      it.cross = std::clamp(lines_[l].cross - it.cs - it.ce, it.min_cross,
                            std::max(it.min_cross, it.max_cross));
    }
  }
}

void Solver::place_absolute(std::uint32_t c, glm::vec2 origin, glm::vec2 cb) {
  const Style& cs = style(c);
  const Edges m = edges(cs.margin, cb.x);
  const float l = resolve(cs.left, cb.x);
  const float r = resolve(cs.right, cb.x);
  const float t = resolve(cs.top, cb.y);
  const float b = resolve(cs.bottom, cb.y);
  float w = resolve(cs.width, cb.x);
  float h = resolve(cs.height, cb.y);
  // Two opposite insets fix an automatic width: a block of 400 with left 20, right 30 and margins
  // of 5 each gives 340.
  if (!known(w) && known(l) && known(r)) w = cb.x - l - r - m.x();
  if (!known(h) && known(t) && known(b)) h = cb.y - t - b - m.y();
  const float avail = cb.x - or_zero(l) - or_zero(r) - m.x();
  // Measured before it is placed, since a box held by right or bottom needs its size to find its
  // position.
  const glm::vec2 size = compute(c, Query{w, h, cb.x, cb.y, avail}, false);
  // left wins over right. With only right set to 30, a right margin of 5 and a width of 100 in a
  // block of 400, x is 265. With neither, the box sits at the start of the block, after its
  // margin.
  const float x = known(l) ? l + m.l : known(r) ? cb.x - r - m.r - size.x : m.l;
  const float y = known(t) ? t + m.t : known(b) ? cb.y - b - m.b - size.y : m.t;
  out_[c].position = origin + glm::vec2(x, y);
  out_[c].size = compute(c, Query{size.x, size.y, cb.x, cb.y, size.x}, true);
}

// A relative root behaves like a block in the viewport: full width unless
// sized, content height.
void Solver::place_root(std::uint32_t r) {
  const Style& rs = style(r);
  const glm::vec2 vp = tree_.viewport;
  const Edges m = edges(rs.margin, vp.x);
  float w = resolve(rs.width, vp.x);
  if (!known(w)) w = vp.x - m.x();
  // The height is left free, so it comes from the style or else the content; the placing pass
  // below then forces both sizes.
  const glm::vec2 size = compute(r, Query{w, NONE, vp.x, vp.y, vp.x - m.x()}, false);
  out_[r].position = glm::vec2(m.l, m.t) + relative_offset(r, vp);
  out_[r].size = compute(r, Query{size.x, size.y, vp.x, vp.y, size.x}, true);
}

}  // namespace

// Returns one box per node, in the order of tree.nodes. A child's position is relative to its
// parent's border box and a root's to the viewport. measure may be null; nodes with measured
// content then take only padding and border, unless sized otherwise.
std::vector<LayoutBox> solve_layout(const LayoutTree& tree, LayoutMeasure* measure) {
  return Solver(tree, measure).run();
}

}  // namespace eng
