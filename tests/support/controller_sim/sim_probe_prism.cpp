/*
 * Models an upright polygon that an upright tool may meet. The factory turns and places the
 * corners once, so the touch test works in machine coordinates: it checks the tip's height, then
 * whether the tool's axis is within the outline or no further from an edge than the tool's radius.
 */
#include "sim_probe_prism.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sim {
namespace {

struct Point {
  double x, y;
};

// Distance from p to the segment a-b.
double segmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  // Two equal corners in a row make an edge of no length; t = 0 then measures to that corner
  // instead of dividing by zero.
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

class Prism : public Solid {
public:
  Prism(std::vector<Point> corners, double z0, double z1)
      : m_corners(std::move(corners)), m_z0(std::min(z0, z1)), m_z1(std::max(z0, z1)) {}

  bool touches(const Axes& tip, double r) const override {
    if (tip[2] > m_z1 || tip[2] < m_z0) return false;
    const Point p{tip[0], tip[1]};
    // The edge distance alone would miss a tool standing deep within the outline.
    return inside(p) || edgeDistance(p) <= r;
  }

private:
  // Even-odd crossing test.
  bool inside(Point p) const {
    bool in = false;
    for (size_t i = 0, j = m_corners.size() - 1; i < m_corners.size(); j = i++) {
      const Point a = m_corners[i], b = m_corners[j];
      // The first test passes only when the edge's ends lie on either side of p.y, so level edges
      // are skipped and the division is never by zero.
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    return in;
  }
  double edgeDistance(Point p) const {
    double nearest = INFINITY;
    for (size_t i = 0, j = m_corners.size() - 1; i < m_corners.size(); j = i++)
      nearest = std::min(nearest, segmentDistance(p, m_corners[j], m_corners[i]));
    return nearest;
  }

  std::vector<Point> m_corners;
  double m_z0, m_z1;
};

}  // namespace

std::unique_ptr<Solid> makePrism(const std::vector<double>& values) {
  constexpr size_t kHead = 5;
  // Three corners need 11 values; 12 are refused because they leave half a pair.
  if (values.size() < kHead + 6 || (values.size() - kHead) % 2 != 0) return nullptr;
  const double x = values[0], y = values[1], turn = values[2] * M_PI / 180;
  const double c = std::cos(turn), s = std::sin(turn);
  std::vector<Point> corners;
  for (size_t i = kHead; i < values.size(); i += 2) {
    const double px = values[i], py = values[i + 1];
    corners.push_back({x + c * px - s * py, y + s * px + c * py});
  }
  return std::make_unique<Prism>(std::move(corners), values[3], values[4]);
}

}  // namespace sim
