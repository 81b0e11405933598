/*
 * Checks stock values read from a project against the ranges in the header and builds the sentence
 * that tells the user which values were refused and what was expected.
 */
#include "documents/StockLimits.h"

#include <cmath>

namespace StockLimits {

namespace {

// Both ends are included, and NaN or infinity fails. With kMinSize as low, 0.001 passes and 0 does
// not; with kMinOffset, -99.999 passes and -100 does not.
bool inRange(double value, double low) { return std::isfinite(value) && value >= low && value <= kMaxLength; }

// Locale-independent, short for huge values ("1e+308").
QString mm(double value) { return QString::number(value, 'g', 6); }

QString xyzText(const geode::Vec3& v) {
  return QStringLiteral("X %1, Y %2, Z %3 mm").arg(mm(v.x), mm(v.y), mm(v.z));
}

}  // namespace

QString rectangularStockProblem(const geode::Vec3& size, const geode::Vec3& offset) {
  const QString refused = QStringLiteral("The project's stock was not loaded, so your current stock is kept: ");
  // Size is checked first, so a project with both size and offset out of range reports only the
  // size.
  if (!inRange(size.x, kMinSize) || !inRange(size.y, kMinSize) || !inRange(size.z, kMinSize))
    return refused + QStringLiteral("its size must be from %1 to %2 mm on each axis, and the project gives %3.")
                         .arg(mm(kMinSize), mm(kMaxLength), xyzText(size));
  if (!inRange(offset.x, kMinOffset) || !inRange(offset.y, kMinOffset) || !inRange(offset.z, kMinOffset))
    return refused + QStringLiteral("its offset must be from %1 to %2 mm on each axis, and the project gives %3.")
                         .arg(mm(kMinOffset), mm(kMaxLength), xyzText(offset));
  return {};
}

QString cylindricalStockProblem(const geode::Vec2& size) {
  if (inRange(size.x, kMinSize) && inRange(size.y, kMinSize))
    return {};
  return QStringLiteral("The project's round stock was not loaded, so your current one is kept: its radius and "
                        "length must be from %1 to %2 mm, and the project gives radius %3 mm, length %4 mm.")
      .arg(mm(kMinSize), mm(kMaxLength), mm(size.x), mm(size.y));
}

}  // namespace StockLimits
