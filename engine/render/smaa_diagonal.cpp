// SMAA diagonal area table: shares of the pixels around a 45° run cut by the
// line reconstructed through it.
#include <algorithm>
#include <cmath>

#include "eng/render/smaa.hpp"

namespace eng {

namespace {

// Frame of the run: x right, y up, the pixel at (0..1, -1..0); run pixel k at
// (k..k+1, k-1..k). Along the run t = (x + y) / 2 (0 at the pixel's centre);
// across it h = x - y, 0 on the line of the staircase's inner corners and 1 on
// its outer corners, where the boundary can lie anywhere in between.
struct LinePoint {
  double t, h;
};

// Where a line through the pixel centres beside the step must cross from one
// staircase to the next: halfway between the last centres each side of it.
LinePoint start_point(SmaaDiagonalEnd end, int before) {
  const double first = -double(before);
  if (end == SmaaDiagonalEnd::Steeper) return {first - 0.5, 1.0};
  if (end == SmaaDiagonalEnd::Shallower) return {first - 1.0, 0.0};
  return {first - 0.5, 0.5};
}

LinePoint end_point(SmaaDiagonalEnd end, int after) {
  const double last = double(after);
  if (end == SmaaDiagonalEnd::Steeper) return {last + 1.0, 0.0};
  if (end == SmaaDiagonalEnd::Shallower) return {last + 0.5, 1.0};
  return {last + 0.5, 0.5};
}

// a·x + b·y + c >= 0.
struct HalfPlane {
  double a, b, c;
  double at(glm::dvec2 p) const { return a * p.x + b * p.y + c; }
};

// Convex polygons here have at most 4 + 2 corners.
struct Polygon {
  std::array<glm::dvec2, 8> points{};
  int count = 0;
};

Polygon square(glm::dvec2 lo) {
  return {{lo, lo + glm::dvec2(1, 0), lo + glm::dvec2(1, 1), lo + glm::dvec2(0, 1)}, 4};
}

Polygon clip(const Polygon& in, const HalfPlane& plane) {
  Polygon out;
  for (int i = 0; i < in.count; ++i) {
    const glm::dvec2 a = in.points[std::size_t(i)], b = in.points[std::size_t((i + 1) % in.count)];
    const double da = plane.at(a), db = plane.at(b);
    if (da >= 0.0) out.points[std::size_t(out.count++)] = a;
    if ((da >= 0.0) != (db >= 0.0))
      out.points[std::size_t(out.count++)] = a + (b - a) * (da / (da - db));
  }
  return out;
}

double area(const Polygon& p) {
  double twice = 0.0;
  for (int i = 0; i < p.count; ++i) {
    const glm::dvec2 a = p.points[std::size_t(i)], b = p.points[std::size_t((i + 1) % p.count)];
    twice += a.x * b.y - a.y * b.x;
  }
  return std::abs(twice) * 0.5;
}

// The side of the line through `from` and `to` (in t, h) toward larger h
// (right of and below the line), between the two stations.
double area_right_of(const Polygon& pixel, LinePoint from, LinePoint to) {
  // h - h0 - slope (t - t0) >= 0 with h = x - y, t = (x + y) / 2.
  const double slope = (to.h - from.h) / (to.t - from.t);
  const HalfPlane right_of_line{1.0 - slope * 0.5, -1.0 - slope * 0.5, slope * from.t - from.h};
  const HalfPlane past_from{0.5, 0.5, -from.t}, before_to{-0.5, -0.5, to.t};
  const Polygon stretch = clip(clip(pixel, past_from), before_to);
  return area(clip(stretch, right_of_line));
}

}  // namespace

SmaaDiagonalArea smaa_diagonal_area(SmaaDiagonalEnd start, SmaaDiagonalEnd end, int before,
                                    int after) {
  const LinePoint s = start_point(start, before), e = end_point(end, after);
  const LinePoint middle{(s.t + e.t) * 0.5, 0.5};
  // Beyond the ends the line keeps the direction of its half.
  const auto extended = [](LinePoint a, LinePoint b, double t) {
    return LinePoint{t, a.h + (b.h - a.h) * (t - a.t) / (b.t - a.t)};
  };
  const double far = 1e3;
  const LinePoint s_far = extended(s, middle, s.t - far), e_far = extended(middle, e, e.t + far);
  const auto right_of = [&](const Polygon& pixel) {
    return area_right_of(pixel, s_far, middle) + area_right_of(pixel, middle, e_far);
  };
  SmaaDiagonalArea out;
  out.own = float(1.0 - right_of(square({0, -1})));
  out.above = float(right_of(square({0, 0})));
  out.beside = float(right_of(square({-1, -1})));
  return out;
}

std::vector<std::uint8_t> make_smaa_diagonal_area_texture() {
  constexpr int D = SMAA_DIAGONAL_DISTANCES;
  std::vector<std::uint8_t> texels(
      std::size_t(SMAA_DIAGONAL_AREA_SIZE) * SMAA_DIAGONAL_AREA_SIZE * 4, 0);
  const auto unorm = [](float v) {
    return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  for (int y = 0; y < SMAA_DIAGONAL_AREA_SIZE; ++y) {
    for (int x = 0; x < SMAA_DIAGONAL_AREA_SIZE; ++x) {
      const SmaaDiagonalArea a =
          smaa_diagonal_area(SmaaDiagonalEnd(x / D), SmaaDiagonalEnd(y / D), x % D, y % D);
      const std::size_t at = (std::size_t(y) * SMAA_DIAGONAL_AREA_SIZE + std::size_t(x)) * 4;
      texels[at] = unorm(a.own);
      texels[at + 1] = unorm(a.above);
      texels[at + 2] = unorm(a.beside);
    }
  }
  return texels;
}

}  // namespace eng
