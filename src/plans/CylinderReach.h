// How a plan's footprint lies on round stock in the rotary axis: what
// reaches into the chuck is refused, what reaches past the free end or lies
// beside the stock is named as lying off the material.
#pragma once

#include <QString>

#include "geode/shapes/box.h"
#include "plans/WorkplanSimulation.h"

struct CylinderReach {
  double intoChuck = 0;    // mm of the footprint past the stock's end in the chuck
  double pastFreeEnd = 0;  // mm of it past the free end
  // Across the axis, more of the footprint lies beside the stock than over
  // it, by besideWidth mm of its width (all of it when it misses the stock).
  bool beside = false;
  double besideWidth = 0;
  double width = 0;  // the footprint's, across the axis
};

// For a footprint and a cylinder body both about the plan's origin; nothing
// for an empty footprint or a body of another shape.
CylinderReach cylinderReach(const StockBody& body, const geode::Box2& footprint);

// The plan's sentences: null where the reach is within the stock.
QString intoChuckSentence(const CylinderReach& reach);
QString pastFreeEndSentence(const CylinderReach& reach);
QString besideStockSentence(const CylinderReach& reach);
