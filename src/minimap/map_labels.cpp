// Big-map label placement.
#include "minimap/map_labels.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "arena/places.hpp"
#include "callouts/ping_callouts.hpp"
#include "callouts/ping_hud.hpp"
#include "eng/ui/text.hpp"
#include "minimap/minimap_hud.hpp"
#include "modes/mode_state.hpp"
#include "ui/hud_layout.hpp"
#include "ui/kill_feed.hpp"
#include "ui/kill_feed_display.hpp"
#include "ui/kill_feed_rows.hpp"

namespace quillmere::minimap {
namespace {

// Names keep this far apart, and from the map's edge.
constexpr float GAP = 2.0f;
// Nudges are tried on this grid, nearest first, anywhere the largest place reaches.
constexpr float STEP = 3.0f;
constexpr float REACH = 132.0f;
// The design screen the HUD's columns are placed on, and the big map's inner box on it.
constexpr glm::vec2 DESIGN{1280.0f, 720.0f};

glm::vec2 inner_size() {
  return {FRAME_WIDTH * BIG_FACTOR - 2.0f * FRAME_BORDER_WIDTH,
          FRAME_HEIGHT * BIG_FACTOR - 2.0f * FRAME_BORDER_WIDTH};
}

MapBox box_around(glm::vec2 centre, glm::vec2 size) {
  return {centre - size * 0.5f, centre + size * 0.5f};
}

MapBox grown(const MapBox& b, float by) { return {b.min - by, b.max + by}; }

float area(const arena::Place& p) { return (p.max_x - p.min_x) * (p.max_z - p.min_z); }

// Offsets from a place's middle, nearest first; of two alike, the one off by less sideways (a
// name reads best straight over or under what it dodges), then the one above.
std::vector<glm::vec2> nudges() {
  std::vector<glm::vec2> out;
  const int steps = static_cast<int>(REACH / STEP);
  for (int dy = -steps; dy <= steps; ++dy)
    for (int dx = -steps; dx <= steps; ++dx) out.emplace_back(dx * STEP, dy * STEP);
  std::stable_sort(out.begin(), out.end(), [](glm::vec2 a, glm::vec2 b) {
    const float la = a.x * a.x + a.y * a.y, lb = b.x * b.x + b.y * b.y;
    if (la != lb) return la < lb;
    if (std::abs(a.x) != std::abs(b.x)) return std::abs(a.x) < std::abs(b.x);
    return a.y < b.y;
  });
  return out;
}

// The area of `box` that the taken boxes cover.
float covered(const MapBox& box, const std::vector<MapBox>& taken) {
  float sum = 0.0f;
  for (const MapBox& t : taken) {
    const glm::vec2 overlap = glm::min(box.max, t.max) - glm::max(box.min, t.min);
    if (overlap.x > 0.0f && overlap.y > 0.0f) sum += overlap.x * overlap.y;
  }
  return sum;
}

// Where a name of `row` goes: the first clear spot, nearest its place's middle, at the largest
// size that has one; else, at the smallest size, the spot that covers the least. The name stays
// over its own place, so it still names the right floor.
MapLabel label_spot(std::size_t row, const LabelWidth& width, const std::vector<MapBox>& taken,
                    const std::vector<glm::vec2>& offsets) {
  const arena::Place& p = arena::PLACES[row];
  const MapBox place{big_map_point({p.min_x, p.min_z}), big_map_point({p.max_x, p.max_z})};
  const glm::vec2 middle = (place.min + place.max) * 0.5f;
  const MapBox map = grown({glm::vec2(0.0f), inner_size()}, -GAP);
  const auto extent = [&](float size) {
    return glm::vec2(width(row, size), size * eng::LINE_HEIGHT);
  };
  MapLabel least{box_around(middle, extent(PLACE_LABEL_MIN_SIZE)), PLACE_LABEL_MIN_SIZE};
  float least_cover = INFINITY;
  for (float size = PLACE_LABEL_SIZE; size >= PLACE_LABEL_MIN_SIZE; size -= 1.0f) {
    const glm::vec2 box_size = extent(size);
    for (const glm::vec2 offset : offsets) {
      const glm::vec2 centre = middle + offset;
      if (centre.x < place.min.x || centre.x > place.max.x || centre.y < place.min.y ||
          centre.y > place.max.y)
        continue;
      const MapBox box = box_around(centre, box_size);
      if (box.min.x < map.min.x || box.min.y < map.min.y || box.max.x > map.max.x ||
          box.max.y > map.max.y)
        continue;
      const float cover = covered(grown(box, GAP), taken);
      if (cover == 0.0f) return {box, size};
      if (size == PLACE_LABEL_MIN_SIZE && cover < least_cover) {
        least_cover = cover;
        least = {box, size};
      }
    }
  }
  return least;
}

}  // namespace

float text_width(eng::FontStore* fonts, std::string_view text, float size) {
  const float measured =
      fonts != nullptr ? eng::measure_text(*fonts, eng::FontId{}, size, text, INFINITY).x : 0.0f;
  return measured > 0.0f ? measured : 0.6f * size * static_cast<float>(text.size());
}

std::vector<MapBox> hud_text_columns(eng::FontStore* fonts) {
  std::size_t longest = 0;
  for (std::size_t i = 0; i < arena::PLACES.size(); ++i)
    if (arena::PLACES[i].display_name.size() > arena::PLACES[longest].display_name.size())
      longest = i;
  ui::KillFeed feed;
  ui::push_kill_feed(feed, "Champion 8", "Champion 8", longest);
  const std::string call = fmt::format(
      "Champion 8: {}",
      callouts::callout_text(callouts::PingKind::Backup, arena::PLACES[longest].display_name));
  return hud_text_columns(text_width(fonts, ui::feed_text(feed), ui::FEED_SIZE),
                          text_width(fonts, call, callouts::SUBTITLES_SIZE));
}

std::vector<glm::vec2> mode_zone_points(modes::GameMode mode) {
  std::vector<glm::vec2> out;
  if (mode == modes::GameMode::Outposts)
    for (const modes::ZonePoint& p : modes::OUTPOST_ZONES) out.emplace_back(p.x, p.z);
  if (mode == modes::GameMode::Hotspot)
    for (const modes::ZonePoint& p : modes::HOTSPOT_STOPS) out.emplace_back(p.x, p.z);
  return out;
}

glm::vec2 big_map_point(glm::vec2 world) {
  return map_position(world.x, world.y) / 100.0f * inner_size();
}

MapBox zone_marker_box(glm::vec2 world) {
  return box_around(big_map_point(world), glm::vec2(ZONE_MARKER_SIDE));
}

std::vector<MapBox> hud_text_columns(float feed_width, float callout_width) {
  const glm::vec2 inner_at{DESIGN.x * 0.5f - FRAME_WIDTH * BIG_FACTOR * 0.5f + FRAME_BORDER_WIDTH,
                           BIG_TOP + FRAME_BORDER_WIDTH};
  const float feed_right = DESIGN.x - ui::FEED_RIGHT;
  const float feed_height =
      static_cast<float>(ui::KILL_FEED_ROWS) * ui::FEED_SIZE * eng::LINE_HEIGHT;
  const float callout_height =
      static_cast<float>(callouts::CALLOUT_LINES) * callouts::SUBTITLES_SIZE * eng::LINE_HEIGHT;
  const MapBox feed{{feed_right - feed_width, ui::FEED_TOP},
                    {feed_right, ui::FEED_TOP + feed_height}};
  const MapBox calls{callouts::SUBTITLES_AT,
                     callouts::SUBTITLES_AT + glm::vec2(callout_width, callout_height)};
  return {{feed.min - inner_at, feed.max - inner_at}, {calls.min - inner_at, calls.max - inner_at}};
}

std::vector<MapLabel> place_map_labels(const LabelWidth& width, std::span<const glm::vec2> zones,
                                       std::span<const MapBox> keep_clear) {
  std::vector<MapBox> taken(keep_clear.begin(), keep_clear.end());
  for (const glm::vec2 zone : zones) taken.push_back(zone_marker_box(zone));
  std::vector<std::size_t> order(arena::PLACES.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) {
    return area(arena::PLACES[a]) < area(arena::PLACES[b]);
  });
  const std::vector<glm::vec2> offsets = nudges();
  std::vector<MapLabel> out(arena::PLACES.size());
  for (const std::size_t row : order) {
    out[row] = label_spot(row, width, taken, offsets);
    taken.push_back(out[row].box);
  }
  return out;
}

}  // namespace quillmere::minimap
