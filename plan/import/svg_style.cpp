/*
 * Builds the drawing state of an SVG element from its parent's: the constructor copies the parent,
 * then feeds each attribute and each declaration of "style" to apply_property in file order, so a
 * later value replaces an earlier one. Transforms multiply onto the inherited matrix instead, and
 * one that cannot be used sets collapsed, which descendants inherit through the copy. Properties
 * with no effect here are only noted in the document. Once the state is built, user_tolerance and
 * transform_polygons use the accumulated matrix to go between user units and millimetres.
 */
#include "import/svg_style.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "geode/core/constants.h"
#include "geode/core/format.h"
#include "geometry/polygon_helpers.h"
#include "import/svg_document.h"
#include "import/svg_text.h"

namespace qvd {
namespace Svg {

namespace {

using Matrix3 = geode::Matrix<double, 3>;

constexpr double kDegree = geode::pi / 180;

// Transform arguments are kept in single precision.
std::vector<float> transform_arguments(const std::string& text) {
  const std::vector<double> numbers = read_number_list(text);
  return std::vector<float>(numbers.begin(), numbers.end());
}

// The matrix of one list entry; false for an unknown name or argument count.
bool entry_matrix(const std::string& name, const std::vector<float>& a, Matrix3& m) {
  // Name and count must both fit: scale with three numbers returns false and leaves m untouched,
  // so the caller must not read m then.
  const size_t n = a.size();
  if (name == "matrix" && n == 6) {
    // SVG lists the six numbers column by column while the constructor takes rows, hence the order
    // 0, 2, 4 and 1, 3, 5: matrix(1 0 0 1 5 6) moves by (5, 6).
    m = Matrix3(a[0], a[2], a[4], a[1], a[3], a[5], 0, 0, 1);
  } else if (name == "translate" && (n == 1 || n == 2)) {
    m = translation_matrix(a[0], n == 2 ? a[1] : 0);
  } else if (name == "scale" && (n == 1 || n == 2)) {
    m = scaling_matrix(a[0], n == 2 ? a[1] : a[0]);
  } else if (name == "rotate" && (n == 1 || n == 3)) {
    const double angle = a[0] * kDegree;
    m = Matrix3(std::cos(angle), -std::sin(angle), 0, std::sin(angle), std::cos(angle), 0, 0, 0, 1);
    // Turns about (a[1], a[2]) by moving that centre to the origin and back: under rotate(90 10 0)
    // the point (11, 0) goes to (1, 0), (0, 1) and then (10, 1).
    if (n == 3) m = translation_matrix(a[1], a[2]) * m * translation_matrix(-a[1], -a[2]);
  } else if (name == "skewX" && n == 1) {
    m = Matrix3(1, std::tan(a[0] * kDegree), 0, 0, 1, 0, 0, 0, 1);
  } else if (name == "skewY" && n == 1) {
    m = Matrix3(1, 0, 0, std::tan(a[0] * kDegree), 1, 0, 0, 0, 1);
  } else {
    return false;
  }
  return true;
}

}  // namespace

geode::Matrix<double, 3> translation_matrix(double tx, double ty) {
  return geode::Matrix<double, 3>(1, 0, tx, 0, 1, ty, 0, 0, 1);
}

geode::Matrix<double, 3> scaling_matrix(double sx, double sy) {
  return geode::Matrix<double, 3>(sx, 0, 0, 0, sy, 0, 0, 0, 1);
}

bool is_usable_transform(const geode::Matrix<double, 3>& transform) {
  for (int k = 0; k < 9; k++)
    if (!std::isfinite(transform.data()[k])) return false;
  // Finite entries can still give an unusable determinant. isnormal rejects zero, subnormal,
  // infinite and NaN results, so user_tolerance does not divide by the zero scale of a collapsed
  // matrix.
  const double det = transform(0, 0) * transform(1, 1) - transform(0, 1) * transform(1, 0);
  return std::isnormal(det);
}

Style::Style(const xmlNode* element, const Style& parent) : Style(parent) {
  for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
    // libxml2 allocates this text, so it is copied into value and freed before anything else can
    // return or continue.
    xmlChar* raw = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
    const std::string value = raw ? reinterpret_cast<const char*>(raw) : "";
    xmlFree(raw);
    const std::string name = trim(reinterpret_cast<const char*>(attribute->name));
    if (name != "style") {
      apply_property(name, trim(value));
      continue;
    }
    size_t start = 0;
    // The last declaration needs no semicolon: for "fill:red;stroke:blue", 20 characters long, the
    // pieces start at 0 and 9, then start becomes 21 and the loop ends.
    while (start <= value.size()) {
      size_t end = value.find(';', start);
      if (end == std::string::npos) end = value.size();
      const std::string piece = value.substr(start, end - start);
      // Only the first colon separates name from value, so a value may contain colons itself. A
      // piece without one, such as the empty piece after a final semicolon, is skipped.
      const size_t colon = piece.find(':');
      if (colon != std::string::npos) apply_property(trim(piece.substr(0, colon)), trim(piece.substr(colon + 1)));
      start = end + 1;
    }
  }
  // display is not inherited, but nothing below an undisplayed element is
  // drawn, whatever its own value.
  displayed = displayed && parent.displayed;
}

// color is written on every path, even when the result is false, so fill_color and stroke_color
// mean something only while filled or stroked is set.
bool Style::read_paint(const std::string& value, std::int32_t& color) const {
  std::string paint = value;
  // A reference to no element of the document paints with its fallback,
  // or not at all.
  if (paint.compare(0, 4, "url(") == 0) {
    const size_t close = paint.find(')');
    std::string id = trim(paint.substr(4, close == std::string::npos ? std::string::npos : close - 4));
    if (!id.empty() && id[0] == '#') id.erase(0, 1);
    // Without a document the reference cannot be checked and counts as found. A found reference
    // paints with the colour paint_color gives for url(...), not with its fallback.
    if (!document || document->has_element_id(id)) {
      color = paint_color(paint);
      return true;
    }
    // With no element a, "url(#a) red" goes on as "red" and a bare "url(#a)" as "none".
    paint = close == std::string::npos ? std::string() : trim(paint.substr(close + 1));
    if (paint.empty()) paint = "none";
  }
  color = paint_color(paint);
  return paint != "none" && paint != "transparent";
}

void Style::apply_property(const std::string& name, const std::string& value) {
  if (name == "display") {
    displayed = value != "none";
  } else if (name == "fill") {
    filled = read_paint(value, fill_color);
  } else if (name == "fill-rule") {
    // The keyword tests have no else branch, so an unknown word keeps the inherited value; the
    // caps and joins below work the same way.
    if (value == "nonzero") fill_rule = 0;
    if (value == "evenodd") fill_rule = 1;
  } else if (name == "stroke") {
    stroked = read_paint(value, stroke_color);
  } else if (name == "stroke-width") {
    stroke_width = document->to_user_units(value, 3);
  } else if (name == "stroke-linecap") {
    if (value == "butt") line_cap = 0;
    if (value == "round") line_cap = 1;
    if (value == "square") line_cap = 2;
  } else if (name == "stroke-linejoin") {
    if (value == "miter") line_join = 0;
    if (value == "round") line_join = 1;
    if (value == "bevel") line_join = 2;
  } else if (name == "stroke-miterlimit") {
    // A ratio: a value with a unit (4mm, 50%) is bad and changes nothing.
    const char* end = value.c_str();
    const double limit = read_c_number(value.c_str(), &end);
    if (end != value.c_str() && *end == '\0' && std::isfinite(limit)) miter_limit = limit;
  } else if (name == "transform") {
    apply_transform_list(value);
  } else if (name == "mask") {
    const size_t open = value.find('('), close = value.find(')');
    if (open == std::string::npos || close == std::string::npos || open > close) return;
    std::string id = value.substr(open + 1, close - open - 1);
    const size_t hash = id.find('#');
    // Keeps only the name after the hash: "url(#m)" gives "#m" and then "m".
    if (hash != std::string::npos) id = id.substr(hash + 1);
    mask_id = id;
    has_mask = true;
  } else if (document) {
    note_unapplied_property(name, value);
  }
}

void Style::note_unapplied_property(const std::string& name, const std::string& value) const {
  const bool set = !value.empty() && value != "none";
  if (name == "clip-path" && set) {
    document->note(Deviation::kClipPath);
  } else if (name == "opacity" || name == "fill-opacity" || name == "stroke-opacity") {
    const char* end = value.c_str();
    double opacity = read_c_number(value.c_str(), &end);
    if (end != value.c_str() && *end == '%') opacity /= 100;
    // Only a readable value below 1 counts: 50% becomes 0.5 and is noted, while 100% becomes 1 and
    // is not. When no number is read, end still equals the start of the text.
    if (end != value.c_str() && opacity < 1) document->note(Deviation::kOpacity);
  } else if (name == "visibility" && (value == "hidden" || value == "collapse")) {
    document->note(Deviation::kVisibility);
  } else if ((name == "marker" || name == "marker-start" || name == "marker-mid" || name == "marker-end") && set) {
    document->note(Deviation::kMarker);
  } else if (name == "transform-origin" && set && value != "0" && value != "0 0" && value != "left top" &&
             value != "top left") {
    document->note(Deviation::kTransformOrigin);
  } else if (name == "filter" && set) {
    document->note(Deviation::kFilter);
  } else if (name == "stroke-dasharray" && set) {
    const std::vector<double> dashes = read_number_list(value);
    // A list of zeros draws a solid line in SVG, so at least one positive dash is needed before
    // anything differs.
    if (std::any_of(dashes.begin(), dashes.end(), [](double dash) { return dash > 0; }))
      document->note(Deviation::kDashArray);
  }
}

void Style::apply_transform_list(const std::string& text) {
  size_t place = 0;
  while (true) {
    const size_t open = text.find('(', place);
    if (open == std::string::npos) return;
    const size_t close = text.find(')', open);
    if (close == std::string::npos) return;
    // Entries may be separated by commas as well as by white space.
    std::string name = trim(text.substr(place, open - place));
    // In "translate(1,2), scale(2)" the second name is read as ", scale". If only separators are
    // left, the position is npos and erase empties the name, which entry_matrix then refuses.
    name.erase(0, name.find_first_not_of(", \t\r\n"));
    Matrix3 m;
    if (entry_matrix(name, transform_arguments(text.substr(open + 1, close - open - 1)), m)) {
      // The new matrix goes on the right and so meets the points first: under "translate(10)
      // scale(2)" x = 1 becomes 2 and then 12.
      const Matrix3 product = transform * m;
      // The product is tested as well because usable factors can still run out of range:
      // scale(1e-30) has determinant 1e-60, and six of them nested underflow to 0.
      if (is_usable_transform(m) && is_usable_transform(product)) {
        transform = product;
      } else {
        // transform keeps its last usable value and the remaining entries are still read, but no
        // later entry clears the flag.
        collapsed = true;
        if (document)
          document->error = geode::format(
              "The transform %s%s is singular or out of range: the shapes under it have no area and are not drawn.",
              name, text.substr(open, close + 1 - open));
      }
    }
    place = close + 1;
  }
}

double Style::user_tolerance(double tolerance) const {
  const geode::Matrix<double, 2> linear(transform(0, 0), transform(0, 1), transform(1, 0), transform(1, 1));
  const auto svd = linear.fast_singular_value_decomposition();
  // Dividing by the largest stretch keeps the error within tolerance in every direction: for
  // scale(2, 0.5) and 0.01 mm the result is 0.005 user units.
  return tolerance / geode::get<1>(svd).x;
}

void Style::transform_polygons(geode::Nested<geode::Vec2>& polygons) const {
  for (geode::Vec2& p : polygons.flat)
    p = geode::Vec2(transform(0, 0) * p.x + transform(0, 1) * p.y + transform(0, 2),
                    transform(1, 0) * p.x + transform(1, 1) * p.y + transform(1, 2));
  // A mirror such as scale(1, -1) turns counter-clockwise contours clockwise; reversing the point
  // order restores the distinction between paint and holes.
  if (transform.determinant() < 0) reverse_polygons(polygons);
}

}  // namespace Svg
}  // namespace qvd
