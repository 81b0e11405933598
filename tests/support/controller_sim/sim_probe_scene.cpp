/*
 * Finds where a straight move first touches the scene, and whether a move passes deeper into it
 * than a given depth. With no solids and a zero tool radius, contact is solved exactly against the
 * boxes; otherwise the path is sampled and the boxes are turned into solids, so that one touch
 * test covers both. The depth check always samples.
 */
#include "sim_probe_scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sim_probe_solids.h"

namespace sim {
namespace {

constexpr double kFar = 1e6;
constexpr double kSensorHalfWidth = 5, kSensorHeight = 20;

// The parameter in [0, 1] where the segment enters the box, by slabs.
std::optional<double> entry(const Axes& from, const Axes& to, const Box3& box) {
  double enter = 0, leave = 1;
  for (int i = 0; i < 3; ++i) {
    const double d = to[i] - from[i];
    // The move runs parallel to these two faces, so it can't cross them and the division below
    // would be by zero. It must already lie between them.
    if (d == 0) {
      if (from[i] < box.low[i] || from[i] > box.high[i]) return std::nullopt;
      continue;
    }
    double t0 = (box.low[i] - from[i]) / d, t1 = (box.high[i] - from[i]) / d;
    // A move down an axis meets the high face first. From z = 10 to z = 0 with faces at -6 and 4,
    // the fractions 1.6 and 0.6 swap, and the box is entered at 0.6.
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return std::nullopt;
  }
  // Stays 0 when the start is already in the box, so contact is at the start.
  return enter;
}

}  // namespace

void ProbeScene::setBed(double topZ) { m_boxes.push_back(Box3{{-kFar, -kFar, -kFar}, {kFar, kFar, topZ}}); }

void ProbeScene::addStock(const Box3& box) { m_boxes.push_back(box); }

void ProbeScene::addSensor(double x, double y, double z) {
  m_boxes.push_back(Box3{{x - kSensorHalfWidth, y - kSensorHalfWidth, z - kSensorHeight},
                         {x + kSensorHalfWidth, y + kSensorHalfWidth, z}});
}

void ProbeScene::addSolid(std::shared_ptr<const Solid> solid) { m_solids.push_back(std::move(solid)); }

std::optional<Axes> ProbeScene::firstContact(const Axes& from, const Axes& to) const {
  if (!m_solids.empty() || m_toolRadius > 0) return firstSolidContact(from, to);
  double first = std::numeric_limits<double>::infinity();
  for (const Box3& box : m_boxes)
    if (auto t = entry(from, to, box)) first = std::min(first, *t);
  // Still infinity when no box was hit.
  if (first > 1) return std::nullopt;
  Axes contact;
  // The rotary axes stop at the same fraction of their travel as X, Y and Z.
  for (int i = 0; i < kAxisCount; ++i) contact[i] = from[i] + first * (to[i] - from[i]);
  return contact;
}

std::optional<Axes> ProbeScene::firstSolidContact(const Axes& from, const Axes& to) const {
  constexpr double kStepMm = 0.02;
  const std::vector<std::unique_ptr<Solid>> solidBlocks = blocks();
  const auto at = [&](double t) {
    Axes p;
    for (int i = 0; i < kAxisCount; ++i) p[i] = from[i] + t * (to[i] - from[i]);
    return p;
  };
  const auto touching = [&](double t) { return touchesAnything(solidBlocks, at(t)); };
  if (touching(0)) return from;
  const double length = std::hypot(to[0] - from[0], to[1] - from[1], to[2] - from[2]);
  // Steps follow the XYZ length only, so a pure turn of A gets one step and is tested at its end.
  // A 1 mm move gets about 50.
  const int steps = std::max(1, static_cast<int>(std::ceil(length / kStepMm)));
  for (int i = 1; i <= steps; ++i) {
    double hi = double(i) / steps;
    if (!touching(hi)) continue;
    double lo = double(i - 1) / steps;
    // Throughout the halving lo is clear and hi touches; the start and the earlier samples were
    // found clear. Returning hi therefore gives a position that counts as touching.
    for (int k = 0; k < 60; ++k) {
      const double mid = (lo + hi) / 2;
      (touching(mid) ? hi : lo) = mid;
    }
    return at(hi);
  }
  return std::nullopt;
}

bool ProbeScene::touchesAnything(const std::vector<std::unique_ptr<Solid>>& blocks, const Axes& tip) const {
  for (const auto& block : blocks)
    if (block->touches(tip, m_toolRadius)) return true;
  for (const auto& solid : m_solids)
    if (solid->touches(tip, m_toolRadius)) return true;
  return false;
}

std::vector<std::unique_ptr<Solid>> ProbeScene::blocks() const {
  std::vector<std::unique_ptr<Solid>> result;
  // Callers build these once per query and pass them down, so the many samples along a path don't
  // each rebuild them.
  for (const Box3& box : m_boxes) result.push_back(makeBlock(box));
  return result;
}

bool ProbeScene::holdsAmong(const std::vector<std::unique_ptr<Solid>>& blocks, const Axes& tip, double depth) const {
  if (!touchesAnything(blocks, tip)) return false;
  static constexpr int kShifts[5][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
  // One clear shift is enough to say no. With a depth of 0.1, a tip 0.05 under a top face comes
  // clear when raised, so it doesn't count.
  for (const auto& shift : kShifts) {
    Axes moved = tip;
    for (int i = 0; i < 3; ++i) moved[i] += shift[i] * depth;
    if (!touchesAnything(blocks, moved)) return false;
  }
  return true;
}

bool ProbeScene::sweepHolds(const Axes& from, const Axes& to, double depth) const {
  constexpr double kStepMm = 0.1, kStepDegrees = 0.5;
  const std::vector<std::unique_ptr<Solid>> solidBlocks = blocks();
  // A move out of what it started in (a probe left inside a wall, lifted
  // clear) counts by where it ends.
  if (holdsAmong(solidBlocks, from, depth)) return holdsAmong(solidBlocks, to, depth);
  const double length = std::hypot(to[0] - from[0], to[1] - from[1], to[2] - from[2]);
  double turn = 0;
  for (int i = 3; i < kAxisCount; ++i) turn = std::max(turn, std::abs(to[i] - from[i]));
  // The finer demand wins: 10 mm with a 90 degree turn needs about 100 steps for the length and
  // 180 for the turn, so it takes 180.
  const int steps = std::max(1, static_cast<int>(std::ceil(std::max(length / kStepMm, turn / kStepDegrees))));
  for (int k = 1; k <= steps; ++k) {
    const double t = double(k) / steps;
    Axes p;
    for (int i = 0; i < kAxisCount; ++i) p[i] = from[i] + t * (to[i] - from[i]);
    if (holdsAmong(solidBlocks, p, depth)) return true;
  }
  return false;
}

}  // namespace sim
