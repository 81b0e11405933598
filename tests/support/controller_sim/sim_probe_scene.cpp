#include "sim_probe_scene.h"

#include <algorithm>
#include <limits>

namespace sim {
namespace {

constexpr double kFar = 1e6;
constexpr double kSensorHalfWidth = 5, kSensorHeight = 20;

// The parameter in [0, 1] where the segment enters the box, by slabs.
std::optional<double> entry(const Axes& from, const Axes& to, const Box3& box) {
  double enter = 0, leave = 1;
  for (int i = 0; i < 3; ++i) {
    const double d = to[i] - from[i];
    if (d == 0) {
      if (from[i] < box.low[i] || from[i] > box.high[i]) return std::nullopt;
      continue;
    }
    double t0 = (box.low[i] - from[i]) / d, t1 = (box.high[i] - from[i]) / d;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return std::nullopt;
  }
  return enter;
}

}  // namespace

void ProbeScene::setBed(double topZ) { m_boxes.push_back(Box3{{-kFar, -kFar, -kFar}, {kFar, kFar, topZ}}); }

void ProbeScene::addStock(const Box3& box) { m_boxes.push_back(box); }

void ProbeScene::addSensor(double x, double y, double z) {
  m_boxes.push_back(Box3{{x - kSensorHalfWidth, y - kSensorHalfWidth, z - kSensorHeight},
                         {x + kSensorHalfWidth, y + kSensorHalfWidth, z}});
}

std::optional<Axes> ProbeScene::firstContact(const Axes& from, const Axes& to) const {
  double first = std::numeric_limits<double>::infinity();
  for (const Box3& box : m_boxes)
    if (auto t = entry(from, to, box)) first = std::min(first, *t);
  if (first > 1) return std::nullopt;
  Axes contact;
  for (int i = 0; i < kAxisCount; ++i) contact[i] = from[i] + first * (to[i] - from[i]);
  return contact;
}

}  // namespace sim
