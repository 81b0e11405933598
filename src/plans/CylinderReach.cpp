/*
 * Measures how far a plan's footprint leaves round stock lying along X, and words the result for
 * the user. cylinderReach fills one CylinderReach, and each sentence function reads it and returns
 * an empty string when its case does not apply.
 */
#include "plans/CylinderReach.h"

#include <algorithm>

#include "plans/LengthText.h"

namespace {

// How far a plan may reach past the stock's ends before it is said to lie off it.
constexpr double kOffMaterialTolerance = 0.01;

}  // namespace

CylinderReach cylinderReach(const StockBody& body, const geode::Box2& footprint) {
  CylinderReach reach;
  if (body.shape != StockBody::Cylinder || footprint.empty())
    return reach;
  reach.intoChuck = std::max(0.0, body.min.x - footprint.min.x);
  reach.pastFreeEnd = std::max(0.0, footprint.max.x - body.max.x);
  reach.width = footprint.max.y - footprint.min.y;
  // The overlap in Y of plan and stock. A plan counts as beside when hardly any of it overlaps or
  // when more lies off than on: with the plan from 10 to 40 and the stock from -20 to 20, 10
  // overlaps and 20 does not, so it does.
  const double over = std::max(0.0, std::min(footprint.max.y, body.max.y) - std::max(footprint.min.y, body.min.y));
  reach.besideWidth = reach.width - over;
  reach.beside = over <= kOffMaterialTolerance || reach.besideWidth > over;
  return reach;
}

QString intoChuckSentence(const CylinderReach& reach) {
  if (!(reach.intoChuck > kOffMaterialTolerance))
    return QString();
  return QStringLiteral("The plan lies off the material: it reaches %1 past the stock's end in the chuck, where the "
                        "tool would cut into the jaws. Make the X offset in PLAN SETUP smaller, so that the plan lies "
                        "on the stock.")
      .arg(mm(reach.intoChuck));
}

QString pastFreeEndSentence(const CylinderReach& reach) {
  if (!(reach.pastFreeEnd > kOffMaterialTolerance))
    return QString();
  return QStringLiteral("The plan lies off the material: it reaches %1 past the free end of the stock. Make the X "
                        "offset in PLAN SETUP larger, so that the plan lies on the stock.")
      .arg(mm(reach.pastFreeEnd));
}

QString besideStockSentence(const CylinderReach& reach) {
  if (!reach.beside)
    return QString();
  // Tells a plan wholly off the stock, within the tolerance, from one partly over it, where the
  // widths are worth stating.
  if (reach.besideWidth >= reach.width - kOffMaterialTolerance)
    return QStringLiteral("The plan lies off the material: it lies beside the round stock, not over it. Set the Y "
                          "offset in PLAN SETUP nearer 0.");
  return QStringLiteral("The plan lies off the material: %1 of its %2 across the axis lies beside the round stock, "
                        "not over it. Set the Y offset in PLAN SETUP nearer 0, or make the plan narrower.")
      .arg(mm(reach.besideWidth), mm(reach.width));
}
