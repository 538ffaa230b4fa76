// Champion tracks and the reach between them.
#include "net/champion_tracks.hpp"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <limits>

namespace quillmere::net {
namespace {

float travel(float speed, double seconds) {
  return speed * static_cast<float>(std::max(seconds, 0.0));
}

Whereabout ball(glm::vec3 centre, float radius) { return {centre, centre, 2.0f * radius}; }

// A shape (see Whereabout) lies within `carry` of `point` only if this holds: every x within
// carry of the point has |x - from| + |x - to| >= the sum below, so nothing is ruled out that
// can be there.
bool near(const Whereabout& w, glm::vec3 point, float carry) {
  const float to = glm::distance(point, w.to);
  return glm::distance(point, w.from) + to <= w.span + 2.0f * carry && to <= w.to_within + carry;
}

// Every place a shape holds lies within this ball: half its span about its middle, or its cap
// about its end.
struct Ball {
  glm::vec3 centre{0.0f};
  float radius = 0.0f;
};

Ball bounding_ball(const Whereabout& w) {
  if (w.to_within < 0.5f * w.span) return {w.to, w.to_within};
  return {0.5f * (w.from + w.to), 0.5f * w.span};
}

// A box that holds every shape: a point far from it is far from all of them, so a far hit is
// turned down without a look at each shape.
struct Bounds {
  glm::vec3 min{std::numeric_limits<float>::infinity()};
  glm::vec3 max{-std::numeric_limits<float>::infinity()};

  explicit Bounds(std::span<const Whereabout> shapes) {
    for (const Whereabout& w : shapes) {
      const Ball b = bounding_ball(w);
      min = glm::min(min, b.centre - glm::vec3{b.radius});
      max = glm::max(max, b.centre + glm::vec3{b.radius});
    }
  }
  float distance(glm::vec3 p) const { return glm::distance(p, glm::clamp(p, min, max)); }
};

}  // namespace

void ChampionTrack::record(double time, glm::vec3 position, bool jumped) {
  if (!points_.empty() && time < points_.back().time) return;
  // The newest point always tells the newest place; it becomes a point of its own once it lies
  // a spacing after the one before it. A jump always keeps the point before it.
  const std::size_t n = points_.size();
  if (!jumped && n >= 2 && !points_[n - 1].jumped &&
      points_[n - 1].time - points_[n - 2].time < TRACK_SPACING) {
    points_.back() = {time, position, false};
  } else {
    points_.push_back({time, position, jumped});
  }
  while (!points_.empty() && points_.front().time < time - TRACK_SECONDS) points_.pop_front();
  // Thin what has aged past the recent span. Dropping a point only lengthens the stretch its
  // neighbours span, so no place is lost; a jump's point stays.
  const double recent = time - TRACK_RECENT_SECONDS;
  for (std::size_t i = 1; i + 1 < points_.size() && points_[i + 1].time < recent; ++i) {
    if (!points_[i].jumped && !points_[i + 1].jumped &&
        points_[i].time - points_[i - 1].time < TRACK_OLD_SPACING) {
      points_.erase(points_.begin() + static_cast<std::ptrdiff_t>(i));
      --i;
    }
  }
}

void ChampionTrack::whereabouts(double since, double now, float speed,
                                std::vector<Whereabout>& out) const {
  out.clear();
  if (points_.empty()) return;
  // The stretch that holds `since`, or the first when all points are later.
  auto it = std::upper_bound(points_.begin(), points_.end(), since,
                             [](double t, const TrackPoint& p) { return t < p.time; });
  if (it != points_.begin()) --it;
  for (; std::next(it) != points_.end(); ++it) {
    const TrackPoint& a = *it;
    const TrackPoint& b = *std::next(it);
    const float reach = travel(speed, b.time - a.time);
    // From `since` on it was no farther from the later point than it could go by then.
    const float to_within = travel(speed, b.time - std::max(a.time, since));
    if (b.jumped || glm::distance(a.position, b.position) > reach) {
      // It jumped somewhere in between: it stood near the one point before and near the other
      // after.
      out.push_back(ball(a.position, reach));
      out.push_back(ball(b.position, to_within));
    } else {
      out.push_back({a.position, b.position, reach, to_within});
    }
  }
  const TrackPoint& newest = points_.back();
  out.push_back(
      ball(newest.position, travel(speed, std::min(now - newest.time, TRACK_STALE_SECONDS))));
}

bool within_reach(std::span<const Whereabout> a, std::span<const Whereabout> b, float carry) {
  const Bounds bounds(a);
  for (const Whereabout& q : b) {
    const Ball ball = bounding_ball(q);
    if (bounds.distance(ball.centre) > carry + ball.radius) continue;
    for (const Whereabout& p : a) {
      if (near(p, ball.centre, carry + ball.radius)) return true;
    }
  }
  return false;
}

bool within_reach(std::span<const Whereabout> a, glm::vec3 point, float carry) {
  if (Bounds(a).distance(point) > carry) return false;
  return std::any_of(a.begin(), a.end(),
                     [&](const Whereabout& p) { return near(p, point, carry); });
}

}  // namespace quillmere::net
