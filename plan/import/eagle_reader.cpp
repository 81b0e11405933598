/*
 * Reads an EAGLE board file from memory into a Drawing. Drawing::parse sets an error and stops
 * when the input is too large, cannot be parsed or declares an external entity; otherwise
 * read_drawing and read_board walk the libxml2 tree and pass the tags they know to the read_record
 * specialisation of the matching type. Records take their values from the attribute readers, which
 * answer a missing attribute with a default. A refused number does not stop the read: it adds a
 * sentence to the drawing's warnings, which the document's application pointer refers to while
 * parse walks the tree.
 */
#include "import/eagle_reader.h"

#include <climits>
#include <cstring>

#include "geode/core/format.h"
#include "geometry/design_limits.h"
#include "import/xml_document.h"

namespace qvd {
namespace eagle {

const char* const kNotXmlMessage =
    "The file is not a properly formatted XML file.  If it's readable by Eagle, it may be using the old "
    "binary format; please re-save it in Eagle to format it properly.";
const char* const kExternalEntityMessage =
    "The file declares an external entity; board files that refer to outside content are not read.";
// Drawing::parse fills in the limit that parse_xml_memory reports.
const char* const kXmlLimitMessage =
    "The file goes beyond a safety limit of the XML reader (%s), so it was not read.";
// The number is INT_MAX, the bound Drawing::parse tests; the two belong together.
const char* const kTooLargeMessage = "The file is too large to read (more than 2147483647 bytes).";

namespace {

const xmlChar* xml_name(const char* name) { return reinterpret_cast<const xmlChar*>(name); }

bool is_tag(const xmlNode* node, const char* tag) {
  // Text nodes between the tags have a name as well, "text", so the type is tested first. The
  // comparison of names is case-sensitive.
  return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), tag) == 0;
}

// The attribute's text with entities expanded; false when it is missing.
bool find_attribute(const xmlNode* node, const char* name, std::string& text) {
  // xmlGetProp returns a copy that the caller has to free, so the text is copied into the string
  // before xmlFree. An attribute that is present but empty gives true and an empty text.
  xmlChar* value = xmlGetProp(node, xml_name(name));
  if (!value) return false;
  text = reinterpret_cast<const char*>(value);
  xmlFree(value);
  return true;
}

// The sentences about refused numbers go to the list that the document being
// read holds in its application pointer (Drawing::parse sets it).
void note_refused_number(const xmlNode* node, const char* name, const std::string& text, NumberFault fault) {
  // Without a list in the document the fault is dropped silently, so the attribute readers also
  // work on a document that Drawing::parse has not prepared.
  if (fault == NumberFault::none || !node->doc || !node->doc->_private) return;
  const std::string what =
      fault == NumberFault::out_of_range
          ? geode::format("lies beyond %g mm, far beyond any board that can be planned", kLargestDesignValue)
          : std::string(number_fault_text(fault));
  // The application pointer is a void pointer, so the compiler cannot check this cast: whatever is
  // stored there must be a vector of strings, as Drawing's warnings are.
  static_cast<std::vector<std::string>*>(node->doc->_private)
      ->push_back(geode::format("Line %ld: the %s's %s \"%s\" %s; the number was not read.", xmlGetLineNo(node),
                                reinterpret_cast<const char*>(node->name), name, text, what));
}

// "extent" is a layer range ("1-16"), not a number: its first layer, NaN
// when absent or when the text starts with none.
double attribute_extent(const xmlNode* node) {
  // "1-16" gives 1. A missing attribute arrives as empty text, has no digits and gives kAbsent.
  // Unlike attribute_real, this adds no warning for a fault.
  const ScannedNumber first = scan_number(attribute_text(node, "extent"), 0, false, false);
  return first.digits > 0 && first.fault == NumberFault::none ? first.value : kAbsent;
}

template<class F> void for_each_child(const xmlNode* node, const char* tag, F f) {
  // Looks at direct children only, in document order; tags nested deeper are left to the reader of
  // their parent.
  for (const xmlNode* child = node->children; child; child = child->next)
    if (is_tag(child, tag)) f(child);
}

// Declared without a body, so a type needs its own specialisation below. A specialisation must be
// declared before its first use, which is why Vertex comes before Polygon and Clearance before
// NetClass.
template<class T> T read_record(const xmlNode* node);

template<class T> void read_list(const xmlNode* node, const char* tag, std::vector<T>& list) {
  // Keeps document order and duplicates, unlike read_named_map.
  for_each_child(node, tag, [&](const xmlNode* child) { list.push_back(read_record<T>(child)); });
}

// Nameless records are dropped; a later record of the same name replaces the earlier.
template<class T> void read_named_map(const xmlNode* node, const char* tag, std::map<std::string, T>& map) {
  for_each_child(node, tag, [&](const xmlNode* child) {
    T record = read_record<T>(child);
    if (record.name.empty()) return;
    // The key is a copy, independent of the record that is moved into the map.
    std::string name = record.name;
    map[name] = std::move(record);
  });
}

template<> Layer read_record<Layer>(const xmlNode* node) {
  Layer layer;
  layer.number = attribute_int(node, "number");
  layer.name = attribute_string(node, "name");
  layer.color = attribute_int(node, "color");
  layer.fill = attribute_int(node, "fill");
  // A layer counts as visible and active unless the file says "no".
  layer.visible = attribute_bool(node, "visible", true);
  layer.active = attribute_bool(node, "active", true);
  return layer;
}

template<> Description read_record<Description>(const xmlNode* node) {
  Description description;
  description.language = attribute_string(node, "language", "en");
  description.text = element_text(node);
  return description;
}

template<> Wire read_record<Wire>(const xmlNode* node) {
  Wire wire;
  wire.x1 = attribute_real(node, "x1");
  wire.y1 = attribute_real(node, "y1");
  wire.x2 = attribute_real(node, "x2");
  wire.y2 = attribute_real(node, "y2");
  wire.width = attribute_real(node, "width");
  wire.layer = attribute_int(node, "layer");
  wire.extent = attribute_extent(node);
  wire.curve = attribute_real(node, "curve");
  wire.cap = attribute_wire_cap(node, "cap", WireCap::round);
  return wire;
}

template<> Circle read_record<Circle>(const xmlNode* node) {
  Circle circle;
  circle.x = attribute_real(node, "x");
  circle.y = attribute_real(node, "y");
  circle.radius = attribute_real(node, "radius");
  circle.width = attribute_real(node, "width");
  circle.layer = attribute_int(node, "layer");
  return circle;
}

template<> Rectangle read_record<Rectangle>(const xmlNode* node) {
  Rectangle rectangle;
  rectangle.x1 = attribute_real(node, "x1");
  rectangle.y1 = attribute_real(node, "y1");
  rectangle.x2 = attribute_real(node, "x2");
  rectangle.y2 = attribute_real(node, "y2");
  rectangle.layer = attribute_int(node, "layer");
  rectangle.rot = attribute_rotation(node, "rot");
  return rectangle;
}

template<> Hole read_record<Hole>(const xmlNode* node) {
  Hole hole;
  hole.x = attribute_real(node, "x");
  hole.y = attribute_real(node, "y");
  hole.drill = attribute_real(node, "drill");
  return hole;
}

template<> Vertex read_record<Vertex>(const xmlNode* node) {
  Vertex vertex;
  vertex.x = attribute_real(node, "x");
  vertex.y = attribute_real(node, "y");
  // A vertex without a curve starts a straight edge, hence the explicit 0.
  vertex.curve = attribute_real(node, "curve", 0);
  return vertex;
}

template<> Polygon read_record<Polygon>(const xmlNode* node) {
  Polygon polygon;
  polygon.width = attribute_real(node, "width");
  polygon.layer = attribute_int(node, "layer");
  polygon.spacing = attribute_real(node, "spacing");
  polygon.pour = attribute_pour(node, "pour", PourKind::solid);
  polygon.isolate = attribute_real(node, "isolate");
  polygon.orphans = attribute_bool(node, "orphans", false);
  polygon.thermals = attribute_bool(node, "thermals", true);
  // The rank is kept as written here; read_record for Signal limits it for signal polygons, while
  // those of the plain section and of packages keep their number.
  polygon.rank = attribute_int(node, "rank");
  read_list(node, "vertex", polygon.vertices);
  return polygon;
}

template<> Pad read_record<Pad>(const xmlNode* node) {
  Pad pad;
  pad.name = attribute_string(node, "name");
  pad.x = attribute_real(node, "x");
  pad.y = attribute_real(node, "y");
  pad.drill = attribute_real(node, "drill");
  // A missing diameter reads as 0, here and for vias.
  pad.diameter = attribute_real(node, "diameter", 0);
  pad.shape = attribute_pad_shape(node, "shape", PadShape::round);
  pad.rot = attribute_rotation(node, "rot");
  pad.stop = attribute_bool(node, "stop", true);
  // Thermals are on unless the pad says "no"; the pour still asks the polygon's own flag as well.
  pad.thermals = attribute_bool(node, "thermals", true);
  pad.first = attribute_bool(node, "first", false);
  return pad;
}

template<> Smd read_record<Smd>(const xmlNode* node) {
  Smd smd;
  smd.name = attribute_string(node, "name");
  smd.x = attribute_real(node, "x");
  smd.y = attribute_real(node, "y");
  smd.dx = attribute_real(node, "dx");
  smd.dy = attribute_real(node, "dy");
  smd.layer = attribute_int(node, "layer");
  smd.roundness = attribute_int(node, "roundness");
  smd.rot = attribute_rotation(node, "rot");
  smd.stop = attribute_bool(node, "stop", true);
  smd.thermals = attribute_bool(node, "thermals", true);
  smd.cream = attribute_bool(node, "cream", true);
  return smd;
}

template<> Via read_record<Via>(const xmlNode* node) {
  Via via;
  via.x = attribute_real(node, "x");
  via.y = attribute_real(node, "y");
  via.extent = attribute_extent(node);
  via.drill = attribute_real(node, "drill");
  via.diameter = attribute_real(node, "diameter", 0);
  via.shape = attribute_via_shape(node, "shape", PadShape::round);
  via.alwaysstop = attribute_bool(node, "alwaysstop", false);
  return via;
}

// Holds names only; resolve_contact later looks up the pad or SMD they refer to.
template<> ContactRef read_record<ContactRef>(const xmlNode* node) {
  ContactRef ref;
  ref.element = attribute_string(node, "element");
  ref.pad = attribute_string(node, "pad");
  ref.routetag = attribute_string(node, "routetag");
  return ref;
}

template<> VariantDef read_record<VariantDef>(const xmlNode* node) {
  VariantDef variantdef;
  variantdef.name = attribute_string(node, "name");
  variantdef.current = attribute_bool(node, "current", false);
  return variantdef;
}

template<> Attribute read_record<Attribute>(const xmlNode* node) {
  Attribute attribute;
  attribute.name = attribute_string(node, "name");
  attribute.value = attribute_string(node, "value");
  attribute.x = attribute_real(node, "x");
  attribute.y = attribute_real(node, "y");
  attribute.size = attribute_real(node, "size");
  attribute.layer = attribute_int(node, "layer");
  attribute.ratio = attribute_int(node, "ratio");
  attribute.rot = attribute_rotation(node, "rot");
  attribute.constant = attribute_bool(node, "constant", false);
  return attribute;
}

template<> Clearance read_record<Clearance>(const xmlNode* node) {
  Clearance clearance;
  clearance.net_class = attribute_int(node, "class");
  clearance.value = attribute_real(node, "value");
  return clearance;
}

template<> NetClass read_record<NetClass>(const xmlNode* node) {
  NetClass net_class;
  net_class.number = attribute_int(node, "number");
  net_class.name = attribute_string(node, "name");
  net_class.width = attribute_real(node, "width");
  net_class.drill = attribute_real(node, "drill");
  read_list(node, "clearance", net_class.clearances);
  return net_class;
}

// An element only names its library and package. The package itself is found through the board,
// and may not be found at all.
template<> Element read_record<Element>(const xmlNode* node) {
  Element element;
  element.name = attribute_string(node, "name");
  element.library = attribute_string(node, "library");
  element.package = attribute_string(node, "package");
  element.value = attribute_string(node, "value");
  element.x = attribute_real(node, "x");
  element.y = attribute_real(node, "y");
  element.locked = attribute_bool(node, "locked", false);
  element.smashed = attribute_bool(node, "smashed", false);
  element.rot = attribute_rotation(node, "rot");
  return element;
}

// The drawing items shared by the plain section and packages; false for other tags.
bool read_plain_item(const xmlNode* child, Plain& plain) {
  // Items go into one list per kind, so the order among items of one kind survives but the order
  // between kinds does not. The return value lets the package reader try its own tags next.
  if (is_tag(child, "polygon"))
    plain.polygons.push_back(read_record<Polygon>(child));
  else if (is_tag(child, "wire"))
    plain.wires.push_back(read_record<Wire>(child));
  else if (is_tag(child, "circle"))
    plain.circles.push_back(read_record<Circle>(child));
  else if (is_tag(child, "rectangle"))
    plain.rectangles.push_back(read_record<Rectangle>(child));
  else if (is_tag(child, "hole"))
    plain.holes.push_back(read_record<Hole>(child));
  else
    return false;
  return true;
}

template<> Plain read_record<Plain>(const xmlNode* node) {
  Plain plain;
  // The result is ignored, so tags other than the five drawing items are skipped.
  for (const xmlNode* child = node->children; child; child = child->next) read_plain_item(child, plain);
  return plain;
}

template<> Package read_record<Package>(const xmlNode* node) {
  Package package;
  package.name = attribute_string(node, "name");
  for (const xmlNode* child = node->children; child; child = child->next) {
    // A drawing item is done with here; only what read_plain_item refuses can be a pad or an SMD.
    if (read_plain_item(child, package.items)) continue;
    if (is_tag(child, "pad")) {
      // Of two pads with the same name the later one stays, and the same goes for SMDs. Unlike in
      // read_named_map, a nameless one is kept under the empty name.
      Pad pad = read_record<Pad>(child);
      package.pads[pad.name] = std::move(pad);
    } else if (is_tag(child, "smd")) {
      Smd smd = read_record<Smd>(child);
      package.smds[smd.name] = std::move(smd);
    }
  }
  return package;
}

template<> Library read_record<Library>(const xmlNode* node) {
  Library library;
  library.name = attribute_string(node, "name");
  for (const xmlNode* child = node->children; child; child = child->next) {
    // The description is kept as bare text here, without the language that a Description record
    // holds. Packages sit one level deeper, inside their own section.
    if (is_tag(child, "description"))
      library.description = element_text(child);
    else if (is_tag(child, "packages"))
      read_named_map(child, "package", library.packages);
  }
  return library;
}

template<> Signal read_record<Signal>(const xmlNode* node) {
  Signal signal;
  signal.name = attribute_string(node, "name");
  signal.net_class = attribute_int(node, "class");
  signal.airwireshidden = attribute_bool(node, "airwireshidden", false);
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (is_tag(child, "polygon")) {
      Polygon polygon = read_record<Polygon>(child);
      // Ranks are held within 1 to 6: 0 becomes 1, 3 stays and 9 becomes 6. A signal polygon
      // therefore always passes the pour rules' test for a rank above 0.
      polygon.rank = std::max(1, std::min(6, polygon.rank));
      signal.polygons.push_back(std::move(polygon));
    } else if (is_tag(child, "wire")) {
      signal.wires.push_back(read_record<Wire>(child));
    } else if (is_tag(child, "contactref")) {
      signal.contactrefs.push_back(read_record<ContactRef>(child));
    } else if (is_tag(child, "via")) {
      signal.vias.push_back(read_record<Via>(child));
    }
  }
  return signal;
}

}  // namespace

