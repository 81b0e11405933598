// Reading an SVG file into a Document: the root's viewport, units and
// transform, and the element tree with conditional processing.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "geode/core/format.h"
#include "import/svg_document.h"
#include "import/svg_shapes.h"
#include "import/svg_text.h"
#include "import/xml_document.h"

namespace qvd {
namespace Svg {

namespace {

// Bounds of our own on what is read (libxml2's default limits refuse valid
// drawings: one path of more than 10 MB, more than 256 levels).
constexpr std::size_t kMaxFileBytes = std::size_t(256) << 20;
// Group construction recurses once per nested group, so read_svg_data checks this bound before any
// element is built.
constexpr int kMaxElementDepth = 10000;
// A relative difference of the view box's two scales that shows (0.3 mm over
// 300 mm); below it the sizes only differ by rounding.
constexpr double kVisibleStretch = 1e-3;

// A byte-order mark of UTF-16, or the first character followed or preceded
// by a zero byte.
bool is_utf16(const char* bytes, std::size_t length) {
  // Both bytes are read below, so shorter input has to leave here.
  if (length < 2) return false;
  // Where char is signed, 0xFF would compare as -1 without the casts.
  const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
  return (b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF) || (b0 == '<' && b1 == 0) ||
         (b0 == 0 && b1 == '<');
}

// The element nodes at and below the node.
int element_count(const xmlNode* node) {
  int count = 0;
  // An explicit stack keeps deep trees off the call stack. Nodes of other types are dropped with
  // their children, so an entity reference does not lead into its declaration.
  std::vector<const xmlNode*> stack{node};
  while (!stack.empty()) {
    const xmlNode* n = stack.back();
    stack.pop_back();
    if (n->type != XML_ELEMENT_NODE) continue;
    count++;
    for (const xmlNode* child = n->children; child; child = child->next) stack.push_back(child);
  }
  return count;
}

// Counts what a skipped element would have drawn in a browser.
void note_skipped(Document& document, const xmlNode* node) {
  // Adds one note per element, so a skipped link around three shapes counts as 4.
  const auto note = [&](Deviation kind, int count) {
    for (int k = 0; k < count; k++) document.note(kind);
  };
  if (is_element(node, "use") || is_element(node, "symbol") || is_element(node, "a"))
    note(Deviation::kSkippedReference, element_count(node));
  else if (is_element(node, "image"))
    note(Deviation::kSkippedImage, 1);
  else if (is_element(node, "svg"))
    note(Deviation::kSkippedNestedSvg, element_count(node));
  else if (is_element(node, "style"))
    note(Deviation::kStyleSheet, 1);
}

// Presentation attributes, which the root element does not apply.
bool is_presentation_attribute(const std::string& name) {
  static const char* const kNames[] = {
      "style", "transform", "fill", "fill-rule", "fill-opacity", "stroke", "stroke-width", "stroke-linecap",
      "stroke-linejoin", "stroke-miterlimit", "stroke-dasharray", "stroke-opacity", "display", "visibility",
      "opacity", "mask", "clip-path", "marker", "marker-start", "marker-mid", "marker-end", "filter",
      "transform-origin"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

void note_root_presentation(Document& document, const xmlNode* root) {
  for (const xmlAttr* attribute = root->properties; attribute; attribute = attribute->next) {
    const std::string name = reinterpret_cast<const char*>(attribute->name);
    // Attributes with a namespace prefix are passed over, since a prefixed "style" belongs to
    // another vocabulary.
    if (!attribute->ns && is_presentation_attribute(name)) document.note(Deviation::kRootPresentation, name);
  }
}

// The root's size where this reader and browsers differ: in px or not
// given (px are 1/72 or 1/90 inch here, 1/96 in browsers), or given without
// a unit (millimetres here, px in browsers).
void note_root_size(Document& document, const xmlNode* root) {
  // Each flag is raised by either side and reported once. width="100" with height="50mm" raises
  // only unitless; units other than px raise neither.
  bool px = false, unitless = false;
  for (const char* name : {"width", "height"}) {
    const std::string text = attribute_text(root, name);
    const char* end = text.c_str();
    read_c_number(text.c_str(), &end);
    // Text that does not start with a number is treated like a missing attribute.
    if (text.empty() || end == text.c_str()) {
      px = true;
      continue;
    }
    while (std::isspace(static_cast<unsigned char>(*end))) end++;
    if (*end == '\0') unitless = true;
    else if (std::string(end).compare(0, 2, "px") == 0) px = true;
  }
  if (px) document.note(Deviation::kPixelSize);
  if (unitless) document.note(Deviation::kUnitlessSize);
}

// Builds the element of one child node into `into` (defs and masks into the
// document's definitions). Returns whether the node is a known element.
bool read_child(const xmlNode* node, const Style& parent, Containers& into) {
  // Definitions go to the document that the style points at, however deep the element sits.
  Document& document = *parent.document;
  if (is_element(node, "g")) {
    into.push_back(std::make_unique<Group>(node, parent, false));
  } else if (is_element(node, "switch")) {
    into.push_back(std::make_unique<Group>(node, parent, true));
  } else if (is_element(node, "path")) {
    into.push_back(std::make_unique<Path>(node, parent));
  } else if (is_element(node, "rect")) {
    into.push_back(std::make_unique<Rect>(node, parent));
  } else if (is_element(node, "circle")) {
    into.push_back(std::make_unique<Circle>(node, parent));
  } else if (is_element(node, "ellipse")) {
    into.push_back(std::make_unique<Ellipse>(node, parent));
  } else if (is_element(node, "line")) {
    into.push_back(std::make_unique<Line>(node, parent));
  } else if (is_element(node, "polyline")) {
    into.push_back(std::make_unique<Polygon>(node, parent, false));
  } else if (is_element(node, "polygon")) {
    into.push_back(std::make_unique<Polygon>(node, parent, true));
  } else if (is_element(node, "defs")) {
    // The group is built before it is pushed, so defs nested inside it land in definitions ahead
    // of it.
    document.definitions.push_back(std::make_unique<Group>(node, parent, false));
  } else if (is_element(node, "mask")) {
    // The flag is set on a copy, so siblings read after the mask keep the parent's style.
    Style mask_style = parent;
    mask_style.in_mask = true;
    document.definitions.push_back(std::make_unique<Group>(node, mask_style, false));
  } else {
    // Text records an error without ending the walk. The false result lets an enclosing switch go
    // on to its next child.
    if (is_element(node, "text"))
      document.error =
          "The file contains embedded text, which is currently unsupported. Please use your SVG editor to "
          "convert text rendering into paths.";
    else note_skipped(document, node);
    return false;
  }
  return true;
}

// Reads the children (in a switch up to the first known element); returns
// whether a known element was read.
bool read_children(const xmlNode* element, const Style& parent, Containers& into, bool is_switch) {
  // Mutually recursive with read_child through the Group constructor. Children that fail their
  // conditions are passed over before a switch can choose them.
  bool read = false;
  for (const xmlNode* node = element->children; node; node = node->next) {
    if (!passes_conditions(node)) continue;
    // An internal entity's elements are read where it is referenced (its
    // declaration holds them, parsed once).
    if (node->type == XML_ENTITY_REF_NODE) {
      // The children of a reference node point at the declaration, whose own children are the
      // content. An undeclared entity may have none, hence the checks.
      const xmlNode* entity = node->children;
      if (entity && entity->type == XML_ENTITY_DECL) read = read_children(entity, parent, into, is_switch) || read;
    } else {
      // The call stands left of the ||; the other way round, short-circuiting would skip every
      // child after the first known one.
      read = read_child(node, parent, into) || read;
    }
    if (read && is_switch) break;
  }
  return read;
}

// Matches the prefix as written in the file, not the namespace it is bound to.
bool has_inkscape_version(const xmlNode* root) {
  for (const xmlAttr* attribute = root->properties; attribute; attribute = attribute->next)
    if (attribute->ns && attribute->ns->prefix &&
        xmlStrcmp(attribute->ns->prefix, reinterpret_cast<const xmlChar*>("inkscape")) == 0 &&
        xmlStrcmp(attribute->name, reinterpret_cast<const xmlChar*>("version")) == 0)
      return true;
  return false;
}

// The viewport, bounds, percentage bases and root transform.
Style read_root(Document& document, const xmlNode* root) {
  Style style;
  // Styles derived from this one reach the document through this raw pointer, so it must stay in
  // place while the elements are built.
  style.document = &document;
  double viewport[4], box[4];
  document.read_viewport(root, viewport);
  read_view_box(root, box);
  const double x = viewport[0], y = viewport[1];
  double width = viewport[2], height = viewport[3];
  // Millimetres per px: 25.4 / 72 is about 0.353, and 25.4 / 90 about 0.282.
  const double k = 25.4 / document.units_per_inch;
  const double vx = box[0], vy = box[1], vw = box[2], vh = box[3];
  // Without a width, one view box unit counts as one px, so a view box 720 wide at 72 per inch
  // gives 254 mm. The bounds below depend on this being settled first.
  if (vw > 0 && attribute_text(root, "width").empty()) width = k * vw;
  if (vh > 0 && attribute_text(root, "height").empty()) height = k * vh;
  document.bounds = geode::Box2(geode::Vec2(x, y), geode::Vec2(x + width, y + height));

  int x_align = 0, y_align = 0, mode = 0;
  document.read_preserve_aspect_ratio(root, x_align, y_align, mode);
  const std::string view_box_text = attribute_text(root, "viewBox");
  // A zero side would divide by zero in the scales, so such a view box is treated as absent.
  bool use_view_box = !view_box_text.empty() && vw != 0 && vh != 0;
  if (use_view_box) {
    double sx = width / vw, sy = height / vh;
    // Browsers meet unless told "none" or "slice".
    const bool told_none = attribute_text(root, "preserveAspectRatio").find("none") != std::string::npos;
    if (mode == 0 && !told_none && std::abs(sx - sy) > kVisibleStretch * std::max(std::abs(sx), std::abs(sy)))
      document.note(Deviation::kStretchedViewBox);
    // Mode 1 takes the smaller scale, which fits the whole box in the viewport; mode 2 takes the
    // larger, which covers it. Mode 0 keeps both and may stretch.
    if (mode == 1) sx = sy = std::min(sx, sy);
    if (mode == 2) sx = sy = std::max(sx, sy);
    const auto shift = [](int align, double size) { return align == 2 ? size / 2 : align == 3 ? size : 0.0; };
    // Applied right to left: the box's anchor moves to the origin, is scaled, then moves to the
    // viewport's anchor. A 10 by 10 box in a 100 by 50 viewport with mode 1 scales by 5; centred,
    // x=0 lands at 25 and x=10 at 75.
    style.transform = translation_matrix(x + shift(x_align, width), y + shift(y_align, height)) *
                      scaling_matrix(sx, sy) * translation_matrix(-vx - shift(x_align, vw), -vy - shift(y_align, vh));
    // Percentages refer to the view box only once its transform is accepted. Otherwise the flag is
    // cleared and the plain px scaling below replaces the transform.
    if (is_usable_transform(style.transform)) {
      document.width_base = vw;
      document.height_base = vh;
    } else {
      document.error = geode::format("The viewBox %s cannot be used and was ignored.", view_box_text);
      use_view_box = false;
    }
  }
  // Also reached after a rejected view box. Dividing by k turns the size back into user units, so
  // 254 mm at 72 per inch makes a base of 720.
  if (!use_view_box) {
    style.transform = translation_matrix(x, y) * scaling_matrix(k, k);
    document.width_base = width / k;
    document.height_base = height / k;
  }
  // The base for percentages that are neither horizontal nor vertical, sqrt((w² + h²) / 2): 300 by
  // 400 gives about 353.6.
  document.diagonal_base =
      std::sqrt(document.width_base * document.width_base + document.height_base * document.height_base) /
      1.4142135623730951;
  return style;
}

}  // namespace

Group::Group(const xmlNode* element, const Style& parent, bool is_switch) : id(attribute_text(element, "id")) {
  // Combines the parent's style with the element's own attributes before any child is read, so the
  // children inherit the result.
  const Style style(element, parent);
  read_children(element, style, children, is_switch);
}

// Always fills all four values. From the first unreadable or non-finite number on they are 0, so
// "0 0 100" leaves the height at 0 and read_root ignores the box.
void read_view_box(const xmlNode* element, double values[4]) {
  const std::string text = attribute_text(element, "viewBox");
  const char* p = text.c_str();
  bool reading = true;
  for (int i = 0; i < 4; i++) {
    const char* end = p;
    const double value = reading ? read_c_number(p, &end) : 0;
    reading = reading && end != p && std::isfinite(value);
    values[i] = reading ? value : 0;
    p = end;
  }
}

// Compares the whole name, with case; an unlisted feature makes its element fail
// passes_conditions.
bool is_supported_feature(const std::string& feature) {
  static const char* const kFeatures[] = {
      "org.w3c.svg",
      "org.w3c.svg.static",
      "http://www.w3.org/TR/SVG11/feature#SVG",
      "http://www.w3.org/TR/SVG11/feature#SVG-static",
      "http://www.w3.org/TR/SVG11/feature#CoreAttribute",
      "http://www.w3.org/TR/SVG11/feature#BasicStructure",
      "http://www.w3.org/TR/SVG11/feature#ConditionalProcessing",
      "http://www.w3.org/TR/SVG11/feature#Style",
      "http://www.w3.org/TR/SVG11/feature#Shape",
      "http://www.w3.org/TR/SVG11/feature#PaintAttribute",
      "http://www.w3.org/TR/SVG11/feature#OpacityAttribute",
      "http://www.w3.org/TR/SVG11/feature#BasicGraphicsAttribute",
      "http://www.w3.org/TR/SVG11/feature#Mask",
  };
  for (const char* known : kFeatures)
    if (feature == known) return true;
  return false;
}

bool passes_conditions(const xmlNode* node) {
  // Text and entity references carry no conditions and must pass, or read_children would not get
  // to expand the entities.
  if (node->type != XML_ELEMENT_NODE) return true;
  // No extension is supported, so naming one is enough to refuse the element. An empty attribute
  // counts as absent.
  if (!attribute_text(node, "requiredExtensions").empty()) return false;
  const std::string features = attribute_text(node, "requiredFeatures");
  if (features.empty()) return true;
  // Every listed feature has to be supported; the first unknown one settles the answer.
  size_t start = 0;
  while (true) {
    const size_t end = features.find_first_of(" \t", start);
    if (!is_supported_feature(features.substr(start, end == std::string::npos ? end : end - start))) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// Failures are reported in document.error, not thrown here. The size and encoding checks come
// before parsing, so refused input costs no tree.
Document read_svg_data(const char* bytes, std::size_t length) {
  Document document;
  if (length > 0x7FFFFFFF) {
    document.error = "File too big";
    return document;
  }
  if (length > kMaxFileBytes) {
    document.error = "The file is larger than 256 MB, the largest drawing that can be read.";
    return document;
  }
  if (is_utf16(bytes, length)) {
    document.error = "The file is written in UTF-16; save it as UTF-8 to read it.";
    return document;
  }
  std::string limit;
  const XmlDocPtr xml = parse_xml_memory(bytes, length, &limit, true);
  if (!xml) {
    // A filled limit separates a document that is too large for the parser from one that is
    // malformed.
    document.error = limit.empty() ? "The file is not a well-formed XML document."
                                   : geode::format("The file goes beyond a safety limit of the XML reader (%s), so "
                                                   "it was not read.",
                                                   limit);
    return document;
  }
  // Levels below the root.
  if (xml_element_depth(xmlDocGetRootElement(xml.get()), kMaxElementDepth + 1) - 1 > kMaxElementDepth) {
    document.error = "The file's elements are nested deeper than 10,000 levels, so it was not read.";
    return document;
  }
  const xmlNode* root = xmlDocGetRootElement(xml.get());
  // The root may be null, so that is tested before its name.
  if (!root || !is_element(root, "svg")) {
    document.error = "No root SVG tag.";
    return document;
  }
  if (xml_declares_external_entity(*xml)) document.note(Deviation::kExternalEntity);
  // Has to be set before read_root, which derives the millimetres per px from it.
  document.units_per_inch = has_inkscape_version(root) ? 90 : 72;
  note_root_size(document, root);
  note_root_presentation(document, root);
  document.collect_element_ids(root);
  const Style style = read_root(document, root);
  read_children(root, style, document.elements, false);
  // Comes last because reading the root and the tree is what collects the notes.
  document.write_warnings();
  return document;
}

Document read_svg_data(const std::string& bytes) { return read_svg_data(bytes.data(), bytes.size()); }

Document read_svg_file(const std::string& path) {
  // Binary mode keeps the bytes unchanged, which the UTF-16 check and the XML parser rely on.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    Document document;
    document.error = "File not found.";
    return document;
  }
  // The whole file is in memory before read_svg_data applies its size limit.
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  file.close();
  return read_svg_data(bytes);
}

}  // namespace Svg
}  // namespace qvd
