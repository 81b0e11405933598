/*
 * Turns a text form into a solid and supplies the basic shapes. The text is split into a kind and
 * a list of numbers, and a shape is built only when the count and ranges fit. Each shape then
 * answers the same question, whether an upright tool with its tip at a point overlaps it, mostly
 * by comparing the tip's height and widening the outline by the tool's radius. Blocks with a
 * cavity start from the plain block's answer and take the cavity away.
 */
#include "sim_probe_solids.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sim_json.h"
#include "sim_probe_jaw.h"
#include "sim_probe_pin.h"
#include "sim_probe_prism.h"

namespace sim {
namespace {

// Distance in XY from a point to a rectangle (0 inside).
double rectDistance(double x, double y, double x0, double y0, double x1, double y1) {
  // At most one of the outer terms is positive. For x = 12 and a side from 0 to 10 this gives 2;
  // between the ends it gives 0.
  const double dx = std::max({x0 - x, 0.0, x - x1});
  const double dy = std::max({y0 - y, 0.0, y - y1});
  return std::hypot(dx, dy);
}

class Block : public Solid {
public:
  explicit Block(const Box3& box) : m_box(box) {}
  bool touches(const Axes& tip, double r) const override {
    return tip[2] <= m_box.high[2] && tip[2] >= m_box.low[2] &&
           rectDistance(tip[0], tip[1], m_box.low[0], m_box.low[1], m_box.high[0], m_box.high[1]) <= r;
  }

protected:
  Box3 m_box;
};

class Boss : public Solid {
public:
  Boss(double cx, double cy, double radius, double top) : m_cx(cx), m_cy(cy), m_radius(radius), m_top(top) {}
  bool touches(const Axes& tip, double r) const override {
    // There is no lower limit, so a tip at any height below the top can touch.
    return tip[2] <= m_top && std::hypot(tip[0] - m_cx, tip[1] - m_cy) <= m_radius + r;
  }

private:
  double m_cx, m_cy, m_radius, m_top;
};

// A block with a cavity: the tool is clear of the material while it stands
// wholly inside the cavity above its floor.
class BoredBlock : public Block {
public:
  BoredBlock(const Box3& box, double floor) : Block(box), m_floor(floor) {}
  bool touches(const Axes& tip, double r) const override {
    if (!Block::touches(tip, r)) return false;
    // A tip exactly at the floor's height touches, so a plunge stops on the floor.
    return !(tip[2] > m_floor && fitsInCavity(tip, r));
  }

protected:
  virtual bool fitsInCavity(const Axes& tip, double r) const = 0;

private:
  double m_floor;
};

class Bore : public BoredBlock {
public:
  Bore(const Box3& box, double cx, double cy, double radius, double floor)
      : BoredBlock(box, floor), m_cx(cx), m_cy(cy), m_radius(radius) {}

private:
  bool fitsInCavity(const Axes& tip, double r) const override {
    // Strict, so a tool that just reaches the wall touches it. A radius 2 tool in a radius 5 bore
    // is clear while its axis is less than 3 from the centre; a tool as wide as the bore never
    // fits.
    return std::hypot(tip[0] - m_cx, tip[1] - m_cy) < m_radius - r;
  }
  double m_cx, m_cy, m_radius;
};

class Pocket : public BoredBlock {
public:
  Pocket(const Box3& box, double x0, double y0, double x1, double y1, double floor)
      : BoredBlock(box, floor), m_x0(x0), m_y0(y0), m_x1(x1), m_y1(y1) {}

private:
  bool fitsInCavity(const Axes& tip, double r) const override {
    return tip[0] - r > m_x0 && tip[0] + r < m_x1 && tip[1] - r > m_y0 && tip[1] + r < m_y1;
  }
  double m_x0, m_y0, m_x1, m_y1;
};

class Rod : public Solid {
public:
  Rod(double x0, double x1, double cy, double cz, double radius)
      : m_x0(std::min(x0, x1)), m_x1(std::max(x0, x1)), m_cy(cy), m_cz(cz), m_radius(radius) {}
  bool touches(const Axes& tip, double r) const override {
    return rodTouches(tip, r, m_x0, m_x1, m_cy, m_cz, m_radius);
  }

private:
  double m_x0, m_x1, m_cy, m_cz, m_radius;
};

std::vector<double> numbersOf(std::string_view text) {
  std::vector<double> values;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::optional<double> value = parseNumber(std::string(text.substr(0, comma)));
    // One bad number empties the whole list, which then fails every count check made on it.
    if (!value || !std::isfinite(*value)) return {};
    values.push_back(*value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return values;
}

Box3 boxOf(const std::vector<double>& c) {
  // Sorting each pair lets the text give any two opposite corners; the touch tests rely on low not
  // exceeding high.
  return Box3{{std::min(c[0], c[3]), std::min(c[1], c[4]), std::min(c[2], c[5])},
              {std::max(c[0], c[3]), std::max(c[1], c[4]), std::max(c[2], c[5])}};
}

}  // namespace

// The tool's footprint at the X slice nearest its axis reaches w to each
// side in Y; the rod's highest point under that span decides.
bool rodTouches(const Axes& tip, double r, double x0, double x1, double cy, double cz, double radius) {
  const double dx = std::max({x0 - tip[0], 0.0, tip[0] - x1});
  if (dx > r) return false;
  // The return above keeps the root real. A radius 5 tool whose axis is 3 beyond the rod's end
  // covers 4 to each side there.
  const double w = std::sqrt(r * r - dx * dx);
  // Distance in Y from the rod's axis to the nearest point under the tool, or 0 when the tool
  // spans the axis.
  const double dy = std::max(0.0, std::abs(tip[1] - cy) - w);
  if (dy > radius) return false;
  // Height of the rod's surface at that distance: radius 5 and dy 3 put it 4 above cz. A tip lower
  // than the rod touches as well, because the tool reaches up through it.
  return tip[2] <= cz + std::sqrt(radius * radius - dy * dy);
}

std::unique_ptr<Solid> makeBlock(const Box3& box) { return std::make_unique<Block>(box); }

std::unique_ptr<Solid> parseSolid(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return nullptr;
  const std::string_view kind = text.substr(0, colon);
  const std::vector<double> c = numbersOf(text.substr(colon + 1));
  // Counts must match exactly, so a missing or extra value falls through to null.
  if (kind == "box" && c.size() == 6) return std::make_unique<Block>(boxOf(c));
  if (kind == "boss" && c.size() == 4 && c[2] > 0) return std::make_unique<Boss>(c[0], c[1], c[2], c[3]);
  if (kind == "bore" && c.size() == 10 && c[8] > 0) return std::make_unique<Bore>(boxOf(c), c[6], c[7], c[8], c[9]);
  if (kind == "pocket" && c.size() == 11)
    return std::make_unique<Pocket>(boxOf(c), std::min(c[6], c[8]), std::min(c[7], c[9]), std::max(c[6], c[8]),
                                    std::max(c[7], c[9]), c[10]);
  if (kind == "rod" && c.size() == 5 && c[4] > 0) return std::make_unique<Rod>(c[0], c[1], c[2], c[3], c[4]);
  // The last three kinds check their own counts and ranges and may return null themselves.
  if (kind == "pin") return makeGaugePin(c);
  if (kind == "jaw") return makeJaw(c);
  if (kind == "prism") return makePrism(c);
  return nullptr;
}

}  // namespace sim