std::string attribute_string(const xmlNode* node, const char* name, const std::string& fallback) {
  std::string text;
  // The fallback is for a missing attribute only; one that is present but empty gives the empty
  // text. The number readers below treat both cases alike.
  return find_attribute(node, name, text) ? text : fallback;
}

std::string attribute_text(const xmlNode* node, const char* name) {
  std::string text;
  // find_attribute leaves the text untouched when the attribute is missing, so missing and empty
  // both come back as empty text.
  find_attribute(node, name, text);
  return text;
}

double attribute_real(const xmlNode* node, const char* name, double fallback) {
  const std::string text = attribute_text(node, name);
  // Nothing to read is not a fault: the fallback is returned without a warning.
  if (text.empty()) return fallback;
  NumberFault fault = NumberFault::none;
  const double value = eagle_real(text, fault);
  note_refused_number(node, name, text, fault);
  return value;
}

int attribute_int(const xmlNode* node, const char* name, int fallback) {
  const std::string text = attribute_text(node, name);
  if (text.empty()) return fallback;
  NumberFault fault = NumberFault::none;
  // The fallback goes to eagle_int too, since an int has no NaN to stand for an absent value.
  const int value = eagle_int(text, fallback, fault);
  note_refused_number(node, name, text, fault);
  return value;
}

