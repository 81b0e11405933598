/*
 * Turns one arc piece, possibly a helix, into points for drawing: the arc is flattened in two
 * dimensions within its plane, then the normal axis and A, B, C are interpolated by point index.
 */
#include "motion/arc_subdivision.h"

#include "geode/shapes/circle_arc.h"
#include "geometry/arc_fitting.h"

namespace qvd {

using geode::Vec2;
using geode::Vec3;

geode::Array<MachineCoordinates> subdivide_arc_piece(const MachineCoordinates& start,
                                                     const MachineCoordinates& end, double q,
                                                     ActivePlane plane, double tolerance) {
  const Vec3 s = permute_for_plane(start.xyz, plane), e = permute_for_plane(end.xyz, plane);
  const geode::CircleArc chain[] = {geode::CircleArc(s.x, s.y, q),
                                    geode::CircleArc(e.x, e.y, 0)};
  // The chain is open, so only the first bulge shapes the curve.
  const geode::Array<Vec2> polyline =
      arcs_to_polyline(geode::RawArray<const geode::CircleArc>(chain, 2), false, tolerance);
  const int steps = polyline.size() - 1;  // the polyline starts at start
  geode::Array<MachineCoordinates> points;
  points.reserve(steps);
  for (int k = 1; k < steps; k++) {
    // With 4 steps and a normal axis going from 0 to 2, the inner points get 0.5, 1 and 1.5.
    const double t = double(k) / steps;
    const double w = s.z + (e.z - s.z) * t;
    points.append(MachineCoordinates(
        unpermute_for_plane(Vec3(polyline[k].x, polyline[k].y, w), plane),
        start.abc + (end.abc - start.abc) * t));
  }
  // end is appended as given, free of rounding from the interpolation.
  if (steps > 0) points.append(end);
  return points;
}

}  // namespace qvd
