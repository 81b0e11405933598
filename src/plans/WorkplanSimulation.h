// The pure parts of a workplan's simulation: the running-time estimate, the
// collision test and the collision sentence.
#pragma once

#include <QString>
#include <cstdint>

#include "frame/ValueMetaTypes.h"
#include "link/OTouchoffRelativePoint.h"

// Collision bits of a workplan.
enum CollisionBit : std::uint8_t {
  kCollisionBed = 1,      // the tip goes below the bed
  kDescendTooFar = 2,     // below the lower z travel limit
  kRetractTooFar = 4,     // above the upper z travel limit
  kCollisionFrame = 8,    // outside the x or y travel range
  // The work origin (the plan's zero, the stock's top) above the upper z
  // travel limit: the tool cannot be lifted over the stock.
  kStockOutOfReach = 16,
  // A rapid move ends inside the stock.
  kRapidIntoStock = 32,
};

// The stock as a solid in a plan's work coordinates (millimetres from the
// plan's origin): a box, or a cylinder about an axis parallel to X that
// fills the box's length and is inscribed in its Y-Z section.
struct StockBody {
  enum Shape : std::uint8_t { None, Box, Cylinder };
  Shape shape = None;
  geode::Vec3 min, max;

  double radius() const { return (max.y - min.y) / 2; }
  bool operator==(const StockBody& other) const {
    return shape == other.shape && min == other.min && max == other.max;
  }
  bool operator!=(const StockBody& other) const { return !(*this == other); }
};

// Whether the point lies inside the body by more than a thousandth of a
// millimetre: a move that stops on the surface is not inside.
bool insideStock(const StockBody& body, const geode::Vec3& point);

// Seconds shown for a program that takes t seconds on the simulated machine:
// (log10(t) / 10 + 1) * t * 1.4, and 0 for no motion (t <= 0 or not a
// number), where the formula gives no number.
double runningTimeEstimate(double seconds);

// The collision bits of the extents against the travel box (widened by
// 1e-6 mm), for a work origin derived from the preview origin, with the bed
// at `bedHeight` in the preview origin's frame. Empty extents
// give 0; a NaN in the travel box counts as outside. The stock is out of
// reach only against a z travel that is not empty.
std::uint8_t collisionFlagsOf(const geode::Box<qvd::MachineCoordinates>& extents,
                              const geode::Box<qvd::MachineCoordinates>& travel,
                              const OTouchoffRelativePoint& previewOrigin, const qvd::MachineCoordinates& workOrigin,
                              double bedHeight = 0);

// The sentence naming the collisions of `flags`, with a hint when a longer or
// shorter tool would avoid some; null for no collision. kStockOutOfReach
// has a sentence of its own.
QString collisionSentence(std::uint8_t flags, std::uint8_t shorterToolFlags, std::uint8_t longerToolFlags);

// Told of a workplan with kRapidIntoStock.
QString rapidIntoStockSentence();

// That the stock's top lies `aboveReachMm` above where the machine can lift
// the tool's tip, and what to change.
QString stockOutOfReachSentence(double aboveReachMm);