// Only the exact words count; "Yes" or "1" gives the fallback, without a warning.
bool attribute_bool(const xmlNode* node, const char* name, bool fallback) {
  const std::string text = attribute_text(node, name);
  if (text == "yes") return true;
  if (text == "no") return false;
  return fallback;
}

Rotation attribute_rotation(const xmlNode* node, const char* name) {
  const std::string text = attribute_text(node, name);
  // A missing attribute is not singled out: its empty text goes to parse_rotation like any other,
  // and a fault in the number is noted under the attribute's name.
  NumberFault fault = NumberFault::none;
  const Rotation rotation = parse_rotation(text, &fault);
  note_refused_number(node, name, text, fault);
  return rotation;
}

// Tries the two shapes that only pads have, then leaves the rest to the via reader. The same words
// on a via give the fallback.
PadShape attribute_pad_shape(const xmlNode* node, const char* name, PadShape fallback) {
  const std::string text = attribute_text(node, name);
  if (text == "long") return PadShape::long_;
  if (text == "offset") return PadShape::offset;
  return attribute_via_shape(node, name, fallback);
}

PadShape attribute_via_shape(const xmlNode* node, const char* name, PadShape fallback) {
  const std::string text = attribute_text(node, name);
  if (text == "square") return PadShape::square;
  if (text == "round") return PadShape::round;
  if (text == "octagon") return PadShape::octagon;
  return fallback;
}

