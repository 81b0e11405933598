/*
 * Judges a simulated plan against the machine's limits and puts the outcome into words.
 * collisionFlagsOf turns the extents of a run into a set of bits, and collisionSentence turns such
 * bits into text, comparing them with the bits of a shorter and a longer tool. Two bits are left
 * out of that sentence and have functions of their own for their text. insideStock is a separate
 * point test that the bit computation does not use. No function here keeps state, so they can be
 * called in any order.
 */
#include "plans/WorkplanSimulation.h"

#include <cmath>
#include <string>

namespace {

constexpr double kSimulationTolerance = 0.000001;
constexpr double kInsideMargin = 0.001;

// The negated comparison makes a NaN bound count as empty, just like a minimum above its maximum
// on a single axis.
bool isEmptyExtents(const geode::Box<qvd::MachineCoordinates>& box) {
  for (int axis = 0; axis < 3; axis++)
    if (!(box.min.xyz[axis] <= box.max.xyz[axis]))
      return true;
  return false;
}

}  // namespace

double runningTimeEstimate(double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds))
    return 0;
  // For 100 s the logarithm is 2, so the factor is 1.2 and the result 1.2 * 100 * 1.4 = 168 s.
  const double estimate = (std::log10(seconds) / 10 + 1) * seconds * 1.4;
  // Below 1e-10 s the logarithm turns the factor negative.
  return estimate > 0 ? estimate : 0;
}

std::uint8_t collisionFlagsOf(const geode::Box<qvd::MachineCoordinates>& extents,
                              const geode::Box<qvd::MachineCoordinates>& travel,
                              const OTouchoffRelativePoint& previewOrigin, const qvd::MachineCoordinates& workOrigin,
                              double bedHeight) {
  if (isEmptyExtents(extents))
    return 0;
  const geode::Vec3 lo = travel.min.xyz - geode::Vec3(kSimulationTolerance, kSimulationTolerance, kSimulationTolerance);
  const geode::Vec3 hi = travel.max.xyz + geode::Vec3(kSimulationTolerance, kSimulationTolerance, kSimulationTolerance);
  const geode::Vec3& low = extents.min.xyz;
  const geode::Vec3& high = extents.max.xyz;
  // The bed test works in the preview origin's frame. With previewOrigin.z 10, workOrigin z -30
  // and low.z -45 the tip reaches 10 + 30 - 45 = -5, which is under a bed at 0.
  std::uint8_t flags = 0;
  // The tool offset used plus the lowest z reached.
  if (previewOrigin.z - workOrigin.xyz.z + low.z < bedHeight - kSimulationTolerance)
    flags |= kCollisionBed;
  // Written as "not inside" so a NaN travel bound counts as outside.
  const bool insideX = low.x >= lo.x && high.x <= hi.x;
  const bool insideY = low.y >= lo.y && high.y <= hi.y;
  if (!insideX || !insideY)
    flags |= kCollisionFrame;
  if (lo.z > low.z)
    flags |= kDescendTooFar;
  if (high.z > hi.z)
    flags |= kRetractTooFar;
  // An empty or NaN z travel fails the first comparison, so it cannot raise this bit.
  if (lo.z <= hi.z && workOrigin.xyz.z > hi.z)
    flags |= kStockOutOfReach;
  return flags;
}

bool insideStock(const StockBody& body, const geode::Vec3& point) {
  if (body.shape == StockBody::None)
    return false;
  // Negated so that a NaN x is outside. A body no thicker than twice the margin contains no point.
  if (!(point.x > body.min.x + kInsideMargin && point.x < body.max.x - kInsideMargin))
    return false;
  if (body.shape == StockBody::Box)
    return point.y > body.min.y + kInsideMargin && point.y < body.max.y - kInsideMargin &&
           point.z > body.min.z + kInsideMargin && point.z < body.max.z - kInsideMargin;
  // The radius comes from the Y extent alone. With y from -10 to 10 a point must lie less than
  // 9.999 from the axis.
  const double r = body.radius();
  const geode::Vec3 center = (body.min + body.max) / 2;
  return std::hypot(point.y - center.y, point.z - center.z) < r - kInsideMargin;
}

QString collisionSentence(std::uint8_t flags, std::uint8_t shorterToolFlags, std::uint8_t longerToolFlags) {
  // Flags holding just these two bits become 0 here and give a null string, and they cannot
  // trigger a tool hint further down.
  flags &= std::uint8_t(~(kStockOutOfReach | kRapidIntoStock));
  if (flags == 0)
    return QString();
  std::string text = "Toolpath may cause";
  const bool descend = flags & kDescendTooFar;
  const bool retract = flags & kRetractTooFar;
  const bool bed = flags & kCollisionBed;
  const bool frame = flags & kCollisionFrame;
  // Each fragment brings its own leading space, so any combination joins up. Flags 3 give
  // "Toolpath may cause spindle to descend too far as well as collisions with bed."
  if (descend || retract) {
    text += " spindle to";
    if (descend)
      text += " descend";
    if (descend && retract)
      text += " and";
    if (retract)
      text += " retract";
    text += " too far";
    if (bed || frame)
      text += " as well as";
  }
  if (bed || frame) {
    text += " collisions with";
    if (bed)
      text += " bed";
    if (bed && frame)
      text += " and";
    if (frame)
      text += " frame";
  }
  text += ".";
  // A tool helps if at least one present bit is missing from its flags, even if it brings new
  // ones. With flags 2, longer 0 and shorter 2, the longer tool alone is suggested.
  const bool longerHelps = flags & ~longerToolFlags;
  const bool shorterHelps = flags & ~shorterToolFlags;
  if (longerHelps && shorterHelps)
    text += "\nUsing a longer or shorter tool might help.";
  else if (longerHelps)
    text += "\nUsing a longer tool might help.";
  else if (shorterHelps)
    text += "\nUsing a shorter tool might help.";
  return QString::fromStdString(text);
}

QString rapidIntoStockSentence() {
  return QStringLiteral(
      "A rapid move ends inside the stock: the tool would be driven into the material at full speed. Check the "
      "stock's size and the plan's place on it, and that the program's safe heights clear the stock's top.");
}

QString stockOutOfReachSentence(double aboveReachMm) {
  return QStringLiteral(
             "The stock's top is out of the machine's reach: with the spindle at the top of its travel, the tool's "
             "tip is still %1 mm below it, so no cut can be made as planned. Check the stock's thickness and what it "
             "rests on in MATERIAL SETUP: use thinner stock, rest it lower (on the bed or a lower vise step), or fit "
             "the tool further up in the collet.")
      .arg(QString::number(aboveReachMm, 'f', 2));
}
