/*
 * Turns a coordinate into the index of its grid cell, holding extreme values at int64_t's limits.
 */
#include "relief/flat_hash_map.h"

#include <climits>
#include <cmath>

namespace qvd::CT_Geometry {

int64_t gridIndex(double v, double cellSize) {
  const double c = std::floor(v / cellSize);
  if (!(c > -4e18)) return INT64_MIN;  // NaN included
  return c > 4e18 ? INT64_MAX : int64_t(c);
}

}  // namespace qvd::CT_Geometry
