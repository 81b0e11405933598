#include "import/eagle_board_geometry.h"

namespace qvd {
namespace eagle {

void pour_polygon(CopperSide& copper, const std::string& signal, const Placement& placement, const Polygon& polygon) {
  const int layer = placement.mirror ? mirror_layer(polygon.layer) : polygon.layer;
  if (polygon.rank == 0) {
    if (copper.has_layer(layer)) append_placed_region(placement, copper.copper, polygon.covered_region());
    return;
  }
}

}  // namespace eagle
}  // namespace qvd
