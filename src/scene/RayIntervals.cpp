#include "scene/RayIntervals.h"

#include <algorithm>
#include <limits>

namespace qvd {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Slab tests in the shape's own frame; an axis-parallel ray would give
// 0 * inf = NaN for an origin on a boundary plane, so it is decided apart.
template<class TV>
std::pair<double, double> slabInterval(const TV& size, const TV& origin, const TV& direction) {
  double entry = -kInfinity, exit = kInfinity;
  for (int i = 0; i < TV::m; i++) {
    if (direction[i] == 0) {
      if (!(0 <= origin[i] && origin[i] <= size[i])) return {kInfinity, -kInfinity};
      continue;
    }
    const double inverse = 1 / direction[i];
    double enter = (0 - origin[i]) * inverse, leave = (size[i] - origin[i]) * inverse;
    if (inverse < 0) std::swap(enter, leave);
    entry = std::max(entry, enter);
    exit = std::min(exit, leave);
  }
  return {entry, exit};
}

}  // namespace

std::pair<double, double> ray_box_interval(const geode::Frame3& box, const geode::Vec3& size,
                                           const geode::Vec3& origin, const geode::Vec3& direction) {
  return slabInterval(size, box.inverse_times(origin), box.r.inverse_times(direction));
}

std::pair<double, double> ray_rect_interval(const geode::Frame2& rect, const geode::Vec2& size,
                                            const geode::Vec2& origin, const geode::Vec2& direction) {
  return slabInterval(size, rect.inverse_times(origin), rect.r.inverse_times(direction));
}

}  // namespace qvd
