// Records of an EAGLE board file (the XML ".brd" format), their defaults and
// the small queries over a board. Lengths are the file's millimetres, angles
// its degrees; an absent real is NaN unless a default is given.
#pragma once

#include <cmath>
#include <array>
#include <cstddef>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "geode/core/ref.h"
#include "import/gerber_numbers.h"

namespace qvd {
namespace eagle {

constexpr double kAbsent = std::numeric_limits<double>::quiet_NaN();

enum class PadShape { square = 0, round = 1, octagon = 2, long_ = 3, offset = 4 };
enum class WireCap { flat = 0, round = 1 };
enum class PourKind { solid = 0, hatch = 1, cutout = 2 };

// Board sides and the layer numbers the geometry gives a role.
constexpr int kTopSide = 0;
constexpr int kBottomSide = 1;
constexpr int kTopCopperLayer = 1;
constexpr int kBottomCopperLayer = 16;
constexpr int kPadsLayer = 17;
constexpr int kViasLayer = 18;
constexpr int kDimensionLayer = 20;
constexpr int kTopRestrictLayer = 41;
constexpr int kBottomRestrictLayer = 42;
constexpr int kFirstDrillLayer = 44;  // drills, holes and milling: 44 to 46
constexpr int kLastDrillLayer = 46;

// The number a whole attribute text holds, whatever the locale: a plain
// decimal as EAGLE writes it (a sign, digits, at most one point; an integer
// for eagle_int). Anything else (an exponent, nan, inf, other text, a real
// beyond kLargestDesignValue or an integer beyond 32 bits) sets fault, unless
// it is set already, and gives NaN or the fallback.
double eagle_real(const std::string& text, NumberFault& fault);
int eagle_int(const std::string& text, int fallback, NumberFault& fault);

// "rot" text: an optional S (spin), then an optional M (mirror), then R and
// the angle, recognised only in this order ("MSR30" is mirror, angle 0). An
// angle that is no number is NaN and sets *fault when fault is given.
struct Rotation {
  bool spin = false;
  bool mirror = false;
  double angle = 0;
};
Rotation parse_rotation(const std::string& text, NumberFault* fault = nullptr);

struct Layer {
  int number = 0;
  std::string name;
  int color = 0;
  int fill = 0;
  bool visible = true;
  bool active = true;
};

struct Description {
  std::string language = "en";
  std::string text;
};

struct Wire {
  double x1 = kAbsent, y1 = kAbsent, x2 = kAbsent, y2 = kAbsent;
  double width = kAbsent;
  int layer = 0;
  double extent = kAbsent;
  double curve = kAbsent;  // degrees swept from (x1, y1) to (x2, y2); NaN and 0 are straight
  WireCap cap = WireCap::round;
};

struct Circle {
  double x = kAbsent, y = kAbsent, radius = kAbsent, width = kAbsent;
  int layer = 0;
};

struct Rectangle {
  double x1 = kAbsent, y1 = kAbsent, x2 = kAbsent, y2 = kAbsent;
  int layer = 0;
  Rotation rot;
};

struct Hole {
  double x = kAbsent, y = kAbsent, drill = kAbsent;
};

struct Vertex {
  double x = kAbsent, y = kAbsent;
  double curve = 0;  // degrees of the edge to the next vertex
};

class DesignRules;

struct Polygon {
  double width = kAbsent;
  int layer = 0;
  double spacing = kAbsent;
  PourKind pour = PourKind::solid;
  double isolate = kAbsent;
  bool orphans = false;
  bool thermals = true;
  int rank = 0;
  std::vector<Vertex> vertices;

  // The area inside the vertex contour (parity split), cached on first use.
  const geode::Nested<geode::CircleArc>& region() const;
  // The area with its border drawn `width` wide, cached on first use.
  const geode::Nested<geode::CircleArc>& covered_region() const;
  // The area grown by width / 2 + extra; empty for a negative or NaN extra.
  geode::Nested<geode::CircleArc> grown_region(double extra) const;

