// Operations on a fresh manager, tool records, and the cuts a program makes
// when the project's motion model runs it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "geode/shapes/circle_arc.h"
#include "geode/math/frame.h"
#include "geode/math/nested.h"
#include "geode/values/prop.h"
#include "motion/default_controller.h"
#include "motion/gcode_parser.h"
#include "motion/machining_properties.h"
#include "geometry/arc_fitting.h"
#include "motion/timed_motors.h"
#include "plan/geometry/geometry_test_support.h"

namespace qvd::testing {

using geode::Box2;
using geode::Frame2;
using geode::Ref;
using geode::Vec3;

constexpr real kInf = std::numeric_limits<real>::infinity();

template<class Operation> Ref<Operation> make_operation() {
  const Ref<geode::PropManager> manager = geode::new_<geode::PropManager>();
  return geode::new_<Operation>(*manager);
}

// A tool of that radius with round numbers for every other setting.
inline MachiningProperties make_tool(real radius, int number = 1, real pass_depth = 0.4,
                                     real stepover = 0.5) {
  MachiningProperties tool;
  tool.reference_radius = radius;
  tool.xy_feed_rate = 600;
  tool.z_feed_rate = 120;
  tool.spindle_speed = 12000;
  tool.tool_number = number;
  tool.stepover = stepover;
  tool.pass_depth = pass_depth;
  tool.ramp_angle = 5;
  tool.extra_value = 25;  // the ring link distance
  return tool;
}

// A frame turning by the angle (radians) and then moving by t.
inline Frame2 frame(const Vec2& t, real angle) {
  return Frame2(t, geode::Rotation<Vec2>::from_angle(angle));
}

// One move of the tool while some part of it is below the stock top (Z 0):
// a straight move (q = 0) or an arc piece in the XY plane.
struct CutMove {
  Vec3 from, to;
  real q = 0;
  ArcSegment xy() const { return ArcSegment(Vec2(from.x, from.y), Vec2(to.x, to.y), q); }
};

// The work zero of G55 in machine coordinates: below the machine's top, so
// that the retracts to machine Z -0.5 stay above the stock.
inline const Vec3 kWorkOrigin(0, 0, -50);

// Keeps the moves that reach below Z 0 of the work, in work coordinates.
class CutRecorder : public TimedMotors {
 public:
  CutRecorder() : TimedMotors(MachineCoordinates(), rates(), rates()) {}
  std::vector<CutMove> cuts;

  void straight_feed(const MachineCoordinates& target, double seconds) override {
    const Vec3 from = position.xyz;
    TimedMotors::straight_feed(target, seconds);
    keep(from, 0);
  }
  void straight_traverse(const MachineCoordinates& target) override {
    const Vec3 from = position.xyz;
    TimedMotors::straight_traverse(target);
    keep(from, 0);
  }
  void arc_feed(double q, const MachineCoordinates& end, double seconds, ActivePlane plane) override {
    EXPECT_EQ(plane, ActivePlane::xy);
    const Vec3 from = position.xyz;
    TimedMotors::arc_feed(q, end, seconds, plane);
    keep(from, q);
  }

 private:
  static MachineCoordinates rates() { return MachineCoordinates(Vec3(50, 50, 50), Vec3(100, 100, 100)); }
  void keep(const Vec3& from, real q) {
    const Vec3 a = from - kWorkOrigin, b = position.xyz - kWorkOrigin;
    if (std::min(a.z, b.z) < -1e-9) cuts.push_back({a, b, q});
  }
};

// The cuts of a program run from the origin on the default controller; the
// program must parse without a warning or an error.
inline std::vector<CutMove> simulate_cuts(const std::string& program) {
  CutRecorder motors;
  CanonicalMachineState state;
  state.fixture_offsets[int(FixtureOffset::G55)] = MachineCoordinates(kWorkOrigin, Vec3());
  DefaultController controller(motors, state);
  std::vector<LineReport> reports;
  parse_gcode(program, &controller, &reports);
  for (const LineReport& report : reports) ADD_FAILURE() << report_text(report);
  return motors.cuts;
}

// Points along the cut's XY track no farther apart than spacing, ends included.
inline Array<Vec2> track_points(const CutMove& cut, real spacing) {
  const ArcSegment arc = cut.xy();
  const int steps = std::max(1, int(std::ceil(arc.length() / spacing)));
  Array<Vec2> points;
  const bool straight = std::abs(arc.q) < 1e-12 || arc.x0 == arc.x1;
  const Vec2 center = straight ? Vec2() : arc.center();
  for (int i = 0; i <= steps; i++) {
    const real t = real(i) / steps;
    points.append(straight ? arc.x0 + t * (arc.x1 - arc.x0)
                              : center + geode::Rotation<Vec2>::from_angle(t * arc.angle()) * (arc.x0 - center));
  }
  return points;
}

// Winding number of the region's contours (each closed) around p, on their
// polylines within 1e-4: exact for points farther than that from them.
inline int winding_number(const Nested<CircleArc>& region, const Vec2& p) {
  int winding = 0;
  for (const auto contour : region) {
    const Array<Vec2> polygon = arcs_to_polyline(contour, true, 1e-4);
    for (int i = 0; i + 1 < polygon.size(); i++) {
      const Vec2 &a = polygon[i], &b = polygon[i + 1];
      const real side = cross(b - a, p - a);
      if (a.y <= p.y) {
        if (b.y > p.y && side > 0) winding++;
      } else if (b.y <= p.y && side < 0) {
        winding--;
      }
    }
  }
  return winding;
}

// Distance from p to the nearest boundary arc of the region.
inline real boundary_distance(const Nested<CircleArc>& region, const Vec2& p) {
  real best = std::numeric_limits<real>::infinity();
  for (const auto contour : region) best = std::min(best, contour_point_distance(contour, true, p));
  return best;
}

// The tool disc of radius r along every cut stays on the allowed side of the
// region's boundary (inside it, or outside for outside = true) within
// tolerance: the track keeps r - tolerance from the boundary, sampled so
// finely that the distance cannot dip further between samples, so it stays
// on the side where each move starts. Returns the smallest clearance found.
inline real expect_no_gouge(const std::vector<CutMove>& cuts, const Nested<CircleArc>& region, real r,
                            bool outside, real tolerance = 0.005) {
  const real spacing = tolerance;  // the distance dips at most spacing / 2 between samples
  real least = std::numeric_limits<real>::infinity();
  int failures = 0;
  for (const CutMove& cut : cuts) {
    const Vec2 start(cut.from.x, cut.from.y);
    if ((winding_number(region, start) > 0) == outside && failures++ < 5)
      ADD_FAILURE() << "a cut starts at " << start << " on the wrong side of the wall";
    for (const Vec2& p : track_points(cut, spacing)) {
      const real clearance = boundary_distance(region, p);
      least = std::min(least, clearance);
      if (clearance < r - tolerance / 2 && failures++ < 5)
        ADD_FAILURE() << "the tool at " << p << " reaches " << r - clearance << " past the wall";
    }
  }
  return least;
}

// How finely arcs are flattened for shapely, the oracle of the region checks.
constexpr real kShapelyFlattening = 1e-4;

// One ring for the shapely oracles: the tag, the point count and the points.
inline void write_ring(std::ostream& out, const std::string& tag, geode::RawArray<const Vec2> points) {
  out << tag << ' ' << points.size();
  for (const Vec2& p : points) out << ' ' << p.x << ' ' << p.y;
  out << '\n';
}

}  // namespace qvd::testing
