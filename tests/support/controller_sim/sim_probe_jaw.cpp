/*
 * Models a bar that turns with A and tells whether an upright tool overlaps it. The touch test
 * first rules out tools beyond reach in X, then rebuilds the bar's YZ rectangle for the tip's A
 * angle, clips it to the strip of Y under the tool and compares the tip with the highest point
 * left. The factory checks the values first, because the constructor reads eight of them by index.
 */
#include "sim_probe_jaw.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sim {
namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;

struct Point {
  double y, z;
};

// The part of a convex polygon on the side of y = bound that `keep` says.
std::vector<Point> clipped(const std::vector<Point>& polygon, double bound, bool keepAbove) {
  std::vector<Point> result;
  const auto inside = [&](const Point& p) { return keepAbove ? p.y >= bound : p.y <= bound; };
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Point& a = polygon[i];
    const Point& b = polygon[(i + 1) % polygon.size()];
    if (inside(a)) result.push_back(a);
    if (inside(a) != inside(b)) {
      // The two ends lie on opposite sides of the bound, so the divisor is never zero. An edge
      // from y = 0 to y = 4 with the bound at 1 gives t = 0.25.
      const double t = (bound - a.y) / (b.y - a.y);
      result.push_back({bound, a.z + t * (b.z - a.z)});
    }
  }
  return result;
}

class Jaw : public Solid {
public:
  Jaw(const std::vector<double>& c)
      : m_x0(std::min(c[0], c[1])), m_x1(std::max(c[0], c[1])), m_cy(c[2]), m_cz(c[3]), m_r0(c[4]), m_r1(c[5]),
        m_width(c[6]), m_phaseDegrees(c[7]) {}

  bool touches(const Axes& tip, double r) const override {
    const double dx = std::max({m_x0 - tip[0], 0.0, tip[0] - m_x1});
    if (dx > r) return false;
    // The tool's footprint at the bar's nearest X slice spans w to each side in Y.
    const double w = std::sqrt(r * r - dx * dx);
    std::vector<Point> section = clipped(clipped(corners(tip[3]), tip[1] - w, true), tip[1] + w, false);
    if (section.empty()) return false;
    double top = section.front().z;
    for (const Point& p : section) top = std::max(top, p.z);
    // A tip below the bar touches too, since the tool reaches up from its tip.
    return tip[2] <= top;
  }

private:
  std::vector<Point> corners(double a) const {
    const double angle = (a + m_phaseDegrees) * kRadiansPerDegree;
    const Point u{std::cos(angle), std::sin(angle)};
    const Point v{-u.z, u.y};
    const double h = m_width / 2;
    const auto at = [&](double radial, double side) {
      return Point{m_cy + u.y * radial + v.y * side, m_cz + u.z * radial + v.z * side};
    };
    // The corners must go round the rectangle in order, because the clipping joins each one to the
    // next.
    return {at(m_r0, -h), at(m_r1, -h), at(m_r1, h), at(m_r0, h)};
  }

  double m_x0, m_x1, m_cy, m_cz, m_r0, m_r1, m_width, m_phaseDegrees;
};

}  // namespace

std::unique_ptr<Solid> makeJaw(const std::vector<double>& c) {
  if (c.size() != 8 || !(c[4] >= 0) || !(c[5] > c[4]) || !(c[6] > 0)) return nullptr;
  return std::make_unique<Jaw>(c);
}

}  // namespace sim