 private:
  // Filled through read access and copied along with the polygon.
  mutable geode::Nested<geode::CircleArc> region_cache_;
  mutable geode::Nested<geode::CircleArc> covered_region_cache_;
};

struct Pad {
  std::string name;
  double x = kAbsent, y = kAbsent;
  double drill = kAbsent;
  double diameter = 0;
  PadShape shape = PadShape::round;
  Rotation rot;
  bool stop = true;
  bool thermals = true;
  bool first = false;

  geode::Vec2 position() const { return geode::Vec2(x, y); }
  double drill_radius() const { return drill / 2; }
  // psElongationLong / psElongationOffset for long and offset pads, else 100.
  double elongation(const DesignRules& rules) const;
  // Copper diameter from the top (bottom false) or bottom pad rules.
  double outer_diameter(const DesignRules& rules, bool bottom) const;
  // Reach of a thermal connection from the centre along +x, +y, -x, -y of
  // the pad's own frame.
  std::array<double, 4> thermal_reach(const DesignRules& rules, bool bottom) const;
};

struct Smd {
  std::string name;
  double x = kAbsent, y = kAbsent;
  double dx = kAbsent, dy = kAbsent;
  int layer = 0;
  int roundness = 0;  // percent
  Rotation rot;
  bool stop = true;
  bool thermals = true;
  bool cream = true;
};

struct Via {
  double x = kAbsent, y = kAbsent;
  double extent = kAbsent;
  double drill = kAbsent;
  double diameter = 0;
  PadShape shape = PadShape::round;  // square, round or octagon
  bool alwaysstop = false;

  geode::Vec2 position() const { return geode::Vec2(x, y); }
  double drill_radius() const { return drill / 2; }
};

// A group of drawing items: the board's plain section and a package's items.
struct Plain {
  std::vector<Polygon> polygons;
  std::vector<Wire> wires;
  std::vector<Circle> circles;
  std::vector<Rectangle> rectangles;
  std::vector<Hole> holes;
};

struct Package {
  std::string name;
  Plain items;
  std::map<std::string, Pad> pads;
  std::map<std::string, Smd> smds;
};

struct Library {
  std::string name;
  std::string description;
  std::map<std::string, Package> packages;
};

struct ContactRef {
  std::string element;
  std::string pad;
  std::string routetag;
};

struct Signal {
  std::string name;
  int net_class = 0;  // the file's "class"
  bool airwireshidden = false;
  std::vector<ContactRef> contactrefs;
  std::vector<Polygon> polygons;
  std::vector<Wire> wires;
  std::vector<Via> vias;
};

struct Attribute {
  std::string name;
  std::string value;
  double x = kAbsent, y = kAbsent, size = kAbsent;
  int layer = 0;
  int ratio = 0;
  Rotation rot;
  int display = 1;  // never read from the file
  bool constant = false;
};

struct Variant {
  std::string name;
  bool populate = false;
  std::string value;
  std::string technology;
};

struct VariantDef {
  std::string name;
  bool current = false;
};

struct Element {
  std::string name;
  std::string library;
  std::string package;
  std::string value;
  double x = kAbsent, y = kAbsent;
  bool locked = false;
  bool smashed = false;
  Rotation rot;
};

struct Clearance {
  int net_class = 0;  // the file's "class"
  double value = kAbsent;
};

struct NetClass {
  int number = 0;
  std::string name;
  double width = kAbsent;
  double drill = kAbsent;
  std::vector<Clearance> clearances;
};

// The design rules: parameter texts by name, read through typed accessors
// that fall back to EAGLE's defaults for an absent or unreadable text.
class DesignRules {
 public:
  std::string name;
  std::vector<Description> descriptions;
  std::map<std::string, std::string> params;

  // Millimetres (texts containing "mil" are mils) or a plain ratio.
  double value(const std::string& param, double fallback) const;
  // strtol with base 0 ("0x10" is 16, "010" is 8).
  int int_value(const std::string& param, int fallback) const;
  bool bool_value(const std::string& param, bool fallback) const;

