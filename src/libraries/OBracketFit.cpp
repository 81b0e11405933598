/*
 * Fits a bracket's origin, angle and length to probe centres recorded at its middle, left and
 * right faces. All sides together settle one angle; each face is then located along the resulting
 * axes, and origin and length follow from those positions. fitBracket does not call
 * isDegenerateBracketProbeSet: with too few points it still returns a geometry, built on fallback
 * directions and the nominal length. poorestBracketFit compares a finished geometry with the
 * points.
 */
#include "libraries/OBracketFit.h"

#include <algorithm>
#include <cmath>

namespace {

using geode::Vec2;
using Segment = OBracketGeometry::Segment;

// The comparison is false for a NaN length too, so a zero or NaN vector gives the fallback.
Vec2 normalisedOr(const Vec2& v, const Vec2& fallback) {
  const double length = magnitude(v);
  return length > 0 ? v / length : fallback;
}

// (a.x + i a.y)(b.x + i b.y)
Vec2 complexProduct(const Vec2& a, const Vec2& b) {
  return Vec2(a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x);
}

Vec2 centroid(const std::vector<Vec2>& points) {
  Vec2 sum;
  for (const Vec2& p : points) sum += p;
  return points.empty() ? Vec2() : sum / double(points.size());
}

const std::vector<Vec2>& pointsOf(const OBracketProbeSet& probes, Segment k) {
  return probes.points[int(k)];
}

const Vec2& directionOf(const OBracketProbeSet& probes, Segment k) {
  return probes.directions[int(k)];
}

// Position of a face along an axis: the points' centroid plus the radius
// the way the probe moved.
double facePosition(const OBracketProbeSet& probes, Segment k, const Vec2& axis) {
  const double along = dot(centroid(pointsOf(probes, k)), axis);
  // The points are probe centres, one radius short of the face. With centroid 3, radius 1.5 and
  // the probe moving against the axis, the face is at 1.5.
  return along + (dot(directionOf(probes, k), axis) < 0 ? -probes.radius : probes.radius);
}

}  // namespace

int OBracketProbeSet::count() const {
  int n = 0;
  for (const auto& list : points) n += int(list.size());
  return n;
}

void OBracketProbeSet::clear() {
  radius = 0;
  for (auto& list : points) list.clear();
  directions = {};
}

OBracketGeometry fitBracket(const OBracketProbeSet& probes) {
  // Turn every side's points onto the real axis, relative to its centroid,
  // and take the principal direction of them all.
  double sbb = 0, sab = 0, saa = 0;
  for (int k = 0; k < OBracketProbeSet::kSegments; ++k) {
    const Vec2 c = centroid(probes.points[k]);
    const Vec2& d = probes.directions[k];
    // The conjugate of the face direction, which is d turned by 90 degrees. For d = (1, 0) u is
    // (0, -1), and a point offset (0, 2) along the face becomes (2, 0).
    const Vec2 u = normalisedOr(Vec2(-d.y, -d.x), Vec2(1, 0));
    for (const Vec2& p : probes.points[k]) {
      const Vec2 ba = complexProduct(p - c, u);
      sbb += ba.x * ba.x;
      sab += ba.y * ba.x;
      saa += ba.y * ba.y;
    }
  }
  const double h = (sbb - saa) / 2;
  const double m = std::sqrt(h * h + sab * sab);
  // Both forms lie on the line of the larger spread; choosing by the sign of h avoids subtracting
  // nearly equal numbers. With at most one point on each side both are zero and the tilt is none.
  const Vec2 e = normalisedOr(h >= 0 ? Vec2(h + m, sab) : Vec2(-sab, h - m), Vec2(1, 0));

  const Vec2& dMiddle = directionOf(probes, Segment::Middle);
  const double wLength = magnitude(dMiddle);
  const Vec2 q = wLength > 0 ? complexProduct(e, Vec2(-dMiddle.y, dMiddle.x) / wLength) : e;
  // Undoes the turn onto the real axis, then picks the sign that makes yAxis point against the
  // middle probe's motion: for dMiddle = (0, -1) and no tilt, xAxis is (1, 0) and yAxis (0, 1).
  const Vec2 xAxis = q.y * dMiddle.x - q.x * dMiddle.y < 0 ? -q : q;
  const Vec2 yAxis(-xAxis.y, xAxis.x);

  const double sMiddle = facePosition(probes, Segment::Middle, yAxis);
  double sLeft = facePosition(probes, Segment::Left, xAxis);
  double sRight = 0;
  // With one side unprobed, its face is placed at the nominal length from the other.
  if (pointsOf(probes, Segment::Right).empty()) {
    sRight = sLeft + OBracketGeometry::kNominalLength;
  } else {
    sRight = facePosition(probes, Segment::Right, xAxis);
    if (pointsOf(probes, Segment::Left).empty()) sLeft = sRight - OBracketGeometry::kNominalLength;
  }

  const Vec2 origin = yAxis * sMiddle + xAxis * sLeft;
  const double theta = std::atan2(xAxis.y, xAxis.x);
  return OBracketGeometry(QPointF(origin.x, origin.y), std::cos(theta), std::sin(theta),
                          std::abs(sRight - sLeft));
}

bool isDegenerateBracketProbeSet(const OBracketProbeSet& probes, double minSpread) {
  if (pointsOf(probes, Segment::Middle).empty()) return true;
  if (pointsOf(probes, Segment::Left).empty() && pointsOf(probes, Segment::Right).empty())
    return true;
  // The smaller principal spread of all points together: the root mean
  // square distance from their best line.
  std::vector<Vec2> all;
  for (const auto& list : probes.points) all.insert(all.end(), list.begin(), list.end());
  const Vec2 c = centroid(all);
  double sxx = 0, sxy = 0, syy = 0;
  for (const Vec2& p : all) {
    const Vec2 v = p - c;
    sxx += v.x * v.x;
    sxy += v.x * v.y;
    syy += v.y * v.y;
  }
  const double half = (sxx + syy) / 2;
  const double radius = std::sqrt((sxx - syy) * (sxx - syy) / 4 + sxy * sxy);
  // The smaller eigenvalue over the point count; max absorbs a rounding error below zero. For (-2,
  // 0), (2, 0), (0, 1) and (0, -1), half is 5 and radius 3, so minor is 0.5 and the spread about
  // 0.71.
  const double minor = std::max(0.0, half - radius) / double(all.size());
  // Negated so that a NaN spread counts as degenerate.
  return !(std::sqrt(minor) >= minSpread);
}

double poorestBracketFit(const OBracketGeometry& geometry, const OBracketProbeSet& probes) {
  double poorest = 0;
  for (int k = 0; k < OBracketProbeSet::kSegments; ++k) {
    const geode::Segment<Vec2> face = geometry.segment(Segment(k));
    for (const Vec2& p : probes.points[k]) {
      // A perfect fit leaves each centre one radius from its face: distance 1.6 with radius 1.5 is
      // a miss of 0.1.
      const double miss = std::abs(geode::segment_point_distance(face, p) - probes.radius);
      if (!(miss <= poorest)) poorest = miss;  // a NaN shows through
    }
  }
  return poorest;
}
