/*
 * Models a rod whose centre circles the rotation axis as A turns: each touch test works out the
 * centre for the tip's A angle and leaves the overlap itself to the shared rod test.
 */
#include "sim_probe_pin.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;

class GaugePin : public Solid {
public:
  GaugePin(double x0, double x1, double cy, double cz, double radius, double runOut, double phaseDegrees)
      : m_x0(std::min(x0, x1)), m_x1(std::max(x0, x1)), m_cy(cy), m_cz(cz), m_radius(radius), m_runOut(runOut),
        m_phaseDegrees(phaseDegrees) {}
  bool touches(const Axes& tip, double r) const override {
    // With A at 30 and a phase of 60 the angle is 90 degrees, which puts the centre m_runOut above
    // the rotation axis in Z.
    const double angle = (tip[3] + m_phaseDegrees) * kRadiansPerDegree;
    return rodTouches(tip, r, m_x0, m_x1, m_cy + m_runOut * std::cos(angle), m_cz + m_runOut * std::sin(angle),
                      m_radius);
  }

private:
  double m_x0, m_x1, m_cy, m_cz, m_radius, m_runOut, m_phaseDegrees;
};

}  // namespace

std::unique_ptr<Solid> makeGaugePin(const std::vector<double>& c) {
  if (c.size() != 7 || !(c[4] > 0) || !(c[5] >= 0)) return nullptr;
  return std::make_unique<GaugePin>(c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
}

}  // namespace sim