  double copper_dimension() const { return value("mdCopperDimension", 1.016); }
  double wire_pad() const { return value("mdWirePad", 0.2032); }
  double wire_via() const { return value("mdWireVia", 0.2032); }
  double wire_wire() const { return value("mdWireWire", 0.2032); }
  double min_drill() const { return value("msDrill", 0.6096); }
  double min_pad_top() const { return value("rlMinPadTop", 0.254); }
  double max_pad_top() const { return value("rlMaxPadTop", 0.508); }
  double pad_top_ratio() const { return value("rvPadTop", 0.25); }
  double min_pad_bottom() const { return value("rlMinPadBottom", 0.254); }
  double max_pad_bottom() const { return value("rlMaxPadBottom", 0.508); }
  double pad_bottom_ratio() const { return value("rvPadBottom", 0.25); }
  double min_via_outer() const { return value("rlMinViaOuter", 0.2032); }
  double max_via_outer() const { return value("rlMaxViaOuter", 0.508); }
  double via_outer_ratio() const { return value("rvViaOuter", 0.25); }
  double thermal_isolate() const { return value("slThermalIsolate", 0.254); }
  double elongation_long() const { return int_value("psElongationLong", 100); }
  double elongation_offset() const { return int_value("psElongationOffset", 100); }
  bool thermals_for_vias() const { return bool_value("slThermalsForVias", false); }
};

struct Board {
  Description description;
  Plain plain;
  std::map<std::string, Library> libraries;
  std::vector<Attribute> attributes;
  std::vector<VariantDef> variantdefs;
  std::vector<NetClass> classes;
  DesignRules designrules;
  std::map<std::string, Element> elements;
  // The file's "signals"; named apart from Qt's `signals` keyword macro so
  // that the application layer can include this header.
  std::vector<Signal> signal_list;
  std::map<std::pair<int, int>, double> class_clearances;
  // (element, pad) of every contact reference, for pad_has_signal.
  std::set<std::pair<std::string, std::string>> connected_pads;
  // Signal name to the class of the first signal of that name.
  std::map<std::string, int> signal_classes;

  // Fills class_clearances, connected_pads and signal_classes from the
  // classes and signals;
  // the reader calls it after the last child of "board".
  void build_indexes();

  // Whether some contact reference names this pad or SMD of this element.
  bool pad_has_signal(const std::string& element, const std::string& pad) const;
  // The class of the first signal of that name; 0 for none or an empty name.
  // Looked up in signal_classes once the indexes are built (a pour asks for
  // every item of the board), else by a walk over the signals.
  int signal_class(const std::string& signal) const;
  double class_clearance(int a, int b) const;
  double signal_clearance(const std::string& a, const std::string& b) const;
  // The package an element places; null when its library or package is missing.
  const Package* element_package(const Element& element) const;
};

// A parsed board file. Construction never throws for bad input: a file that
// is not XML leaves `error` set and everything else empty.
class Drawing : public geode::Object {
 public:
  std::map<int, Layer> layers;
  Board board;
  // Whether the drawing holds a board at all: a schematic or XML of another
  // kind has none and leaves `board` empty without an error.
  bool has_board = false;
  std::string error;
  // One sentence per number the reader refused (an exponent, nan, inf, other
  // text, a value far beyond any board), naming its line. A refused real
  // reads as missing, so its shape is left out; an integer takes its default.
  std::vector<std::string> warnings;

  Drawing(const char* data, std::size_t size);
  ~Drawing() override = default;

  void parse(const char* data, std::size_t size);
};

// Layer of an item of a mirrored element: 1 <-> 16, 21 <-> 22, ..., 51 <-> 52.
int mirror_layer(int layer);
int other_side(int side);
int mirror_side(bool mirror, int side);

}  // namespace eagle
}  // namespace qvd
