/*
 * Turns length texts into user units or millimetres, reads the root's viewport and aspect ratio
 * settings, and gathers shapes from the tree. Both length readers split the text with measure,
 * scale the number by its unit and pass it through finite_length, so a problem lands in error
 * while reading goes on with a usable number. Shape searches run down through the containers and
 * return plain pointers into a tree that keeps ownership. Moving a Document points its shapes at
 * the new address.
 */
#include "import/svg_document.h"

#include <cmath>
#include <limits>

#include "geode/core/format.h"
#include "import/svg_text.h"

namespace qvd {
namespace Svg {

namespace {

// A number (NaN when the text starts with none), the white space after it
// skipped, and the unit text that follows.
struct Measure {
  double number;
  std::string unit;
};

Measure measure(const std::string& text) {
  const char* end = text.c_str();
  double number = read_c_number(text.c_str(), &end);
  // An unmoved end means no number was read; the NaN survives the unit scaling and is caught by
  // finite_length.
  if (end == text.c_str()) number = std::numeric_limits<double>::quiet_NaN();
  while (std::isspace(static_cast<unsigned char>(*end))) end++;
  return Measure{number, end};
}

// Compares the first two characters only, case-sensitively, so white space after the unit does no
// harm; name must be two characters long.
bool unit_is(const std::string& unit, const char* name) { return unit.compare(0, 2, name) == 0; }

}  // namespace

std::vector<const Shape*> BaseShape::shapes_with_id(const std::string& wanted) const {
  if (id == wanted) return {this};
  return {};
}

std::vector<const Shape*> Group::shapes() const { return all_shapes(children); }

// A matching group yields all its shapes and the search stops there, so a shape inside it with the
// same id is not listed twice.
std::vector<const Shape*> Group::shapes_with_id(const std::string& wanted) const {
  if (id == wanted) return shapes();
  return Svg::shapes_with_id(children, wanted);
}

void Group::attach(Document* document) {
  for (const auto& child : children)
    if (child) child->attach(document);
}

// The deviation counts and names are not carried over, so write_warnings has to run before the
// move; the finished warnings do move.
Document::Document(Document&& other) noexcept
    : bounds(other.bounds),
      width_base(other.width_base),
      height_base(other.height_base),
      diagonal_base(other.diagonal_base),
      units_per_inch(other.units_per_inch),
      definitions(std::move(other.definitions)),
      elements(std::move(other.elements)),
      error(std::move(other.error)),
      warnings(std::move(other.warnings)),
      element_ids_(std::move(other.element_ids_)),
      mask_areas_(std::move(other.mask_areas_)),
      mask_tolerance_(other.mask_tolerance_) {
  // Must come after the containers have moved in, since it walks this object's own lists.
  attach_shapes();
}

Document& Document::operator=(Document&& other) noexcept {
  if (this == &other) return *this;
  bounds = other.bounds;
  width_base = other.width_base;
  height_base = other.height_base;
  diagonal_base = other.diagonal_base;
  units_per_inch = other.units_per_inch;
  definitions = std::move(other.definitions);
  elements = std::move(other.elements);
  error = std::move(other.error);
  warnings = std::move(other.warnings);
  element_ids_ = std::move(other.element_ids_);
  // The cached areas hold for one tolerance, so the two move together.
  mask_areas_ = std::move(other.mask_areas_);
  mask_tolerance_ = other.mask_tolerance_;
  attach_shapes();
  return *this;
}

void Document::attach_shapes() {
  for (Containers* list : {&definitions, &elements})
    for (const auto& container : *list)
      if (container) container->attach(this);
}

// At 72 units per inch "1in" and "25.4mm" both give 72. Points are 1/72 inch and picas 12 points;
// px or no unit keeps the number.
double Document::to_user_units(const std::string& text, int base_kind) {
  const Measure m = measure(text);
  const double u = units_per_inch;
  double value = m.number;
  if (unit_is(m.unit, "in")) {
    value *= u;
  } else if (unit_is(m.unit, "mm")) {
    value *= u / 25.4;
  } else if (unit_is(m.unit, "cm")) {
    value *= u / 2.54;
  } else if (unit_is(m.unit, "pt")) {
    value *= u * 0.013888888888888888;
  } else if (unit_is(m.unit, "pc")) {
    value *= u * 0.013888888888888888 * 12;
  } else if (unit_is(m.unit, "px") || m.unit.empty()) {
  } else if (m.unit[0] == '%') {
    const double base = base_kind == 1 ? width_base : base_kind == 2 ? height_base : base_kind == 3 ? diagonal_base : 0;
    // 0% is not counted, as it gives 0 with or without a base.
    if (base_kind == 0 && value != 0) note(Deviation::kPercentWithoutBase);
    value *= 0.01 * base;
  } else {
    record_unit_error(m.unit);
  }
  return finite_length(value, text, 0);
}

void Document::record_unit_error(const std::string& unit) {
  if (unit_is(unit, "em") || unit_is(unit, "ex")) error = "em & ex unit specifiers are not supported";
  else error = geode::format("%s is not a valid svg unit specifier", unit);
}

// Replaces an error recorded just before: "abc" first fails as a unit, then is reported as not a
// number.
double Document::finite_length(double value, const std::string& text, double fallback) {
  if (std::isfinite(value)) return value;
  error = geode::format(std::isnan(value) ? "The length %s is not a number." : "The length %s is out of range.",
                        trim(text));
  return fallback;
}

double Document::length_attribute(const xmlNode* element, const char* name, int base_kind) {
  const std::string text = attribute_text(element, name);
  return text.empty() ? 0 : to_user_units(text, base_kind);
}

// Unlike to_user_units, a bare number here means millimetres, while px go through k, the
// millimetres in one user unit: at 72 per inch "72px" gives 25.4. An absent or unusable width or
// height becomes u * k, one inch.
void Document::read_viewport(const xmlNode* root, double values[4]) {
  const double u = units_per_inch, k = 25.4 / u;
  const char* names[] = {"x", "y", "width", "height"};
  for (int i = 0; i < 4; i++) {
    const std::string text = attribute_text(root, names[i]);
    const bool is_size = i >= 2;
    if (text.empty()) {
      values[i] = is_size ? u * k : 0;
      continue;
    }
    const Measure m = measure(text);
    double value = m.number;
    if (unit_is(m.unit, "in")) {
      value *= 25.4;
    } else if (unit_is(m.unit, "mm") || m.unit.empty()) {
    } else if (unit_is(m.unit, "cm")) {
      value *= 10;
    } else if (unit_is(m.unit, "pt")) {
      // 25.4 / 72 millimetres in a point; the pica factor below is 25.4 / 6.
      value *= 0.35277777777777775;
    } else if (unit_is(m.unit, "pc")) {
      value *= 4.2333333333333325;
    } else if (unit_is(m.unit, "px")) {
      value *= k;
    } else if (m.unit[0] == '%') {
      // Percentages of a size are taken of one inch, so "50%" gives 12.7 mm. For x and y the error
      // is set and the bare number stays.
      if (is_size) value *= 0.01 * u * k;
      else error = "% unit specifier is not valid for svg x/y attributes";
    } else {
      record_unit_error(m.unit);
    }
    values[i] = finite_length(value, text, is_size ? u * k : 0);
  }
}

// "xMidYMid slice" gives alignments 2 and 2, moves place to 8 and finds " slice" there, so mode is
// 2. An absent attribute leaves all three at 0.
void Document::read_preserve_aspect_ratio(const xmlNode* root, int& x_align, int& y_align, int& mode) {
  x_align = y_align = mode = 0;
  const std::string text = attribute_text(root, "preserveAspectRatio");
  if (text.empty()) return;
  size_t place = text.compare(0, 6, "defer ") == 0 ? 6 : 0;
  if (text.compare(place, 4, "none") != 0) {
    // The start is clamped because substr throws when it lies past the end, as it would for a text
    // such as "xM".
    const std::string x = text.substr(place, 4), y = text.substr(std::min(place + 4, text.size()), 4);
    x_align = x == "xMin" ? 1 : x == "xMid" ? 2 : x == "xMax" ? 3 : 0;
    y_align = y == "YMin" ? 1 : y == "YMid" ? 2 : y == "YMax" ? 3 : 0;
    if (x_align == 0 || y_align == 0)
      error = geode::format("preserveAspectRatio command '%s' is badly formatted", text);
    place = std::min(place + 8, text.size());
  }
  if (text.compare(place, 5, " meet") == 0) mode = 1;
  else if (text.compare(place, 6, " slice") == 0) mode = 2;
}

// Uses its own stack instead of recursion, so deep nesting does not use up the call stack. The
// visiting order does not matter, since the ids go into a set.
void Document::collect_element_ids(const xmlNode* root) {
  std::vector<const xmlNode*> stack{root};
  while (!stack.empty()) {
    const xmlNode* node = stack.back();
    stack.pop_back();
    if (node->type != XML_ELEMENT_NODE) continue;
    const std::string id = attribute_text(node, "id");
    if (!id.empty()) element_ids_.insert(id);
    for (const xmlNode* child = node->children; child; child = child->next) stack.push_back(child);
  }
}

// The pointers stay owned by the containers and are valid only as long as those are.
std::vector<const Shape*> all_shapes(const Containers& containers) {
  std::vector<const Shape*> result;
  for (const auto& container : containers) {
    if (!container) continue;
    const std::vector<const Shape*> shapes = container->shapes();
    result.insert(result.end(), shapes.begin(), shapes.end());
  }
  return result;
}

// Containers that share the id all contribute; null ones are skipped.
std::vector<const Shape*> shapes_with_id(const Containers& containers, const std::string& id) {
  std::vector<const Shape*> result;
  for (const auto& container : containers) {
    if (!container) continue;
    const std::vector<const Shape*> shapes = container->shapes_with_id(id);
    result.insert(result.end(), shapes.begin(), shapes.end());
  }
  return result;
}

}  // namespace Svg
}  // namespace qvd