// An unknown word gives the fallback, so a polygon with an unrecognised pour kind is read as
// solid.
PourKind attribute_pour(const xmlNode* node, const char* name, PourKind fallback) {
  const std::string text = attribute_text(node, name);
  if (text == "solid") return PourKind::solid;
  if (text == "hatch") return PourKind::hatch;
  if (text == "cutout") return PourKind::cutout;
  return fallback;
}

WireCap attribute_wire_cap(const xmlNode* node, const char* name, WireCap fallback) {
  const std::string text = attribute_text(node, name);
  if (text == "round") return WireCap::round;
  if (text == "flat") return WireCap::flat;
  return fallback;
}

std::string element_text(const xmlNode* node) {
  const xmlNode* first = node->children;
  // Takes the first child only, and only if it is text: "a<b/>c" gives "a", and an element that
  // starts with a tag gives an empty text.
  if (!first || first->type != XML_TEXT_NODE || !first->content) return "";
  return reinterpret_cast<const char*>(first->content);
}

DesignRules read_design_rules(const xmlNode* node) {
  DesignRules rules;
  rules.name = attribute_string(node, "name");
  // Parameters stay as text, keyed by name; a later one of the same name replaces the earlier,
  // while descriptions add up.
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (is_tag(child, "description"))
      rules.descriptions.push_back(read_record<Description>(child));
    else if (is_tag(child, "param"))
      rules.params[attribute_string(child, "name")] = attribute_string(child, "value");
  }
  return rules;
}

