// Shapes, seeded random regions full of degeneracies, and a validity check
// for the region operations; shared by the tests and the benchmark.
#pragma once

#include <cmath>
#include <random>

#include "geode/shapes/circle_arc.h"
#include "geode/core/constants.h"
#include "geode/exact/split.h"

namespace geode {
namespace corpus {

constexpr real kPi = geode::pi;

// A full circle as two half arcs, counter-clockwise unless ccw is false.
inline Array<CircleArc> circle(Vec2 c, real r, bool ccw = true) {
  const real q = ccw ? 1 : -1;
  return {CircleArc(c + Vec2(r, 0), q), CircleArc(c - Vec2(r, 0), q)};
}

// An axis-aligned rectangle, counter-clockwise.
inline Array<CircleArc> rectangle(Vec2 lo, Vec2 hi) {
  return {CircleArc(lo, 0), CircleArc(Vec2(hi.x, lo.y), 0), CircleArc(hi, 0), CircleArc(Vec2(lo.x, hi.y), 0)};
}

// A stroke of width w from a to b with round caps (a stadium), counter-clockwise.
inline Array<CircleArc> bar(Vec2 a, Vec2 b, real w) {
  const Vec2 n = normalized(b - a).rotate_left_90() * (w / 2);
  return {CircleArc(a - n, 0), CircleArc(b - n, 1), CircleArc(b + n, 0), CircleArc(a + n, 1)};
}

// A regular polygon of n vertices whose edges bulge by q.
inline Array<CircleArc> bulged_polygon(Vec2 c, real r, int n, real q, real phase = 0) {
  Array<CircleArc> p;
  for (int i = 0; i < n; i++) p.append(CircleArc(c + r * polar(phase + 2 * kPi * i / n), q));
  return p;
}

inline Array<CircleArc> reversed(Array<CircleArc> contour) {
  reverse_arcs(contour.raw());
  return contour;
}

inline Nested<CircleArc> reversed_region(Nested<CircleArc> r) {
  reverse_arcs(r);
  return r;
}

inline Nested<CircleArc> region(std::initializer_list<Array<CircleArc>> contours) {
  Nested<CircleArc> r;
  for (const auto& c : contours) r.append(c);
  return r;
}

// A random region of a few shapes on a coarse lattice, so that coincident,
// tangent, collinear and concentric pieces are common: exact copies, abutting
// and overlapping rectangles, tangent and concentric circles, bars sharing
// ends, polygons with large and negative bulges, repeated vertices, holes,
// self-crossing contours, empty and one-vertex contours, nearly straight arcs.
inline Nested<CircleArc> random_region(std::mt19937& rng) {
  std::uniform_int_distribution<int> lattice(-8, 8), small(1, 6), kind(0, 12), count(1, 6);
  const auto point = [&] { return Vec2(lattice(rng) * 0.25, lattice(rng) * 0.25); };
  const auto length = [&] { return small(rng) * 0.25; };
  Nested<CircleArc> r;
  const int shapes = count(rng);
  for (int s = 0; s < shapes; s++) {
    switch (kind(rng)) {
      case 0: r.append(circle(point(), length())); break;
      case 1: {  // tangent pair
        const Vec2 c = point();
        const real a = length(), b = length();
        r.append(circle(c, a));
        r.append(circle(c + Vec2(a + b, 0), b));
        break;
      }
      case 2: {  // concentric ring, the inner circle a hole
        const Vec2 c = point();
        const real a = length();
        r.append(circle(c, a + 0.25));
        r.append(circle(c, a, false));
        break;
      }
      case 3: {
        const Vec2 a = point();
        r.append(rectangle(a, a + Vec2(length(), length())));
        break;
      }
      case 4: {  // abutting rectangles
        const Vec2 a = point();
        const real w = length(), h = length();
        r.append(rectangle(a, a + Vec2(w, h)));
        r.append(rectangle(a + Vec2(w, 0), a + Vec2(2 * w, h)));
        break;
      }
      case 5: {  // a polyline of bars sharing ends
        Vec2 a = point();
        const real w = length() / 2;
        for (int k = 0; k < 3; k++) {
          const Vec2 b = a + Vec2((lattice(rng) % 3) * 0.25, (lattice(rng) % 3) * 0.25);
          if (b != a) r.append(bar(a, b, w));
          a = b;
        }
        break;
      }
      case 6: {
        const real q = std::uniform_real_distribution<real>(-3, 3)(rng);
        r.append(bulged_polygon(point(), length() + 0.25, 3 + small(rng) % 4, q));
        break;
      }
      case 7: {  // an exact copy of an earlier contour
        if (r.size()) r.append(Array<CircleArc>(r[int(rng() % r.size())]));
        break;
      }
      case 8: {  // a reversed copy: a hole, or a cancellation
        if (r.size()) r.append(reversed(Array<CircleArc>(r[int(rng() % r.size())])));
        break;
      }
      case 9: {  // a self-crossing contour with repeated and zero-length edges
        Array<CircleArc> p;
        const int n = 3 + small(rng);
        for (int k = 0; k < n; k++) {
          const Vec2 x = point();
          p.append(CircleArc(x, (rng() % 3 == 0) ? 0.5 * lattice(rng) / 8 : 0));
          if (rng() % 4 == 0) p.append(CircleArc(x, 0));
        }
        r.append(p);
        break;
      }
      case 10: {  // empty and one-vertex contours
        r.append(Array<CircleArc>());
        r.append(Array<CircleArc>{CircleArc(point(), 1)});
        break;
      }
      case 11: {  // a half-annulus from arcs with |q| > 1
        const Vec2 c = point();
        const real a = length();
        const real big = std::tan(3 * kPi / 8);  // 270 degrees
        r.append(Array<CircleArc>{CircleArc(c + Vec2(a + 0.5, 0), big), CircleArc(c + Vec2(0, -a - 0.5), 0),
                                  CircleArc(c + Vec2(0, -a), -big), CircleArc(c + Vec2(a, 0), 0)});
        break;
      }
      case 12: {  // nearly straight arcs: circles of huge radius
        const real q = std::pow(10., -small(rng) - small(rng) / 2) * (rng() % 2 ? 1 : -1);
        r.append(bulged_polygon(point(), length() + 0.25, 3 + small(rng) % 4, q));
        break;
      }
    }
  }
  return r;
}

// Case i of the robustness corpus: a random region, for odd i in a random
// similarity (rotation, scale from e^-5 to e^5, offset), and the operation.
struct CorpusCase {
  enum Operation { Union, Intersection, Parity };
  Nested<CircleArc> arcs;
  real scale = 1;
  Operation operation = Union;
};

inline CorpusCase corpus_case(int i) {
  std::mt19937 rng{unsigned(i)};
  CorpusCase c;
  c.arcs = random_region(rng);
  if (i % 2) {
    std::uniform_real_distribution<real> uniform(-1, 1);
    const real angle = kPi * uniform(rng);
    c.scale = std::exp(5 * uniform(rng));
    const Vec2 offset(100 * uniform(rng), 100 * uniform(rng));
    for (CircleArc& a : c.arcs.flat)
      a.x = offset + c.scale * Vec2(std::cos(angle) * a.x.x - std::sin(angle) * a.x.y,
                                    std::sin(angle) * a.x.x + std::cos(angle) * a.x.y);
  }
  c.operation = i % 5 == 0 ? CorpusCase::Intersection : i % 7 == 0 ? CorpusCase::Parity : CorpusCase::Union;
  return c;
}

inline Nested<CircleArc> run_corpus_case(const CorpusCase& c) {
  switch (c.operation) {
    case CorpusCase::Intersection: return split_circle_arcs(c.arcs, 1);
    case CorpusCase::Parity: return split_arcs_by_parity(c.arcs);
    default: return split_circle_arcs(c.arcs, 0);
  }
}

// How far a region is from a valid split result: the area covered twice or
// more (overlapping contours), the area of negative winding (holes outside
// material), and contours whose points repeat.
struct RegionCheck {
  real overlap_area = 0, negative_area = 0;
  int repeated_points = 0;
};

// The area a valid result of corpus case c may show in those checks: slivers
// bounded by the grid, and the digits areas summed far from the origin lose.
inline real corpus_tolerance(const CorpusCase& c, const Nested<CircleArc>& result) {
  const Box2 box = bounding_box(c.arcs);
  const real far = box.empty() ? 0 : std::max(max_component(abs(box.min)), max_component(abs(box.max)));
  return 1e-9 * (c.scale * c.scale + std::abs(circle_arc_area(result))) + 1e-13 * far * far;
}

inline RegionCheck check_region(const Nested<CircleArc>& r) {
  RegionCheck c;
  c.overlap_area = circle_arc_area(split_circle_arcs(r, 1));
  c.negative_area = circle_arc_area(split_circle_arcs(reversed_region(r), 0));
  for (const auto contour : r)
    for (int i = 0; i < contour.size(); i++)
      for (int j = i + 1; j < contour.size(); j++) c.repeated_points += contour[i].x == contour[j].x;
  return c;
}

}  // namespace corpus
}  // namespace geode
