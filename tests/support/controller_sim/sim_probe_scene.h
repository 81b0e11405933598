// What the simulated controller's probe can touch: the bed, a stock box and
// the tool-length sensor, all in machine coordinates. Without a scene every
// probe touches at its target.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace sim {

constexpr int kAxisCount = 6;  // x y z a b c
using Axes = std::array<double, kAxisCount>;

struct Box3 {
  std::array<double, 3> low, high;
};

class Solid;

class ProbeScene {
public:
  // A slab under the bed's top face.
  void setBed(double topZ);
  void addStock(const Box3& box);
  // A 10 x 10 mm post with its top face centred on (x, y, z).
  void addSensor(double x, double y, double z);
  // Solids of the probing scenes (sim_probe_solids.h).
  void addSolid(std::shared_ptr<const Solid> solid);
  // The tool as a vertical cylinder of this radius standing on its tip.
  void setToolRadius(double radius) { m_toolRadius = radius; }
  bool empty() const { return m_boxes.empty() && m_solids.empty(); }

  // Where the tool tip moving in a straight line from `from` to `to` first
  // touches something, or nothing when the path is clear. A tip already
  // touching stops where it is.
  std::optional<Axes> firstContact(const Axes& from, const Axes& to) const;
  // Whether a tip moving in a straight line from `from` to `to` (every axis
  // together, a turn of A too) stands inside something by more than `depth`
  // anywhere after its start, sampled every 0.1 mm and every half degree:
  // it still touches there when moved that far along any of +-X, +-Y and
  // +Z. A tip resting on a face, or stopped where a probe touched, is not
  // inside; a move that starts inside counts by its end.
  bool sweepHolds(const Axes& from, const Axes& to, double depth) const;

private:
  // Marches along the path and bisects at the first overlap.
  std::optional<Axes> firstSolidContact(const Axes& from, const Axes& to) const;
  bool touchesAnything(const std::vector<std::unique_ptr<Solid>>& blocks, const Axes& tip) const;
  bool holdsAmong(const std::vector<std::unique_ptr<Solid>>& blocks, const Axes& tip, double depth) const;
  std::vector<std::unique_ptr<Solid>> blocks() const;

  std::vector<Box3> m_boxes;
  std::vector<std::shared_ptr<const Solid>> m_solids;
  double m_toolRadius = 0;
};

}  // namespace sim
