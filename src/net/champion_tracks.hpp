// Where this peer saw a champion stand lately: the positions its snapshots gave, or for a
// champion driven here where it stood, so that another peer's Hits and paint can be held to
// where its champion could have been when it used the item that made them.
#pragma once

#include <cstddef>
#include <deque>
#include <glm/vec3.hpp>
#include <limits>
#include <span>
#include <vector>

namespace quillmere::net {

// Points are kept this long: past the longest time between an item's use and its last effect
// (a long-lived mine) and the lag of the messages that tell of it.
inline constexpr double TRACK_SECONDS = 60.0;
// The last seconds keep a point per snapshot; older points are thinned to one per interval.
inline constexpr double TRACK_RECENT_SECONDS = 2.0;
inline constexpr double TRACK_SPACING = 1.0 / 30.0;
inline constexpr double TRACK_OLD_SPACING = 0.25;
// Past its newest point the track vouches for this long only: a champion whose snapshots stop
// coming may be anywhere, and what it sends then waits for the next one.
inline constexpr double TRACK_STALE_SECONDS = 0.25;

struct TrackPoint {
  double time = 0.0;
  glm::vec3 position{0.0f};
  // The champion came here by a respawn, not by moving.
  bool jumped = false;
};

// Where the champion may have been over a stretch of its track: every point x with
// |x - from| + |x - to| <= span and |x - to| <= to_within. Moving at most at a speed between
// two points, it stays within such a shape; a single point's is a ball of half the span.
struct Whereabout {
  glm::vec3 from{0.0f};
  glm::vec3 to{0.0f};
  float span = 0.0f;
  float to_within = std::numeric_limits<float>::infinity();
};

class ChampionTrack {
 public:
  // Times never go back: a point older than the newest is ignored. Points closer together
  // than TRACK_SPACING fold into the newer one.
  void record(double time, glm::vec3 position, bool jumped = false);
  bool empty() const { return points_.empty(); }
  const std::deque<TrackPoint>& points() const { return points_; }

  // Where the champion may have been from `since` to `now`, moving at most `speed`: every
  // stretch between points that overlaps that time, and past the newest point at most
  // TRACK_STALE_SECONDS of moving. Nothing when the track is empty.
  void whereabouts(double since, double now, float speed, std::vector<Whereabout>& out) const;

 private:
  std::deque<TrackPoint> points_;
};

// Whether a place of `a` and one of `b` can lie within `carry` of each other.
bool within_reach(std::span<const Whereabout> a, std::span<const Whereabout> b, float carry);
// The same for a fixed point.
bool within_reach(std::span<const Whereabout> a, glm::vec3 point, float carry);

}  // namespace quillmere::net
