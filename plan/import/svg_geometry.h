#pragma once
// What the rest of the system asks of an SVG drawing: its stroke and fill
// areas in millimetres, all together or one region per shape and paint.
// Queries throw geode::ValueError, with a sentence for the user, for shapes
// too large to convert at the tolerance or with coordinates out of range.

#include <string>
#include <vector>

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "import/svg_color_region.h"
#include "import/svg_document.h"

namespace qvd {
namespace Svg {

// The stroke region and then the fill region of every drawn shape, in
// document order, without a union between them.
geode::Nested<geode::CircleArc> document_arcs(const Document& document, double tolerance);
// The stroke colour region and then the fill colour region of every drawn
// shape: two entries per shape, empty ones included.
std::vector<ColorRegion> shape_regions(const Document& document, double tolerance);

// The area covered by both regions (each read as the area its contours wind
// around at least once).
geode::Nested<geode::CircleArc> intersect_regions(const geode::Nested<geode::CircleArc>& a,
                                                  const geode::Nested<geode::CircleArc>& b);
// The stroke (fill) regions of every shape with the id, appended in order.
geode::Nested<geode::CircleArc> stroke_regions_with_id(const Containers& containers, const std::string& id,
                                                       double tolerance);
geode::Nested<geode::CircleArc> fill_regions_with_id(const Containers& containers, const std::string& id,
                                                     double tolerance);

}  // namespace Svg
}  // namespace qvd