Board read_board(const xmlNode* node) {
  Board board;
  // Sections may come in any order and may be missing. If one is repeated, the description, plain
  // section and design rules are replaced, while the lists and maps take in the further entries.
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (is_tag(child, "description"))
      board.description = read_record<Description>(child);
    else if (is_tag(child, "plain"))
      board.plain = read_record<Plain>(child);
    else if (is_tag(child, "libraries"))
      read_named_map(child, "library", board.libraries);
    else if (is_tag(child, "attributes"))
      read_list(child, "attribute", board.attributes);
    else if (is_tag(child, "variantdefs"))
      read_list(child, "variantdef", board.variantdefs);
    else if (is_tag(child, "classes"))
      read_list(child, "class", board.classes);
    else if (is_tag(child, "designrules"))
      board.designrules = read_design_rules(child);
    else if (is_tag(child, "elements"))
      read_named_map(child, "element", board.elements);
    else if (is_tag(child, "signals"))
      read_list(child, "signal", board.signal_list);
  }
  // Comes after the loop, when the sections are complete, because their order in the file is not
  // fixed.
  board.build_indexes();
  return board;
}

void read_drawing(const xmlNode* node, Drawing& drawing) {
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (is_tag(child, "layers")) {
      for_each_child(child, "layer", [&](const xmlNode* layer_node) {
        Layer layer = read_record<Layer>(layer_node);
        // Layers are keyed by number, not by name, so a later layer with the same number replaces
        // the earlier; a layer without a name is dropped.
        if (!layer.name.empty()) drawing.layers[layer.number] = std::move(layer);
      });
    } else if (is_tag(child, "board")) {
      // The flag tells a drawing without a board from one whose board is empty. A second board
      // would replace the first.
      drawing.board = read_board(child);
      drawing.has_board = true;
    }
  }
}

