#pragma once
// Presentation state of one SVG element: paint, stroke settings, fill rule,
// display, mask and the transform from its user units to millimetres.

#include <libxml/tree.h>

#include <cstdint>
#include <string>

#include "geode/math/matrix.h"
#include "geode/math/nested.h"
#include "geode/math/vector.h"

namespace qvd {
namespace Svg {

class Document;

struct Style {
  // Maps the element's user units (x, y, 1) to the document's millimetres.
  geode::Matrix<double, 3> transform = geode::Matrix<double, 3>::identity();
  double stroke_width = 1;  // user units
  bool filled = true;
  bool stroked = false;
  bool displayed = true;
  // Under a singular (or out-of-range) transform: the element has no area,
  // so neither it nor anything below it is drawn.
  bool collapsed = false;
  bool has_mask = false;
  bool in_mask = false;
  std::int32_t stroke_color = 0;  // 0xRRGGBB
  std::int32_t fill_color = 0;
  std::int32_t fill_rule = 0;  // 0 nonzero, 1 evenodd
  std::int32_t line_cap = 0;   // 0 butt, 1 round, 2 square
  std::int32_t line_join = 0;  // 0 miter, 1 round, 2 bevel
  double miter_limit = 4;
  std::string mask_id;
  // The document being read (lengths, errors) and later queried (masks); not
  // owned. The document keeps it pointing at itself when it moves.
  Document* document = nullptr;

  // The root's defaults.
  Style() = default;
  // The parent's state changed by the element's presentation attributes and
  // its "style" attribute, in the order the file gives them.
  Style(const xmlNode* element, const Style& parent);

  // Whether a fill or stroke value paints, and the colour it paints with:
  // not for none, transparent, nor a reference to no element without a
  // fallback that paints.
  bool read_paint(const std::string& value, std::int32_t& color) const;
  // One presentation property; name and value arrive trimmed. Unknown names
  // and keywords change nothing.
  void apply_property(const std::string& name, const std::string& value);
  // Multiplies the transforms of the list onto the right of `transform`, so
  // the first one acts last on points. Unknown or malformed entries are
  // skipped; a singular or non-finite one leaves `transform` as it was,
  // collapses the element and records an error in the document.
  void apply_transform_list(const std::string& text);
  // Counts a property that has no effect here but changes what the SVG
  // standard draws (clip paths, opacity, visibility, markers, dashes).
  void note_unapplied_property(const std::string& name, const std::string& value) const;
  // Whether the element is drawn at all: displayed and not collapsed.
  bool is_drawn() const { return displayed && !collapsed; }

  // The tolerance in millimetres as a length in user units: divided by the
  // larger singular value of the transform's linear part.
  double user_tolerance(double tolerance) const;
  // Maps the points from user units to millimetres in place; a mirroring
  // transform also reverses every contour, so orientation survives.
  void transform_polygons(geode::Nested<geode::Vec2>& polygons) const;
};

// The colour of a paint value as 0xRRGGBB: "#rrggbb", "#rgb", "rgb(r, g, b)"
// with numbers or percentages, and the colour keywords; any other value
// (none, url(...), currentColor) gives 0xFFFFFF.
std::int32_t paint_color(const std::string& value);

// The translation by (tx, ty) and the scaling by (sx, sy).
geode::Matrix<double, 3> translation_matrix(double tx, double ty);
geode::Matrix<double, 3> scaling_matrix(double sx, double sy);

// Whether the matrix has finite entries and an invertible linear part, so
// that it can map user units and tolerances.
bool is_usable_transform(const geode::Matrix<double, 3>& transform);

}  // namespace Svg
}  // namespace qvd
