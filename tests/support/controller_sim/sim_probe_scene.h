// What the simulated controller's probe can touch: the bed, a stock box and
// the tool-length sensor, all in machine coordinates. Without a scene every
// probe touches at its target.
#pragma once

#include <array>
#include <optional>
#include <vector>

namespace sim {

constexpr int kAxisCount = 6;  // x y z a b c
using Axes = std::array<double, kAxisCount>;

struct Box3 {
  std::array<double, 3> low, high;
};

class ProbeScene {
public:
  // A slab under the bed's top face.
  void setBed(double topZ);
  void addStock(const Box3& box);
  // A 10 x 10 mm post with its top face centred on (x, y, z).
  void addSensor(double x, double y, double z);
  bool empty() const { return m_boxes.empty(); }

  // Where the tool tip moving in a straight line from `from` to `to` first
  // touches something, or nothing when the path is clear. A tip already
  // touching stops where it is.
  std::optional<Axes> firstContact(const Axes& from, const Axes& to) const;

private:
  std::vector<Box3> m_boxes;
};

}  // namespace sim