// The constructor reads at once, so the outcome has to be looked up in the error, the warnings and
// the board flag.
Drawing::Drawing(const char* data, std::size_t size) { parse(data, size); }

void Drawing::parse(const char* data, std::size_t size) {
  // libxml2 takes the length of a buffer in memory as an int, so a longer one is refused before
  // the parser sees it.
  if (size > std::size_t(INT_MAX)) {
    error = kTooLargeMessage;
    return;
  }
  std::string limit;
  const XmlDocPtr doc = parse_xml_memory(data, size, &limit);
  if (!doc) {
    // No document with an empty limit text means the input is not well-formed XML; otherwise the
    // text names the limit that stopped the parser.
    error = limit.empty() ? std::string(kNotXmlMessage) : geode::format(kXmlLimitMessage, limit);
    return;
  }
  // Tested before any node becomes a record, so a refused file leaves nothing in the drawing but
  // the error.
  if (xml_declares_external_entity(*doc)) {
    error = kExternalEntityMessage;
    return;
  }
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root) return;
  // From here on note_refused_number can reach the warnings. It must be set before the first
  // attribute is read, or refused numbers would go unreported.
  doc->_private = &warnings;
  for (const xmlNode* child = root->children; child; child = child->next) {
    // The first drawing found directly under the root is the one read; the root's own name is not
    // checked.
    if (is_tag(child, "drawing")) {
      read_drawing(child, *this);
      break;
    }
  }
  // The list belongs to the Drawing and not to the document, so the pointer is cleared once the
  // walk is over.
  doc->_private = nullptr;
}

}  // namespace eagle
}  // namespace qvd
