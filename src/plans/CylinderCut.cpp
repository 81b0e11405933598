#include "plans/CylinderCut.h"

#include <algorithm>
#include <cmath>

#include "motion/default_controller.h"
#include "motion/gcode_enums.h"
#include "motion/timed_motors.h"

namespace {

// Rates as given, with rotary rates where a workplan's snapshot has none:
// only where the tool goes counts here, not how long it takes.
qvd::MachineCoordinates withRotaryRates(qvd::MachineCoordinates rates) {
  for (int axis = 3; axis < 6; ++axis)
    if (!(rates[axis] > 0))
      rates[axis] = 1;
  return rates;
}

// Notes the depth of every feed move below the cylinder's surface, the
// cylinder given in work coordinates about the work origin.
class DepthWatchingMotors : public qvd::TimedMotors {
 public:
  DepthWatchingMotors(const SimulationInput& input, const StockBody& body)
      : TimedMotors(input.position, withRotaryRates(input.traverseRates), withRotaryRates(input.feedRates)),
        m_body(body),
        m_center((body.min.y + body.max.y) / 2, (body.min.z + body.max.z) / 2),
        m_workOrigin(input.state.fixture_offsets[1].xyz) {}

  void straight_feed(const qvd::MachineCoordinates& target, double seconds) override {
    const geode::Vec3 from = machine_position().xyz - m_workOrigin;
    TimedMotors::straight_feed(target, seconds);
    noteLine(from, machine_position().xyz - m_workOrigin);
  }
  void arc_feed(double q, const qvd::MachineCoordinates& end, double seconds, qvd::ActivePlane plane) override {
    // The one move's extents, as the base keeps them for the whole run.
    const geode::Vec3 low = extents_min.xyz, high = extents_max.xyz;
    extents_min.xyz = extents_max.xyz = machine_position().xyz;
    TimedMotors::arc_feed(q, end, seconds, plane);
    noteBox(extents_min.xyz - m_workOrigin, extents_max.xyz - m_workOrigin);
    extents_min.xyz = cwise_min(low, extents_min.xyz);
    extents_max.xyz = cwise_max(high, extents_max.xyz);
  }

  double deepest = 0;

 private:
  void noteDepth(double y, double z) {
    const double depth = m_body.radius() - std::hypot(y - m_center.x, z - m_center.y);
    deepest = std::max(deepest, depth);
  }
  // The point of the segment over the stock's length nearest the axis.
  void noteLine(const geode::Vec3& a, const geode::Vec3& b) {
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x;
    if (dx == 0) {
      if (a.x < m_body.min.x || a.x > m_body.max.x)
        return;
    } else {
      const double ta = (m_body.min.x - a.x) / dx, tb = (m_body.max.x - a.x) / dx;
      t0 = std::max(t0, std::min(ta, tb));
      t1 = std::min(t1, std::max(ta, tb));
      if (!(t0 <= t1))
        return;
    }
    const geode::Vec2 p(a.y - m_center.x, a.z - m_center.y);
    const geode::Vec2 d(b.y - a.y, b.z - a.z);
    const double length2 = d.sqr_magnitude();
    const double t = length2 > 0 ? std::clamp(-dot(p, d) / length2, t0, t1) : t0;
    noteDepth(a.y + t * d.x, a.z + t * d.y);
  }
  // The point of the box nearest the axis, where the box lies over the stock.
  void noteBox(const geode::Vec3& low, const geode::Vec3& high) {
    if (high.x < m_body.min.x || low.x > m_body.max.x)
      return;
    noteDepth(std::clamp(m_center.x, low.y, high.y), std::clamp(m_center.y, low.z, high.z));
  }

  const StockBody m_body;
  const geode::Vec2 m_center;  // the axis in Y and Z
  const geode::Vec3 m_workOrigin;
};

}  // namespace

CylinderCut cylinderCutOf(const qvd::SharedBlocks& blocks, const SimulationInput& input, const StockBody& body) {
  CylinderCut cut;
  if (body.shape != StockBody::Cylinder)
    return cut;
  DepthWatchingMotors motors(input, body);
  qvd::DefaultController controller(motors, input.state);
  controller.wrap_rotary = false;
  for (const qvd::GCodeBlock& block : blocks) {
    cut.turnsAxis = cut.turnsAxis || block.params.has(qvd::ParamName::A);
    block.execute(controller);
  }
  cut.deepest = motors.deepest;
  return cut;
}
