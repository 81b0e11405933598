/*
 * Hands on a layer's arcs only when its reader reported no error.
 */
#include "operations/board_layers.h"

#include "geode/core/error.h"

namespace qvd {

geode::Nested<geode::CircleArc> board_layer_region(const ImportedLayer& layer) {
  if (!layer.error.empty()) throw geode::ValueError(layer.error);
  return layer.arcs;
}

}  // namespace qvd
