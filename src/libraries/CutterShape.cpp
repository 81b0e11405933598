#include "libraries/CutterShape.h"

#include <cmath>

#include "libraries/OMillTool.h"

namespace {

constexpr double kMaxSlope = 1000000;

}  // namespace

bool operator==(const CutterShape& a, const CutterShape& b) {
  return a.kind == b.kind && a.radius == b.radius && a.tipRadius == b.tipRadius &&
         a.slope == b.slope;
}

bool operator!=(const CutterShape& a, const CutterShape& b) { return !(a == b); }

CutterShape cutterShapeOf(const OMillTool& tool) {
  CutterShape shape;
  shape.radius = tool.maxCuttingRadius();
  switch (tool.group()) {
    case OMillTool::Group::Ballmill:
      shape.kind = CutterShape::BallEnd;
      break;
    case OMillTool::Group::Endmill:
      shape.kind = CutterShape::FlatEnd;
      break;
    case OMillTool::Group::Engraving: {
      shape.kind = CutterShape::Tapered;
      const auto& profile = tool.profile();
      shape.tipRadius = profile.empty() ? 0 : profile.back().x.x;
      // A bit as wide at the tip as above has no slope to speak of: cap it,
      // also when the division gives infinity or NaN.
      const double slope = tool.maxPassDepth() / (shape.radius - shape.tipRadius);
      shape.slope = std::isfinite(slope) && slope < kMaxSlope ? slope : kMaxSlope;
      break;
    }
    default:
      shape.kind = CutterShape::Other;
      break;
  }
  return shape;
}
