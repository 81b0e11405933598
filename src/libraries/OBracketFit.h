// Fitting the bracket to points touched on its three inner faces.
#pragma once

#include <array>
#include <vector>

#include "libraries/OBracketGeometry.h"

// Probes of the bracket's faces, indexed by OBracketGeometry::Segment: the
// direction in which the probe moved towards each face and the centres of
// the probe's tip where it touched, with the tip's radius.
struct OBracketProbeSet {
  static constexpr int kSegments = 3;

  double radius = 0;
  std::array<geode::Vec2, kSegments> directions{};
  std::array<std::vector<geode::Vec2>, kSegments> points;

  int count() const;
  // Empties the lists and zeroes the directions and the radius.
  void clear();
};

// Fits all three faces at once as lines of one common direction (least
// squares over every point), the faces lying the radius beyond the points
// in their probing directions. A side without points lies the nominal
// length from the other side. O(number of points).
OBracketGeometry fitBracket(const OBracketProbeSet& probes);

// Whether the probes cannot place a bracket: no point on the long side, none
// on either short side, or all points on one straight line (no side's
// direction can be told from another's), within minSpread millimetres.
bool isDegenerateBracketProbeSet(const OBracketProbeSet& probes, double minSpread = 0.5);

// The largest |d - radius| over all probes, d the distance of a point from
// its face of the geometry; 0 without probes.
double poorestBracketFit(const OBracketGeometry& geometry, const OBracketProbeSet& probes);
