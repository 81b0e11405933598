// A board plan's layers as the readers give them, checked before planning.
#pragma once

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "import/imported_layer.h"

namespace qvd {

// The layer's region. Throws geode::ValueError with the reader's own message
// when the reader reported an error: a layer read only in part is never
// planned. Warnings pass: the reader skipped that input and kept the rest.
geode::Nested<geode::CircleArc> board_layer_region(const ImportedLayer& layer);

}  // namespace qvd
