// The ranges the material fields accept for the stock's size and offset,
// which a stock read from a bundle must keep too.
#pragma once

#include <QString>

#include "frame/ValueMetaTypes.h"

namespace StockLimits {

constexpr double kMinSize = 0.001;
constexpr double kMinOffset = -99.999;
constexpr double kMaxLength = 999.99;

// Empty when every size and offset (millimetres) is a number in range;
// otherwise the sentence that tells the user why the stock was not taken.
QString rectangularStockProblem(const geode::Vec3& size, const geode::Vec3& offset);
// x the radius, y the length.
QString cylindricalStockProblem(const geode::Vec2& size);

}  // namespace StockLimits
