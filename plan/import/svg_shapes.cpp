/*
 * Turns the attributes of one SVG element into the fields from which the geometry methods later
 * build polygons and strokes. The BaseShape part is constructed first, because the lengths are
 * then read through the document that its style points to. Sizes and radii are normalized here, so
 * the geometry code can take a zero to mean that there is nothing to draw or no rounding. Path
 * data is the exception: it stays text and is parsed on request.
 */
#include "import/svg_shapes.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "import/svg_text.h"

namespace qvd {
namespace Svg {

namespace {

enum BaseKind { kNoBase = 0, kWidthBase = 1, kHeightBase = 2, kDiagonalBase = 3 };

// Numbers taken in pairs; an odd last number is dropped.
geode::Array<geode::Vec2> point_list(const std::string& text) {
  const std::vector<double> numbers = read_number_list(text);
  geode::Array<geode::Vec2> points;
  // Adding to i rather than subtracting from the unsigned size keeps an empty list from wrapping
  // round. "1 2 3" gives the single point (1, 2).
  for (size_t i = 0; i + 1 < numbers.size(); i += 2) points.append(geode::Vec2(numbers[i], numbers[i + 1]));
  return points;
}

// Whether a radius attribute is given with a value that is not negative.
bool has_radius(const xmlNode* element, const char* name, double value) {
  // The text is tested too, so that an explicit 0 counts as given: rx="0" ry="5" leaves a
  // rectangle's corners square.
  return !trim(attribute_text(element, name)).empty() && value >= 0;
}

}  // namespace

BaseShape::BaseShape(const xmlNode* element, const Style& parent)
    : id(attribute_text(element, "id")), style(element, parent) {}

Path::Path(const xmlNode* element, const Style& parent)
    : BaseShape(element, parent), data(attribute_text(element, "d")) {
  closed = false;
  for (int k = commands_after_closepath(data); k > 0; k--) style.document->note(Deviation::kCommandAfterClose);
}

// Parsed anew on each call, as the flattened points depend on the tolerance.
Subpaths Path::parse_subpaths(double tolerance) const {
  return parse_path_data(data, style.user_tolerance(tolerance));
}

Rect::Rect(const xmlNode* element, const Style& parent) : BaseShape(element, parent) {
  Document& d = *style.document;
  x = d.length_attribute(element, "x", kNoBase);
  y = d.length_attribute(element, "y", kNoBase);
  width = std::max(0.0, d.length_attribute(element, "width", kWidthBase));
  height = std::max(0.0, d.length_attribute(element, "height", kHeightBase));
  // A radius that is absent or negative (an error) is auto: the other one.
  rx = d.length_attribute(element, "rx", kWidthBase);
  ry = d.length_attribute(element, "ry", kHeightBase);
  const bool rx_auto = !has_radius(element, "rx", rx), ry_auto = !has_radius(element, "ry", ry);
  // With ry = 5 alone both become 5; with neither given both become 0.
  if (rx_auto) rx = ry_auto ? 0 : ry;
  if (ry_auto) ry = rx;
  // Limited only after the copying: for width 4, height 20 and rx = 5 alone, ry stays 5 while rx
  // drops to 2.
  rx = std::min(rx, width / 2);
  ry = std::min(ry, height / 2);
}

Circle::Circle(const xmlNode* element, const Style& parent) : BaseShape(element, parent) {
  Document& d = *style.document;
  cx = d.length_attribute(element, "cx", kNoBase);
  cy = d.length_attribute(element, "cy", kNoBase);
  r = std::max(0.0, d.length_attribute(element, "r", kDiagonalBase));
}

Ellipse::Ellipse(const xmlNode* element, const Style& parent) : BaseShape(element, parent) {
  Document& d = *style.document;
  cx = d.length_attribute(element, "cx", kNoBase);
  cy = d.length_attribute(element, "cy", kNoBase);
  rx = d.length_attribute(element, "rx", kWidthBase);
  ry = d.length_attribute(element, "ry", kHeightBase);
  const bool rx_auto = !has_radius(element, "rx", rx), ry_auto = !has_radius(element, "ry", ry);
  // Unlike a rectangle's, these radii have no upper limit; if both are auto they become 0 and
  // nothing is filled.
  if (rx_auto) rx = ry_auto ? 0 : ry;
  if (ry_auto) ry = rx;
}

Line::Line(const xmlNode* element, const Style& parent) : BaseShape(element, parent) {
  Document& d = *style.document;
  x1 = d.length_attribute(element, "x1", kNoBase);
  y1 = d.length_attribute(element, "y1", kNoBase);
  x2 = d.length_attribute(element, "x2", kNoBase);
  y2 = d.length_attribute(element, "y2", kNoBase);
  closed = false;
}

// The flag matters for the stroke; filling treats the points as a closed contour either way.
Polygon::Polygon(const xmlNode* element, const Style& parent, bool is_closed)
    : BaseShape(element, parent), points(point_list(attribute_text(element, "points"))) {
  closed = is_closed;
}

}  // namespace Svg
}  // namespace qvd
