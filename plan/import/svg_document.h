#pragma once
// An SVG 1.1 drawing read into a tree of groups and shapes, each shape with
// the presentation state it inherited. Geometry leaves the tree in
// millimetres, with the y axis pointing down as in the file.

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "geode/shapes/box.h"
#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "geode/math/vector.h"
#include "import/svg_color_region.h"
#include "import/svg_style.h"

namespace qvd {
namespace Svg {

class Shape;
class Document;

// Kinds of construct that the reader skips, or reads otherwise than the SVG
// standard does, each of which changes what would be milled.
enum class Deviation {
  kSkippedReference,   // elements in or under use, symbol and a
  kSkippedImage,       // image elements
  kSkippedNestedSvg,   // elements in or under a nested svg
  kStyleSheet,         // style elements
  kClipPath,           // clip-path properties
  kOpacity,            // opacity, fill-opacity and stroke-opacity below 1
  kVisibility,         // visibility hidden or collapse
  kMarker,             // marker properties
  kDashArray,          // stroke-dasharray properties
  kRootPresentation,   // presentation attributes of the root element
  kStretchedViewBox,   // no preserveAspectRatio, unequal axis scales
  kCommandAfterClose,  // a path command right after a closepath
  kPercentWithoutBase, // percentages of positions, read as 0
  kPixelSize,          // a root size in px or none: 72 (90) px per inch
  kUnitlessSize,       // a root size without a unit: millimetres
  kExternalEntity,     // a declared external entity, never loaded
  kTransformOrigin,    // transform-origin properties other than 0 0
  kFilter,             // filter properties
  kCount
};

// An element of the tree: a group or a shape.
class Container {
 public:
  virtual ~Container() = default;
  // Every shape at or below this element, depth first, in document order.
  virtual std::vector<const Shape*> shapes() const = 0;
  // All shapes of the element whose id equals id (byte-wise), searched at
  // and below this element; nothing when no element has that id.
  virtual std::vector<const Shape*> shapes_with_id(const std::string& id) const = 0;
  // Points every shape's style at the document (after the document moved).
  virtual void attach(Document* document) = 0;
};

using Containers = std::vector<std::unique_ptr<Container>>;

// A drawable element. Tolerances are lengths in millimetres. Regions are in
// millimetres, empty unless the shape is drawn (displayed, not under a
// singular transform) and painted that way (stroked for the stroke
// operations, filled for the fill operations), with its mask applied; they
// throw geode::ValueError for a shape too large for the tolerance or with
// coordinates out of range.
class Shape : public Container {
 public:
  // A copy of the element's id attribute.
  virtual std::string element_id() const = 0;

  // The stroked area, arc-fitted and united.
  virtual geode::Nested<geode::CircleArc> stroke_region(double tolerance) const = 0;
  // The filled area, arc-fitted (the contours of the fill-rule split).
  virtual geode::Nested<geode::CircleArc> fill_region(double tolerance) const = 0;
  // The areas with the colour class of their paint; magenta paint gives the
  // centre lines (outlines) as straight segments instead.
  virtual ColorRegion stroke_color_region(double tolerance) const = 0;
  virtual ColorRegion fill_color_region(double tolerance) const = 0;
  // The centre lines of the stroke and the outlines of the fill as straight
  // segments, class 0.
  virtual ColorRegion stroke_line_region(double tolerance) const = 0;
  virtual ColorRegion fill_line_region(double tolerance) const = 0;

  // The stroke outline polygons, in millimetres.
  virtual geode::Nested<geode::Vec2> stroke_polygons(double tolerance) const = 0;
  // The filled area as polygons, fill rule applied, in user units.
  virtual geode::Nested<geode::Vec2> fill_polygons(double tolerance) const = 0;
  // The polylines the stroke runs along, in user units.
  virtual geode::Nested<geode::Vec2> stroke_lines(double tolerance) const = 0;
  // The outlines of the fill as closed polylines, in user units.
  virtual geode::Nested<geode::Vec2> fill_lines(double tolerance) const = 0;
};

// The common part of the six shape classes.
class BaseShape : public Shape {
 public:
  std::string id;
  Style style;
  // Whether the stroked outline is a closed contour.
  bool closed = true;

  BaseShape(const xmlNode* element, const Style& parent);

  std::string element_id() const override { return id; }
  std::vector<const Shape*> shapes() const override { return {this}; }
  std::vector<const Shape*> shapes_with_id(const std::string& wanted) const override;
  void attach(Document* document) override { style.document = document; }

  geode::Nested<geode::CircleArc> stroke_region(double tolerance) const override;
  geode::Nested<geode::CircleArc> fill_region(double tolerance) const override;
  ColorRegion stroke_color_region(double tolerance) const override;
  ColorRegion fill_color_region(double tolerance) const override;
  ColorRegion stroke_line_region(double tolerance) const override;
  ColorRegion fill_line_region(double tolerance) const override;
  // The stroke of every fill_polygons contour, closed.
  geode::Nested<geode::Vec2> stroke_polygons(double tolerance) const override;
  // close_lines of fill_polygons.
  geode::Nested<geode::Vec2> stroke_lines(double tolerance) const override;
  geode::Nested<geode::Vec2> fill_lines(double tolerance) const override;

  // The stroke outline of one polyline in user units, with the style's
  // width, cap, join and miter limit.
  geode::Nested<geode::Vec2> stroke_polyline(geode::RawArray<const geode::Vec2> points, double tolerance,
                                             bool is_closed) const;
  // The stroke outlines of every line, in order, appended to outline; the
  // lines on several threads when they are many (a line of text).
  void append_strokes(const geode::Nested<geode::Vec2>& lines, double tolerance, bool are_closed,
                      geode::Nested<geode::Vec2>& outline) const;
  bool stroke_is_magenta() const;
  bool fill_is_magenta() const;
  // The polylines with each one's first point appended again at its end.
  static geode::Nested<geode::Vec2> close_lines(const geode::Nested<geode::Vec2>& polylines);

 private:
  // Black paint inside a mask counts negatively; a masked shape keeps only
  // what lies in its mask.
  geode::Nested<geode::CircleArc> apply_mask_rules(geode::Nested<geode::CircleArc> region, std::int32_t paint,
                                                   double tolerance) const;
  // The lines in millimetres as straight contours, mask rules applied.
  ColorRegion line_region(geode::Nested<geode::Vec2> lines, std::int32_t paint, double tolerance) const;
};

// "g", "switch", "defs" and "mask": its style is used only while its
// children are read.
class Group : public Container {
 public:
  Containers children;
  std::string id;

  // Reads the element's children; in a switch only the first child that
  // passes the conditions and is a known element.
  Group(const xmlNode* element, const Style& parent, bool is_switch);

  std::vector<const Shape*> shapes() const override;
  std::vector<const Shape*> shapes_with_id(const std::string& wanted) const override;
  void attach(Document* document) override;
};

// The parsed drawing. Shapes reach it through their styles; moving it keeps
// them pointing at its new place. Not copyable.
class Document {
 public:
  // The viewport in millimetres; the empty box until the root has been read.
  geode::Box2 bounds;
  // Percentage bases of lengths, in user units.
  double width_base = 0;
  double height_base = 0;
  double diagonal_base = 0;
  // User units in one inch: 72, or 90 for files of the drawing program that
  // marks its root with inkscape:version.
  std::int32_t units_per_inch = 72;
  // Containers built from defs and mask elements: found by id, never drawn.
  Containers definitions;
  // The drawn top-level elements in document order.
  Containers elements;
  // The last error met while reading; empty when there was none.
  std::string error;
  // One sentence per kind of construct skipped or read otherwise than the
  // SVG standard reads it, saying how often it occurs; set when reading ends.
  std::vector<std::string> warnings;

  Document() = default;
  Document(Document&& other) noexcept;
  Document& operator=(Document&& other) noexcept;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // A length with an optional unit in user units. base_kind: 0 none,
  // 1 width_base, 2 height_base, 3 diagonal_base (for percentages). Bad units
  // record an error and keep the bare number; a length out of range records
  // an error and gives 0.
  double to_user_units(const std::string& text, int base_kind);
  // to_user_units of the attribute, 0 when it is absent or empty.
  double length_attribute(const xmlNode* element, const char* name, int base_kind);
  // Whether an element of the file has the id (known while reading).
  bool has_element_id(const std::string& id) const { return element_ids_.count(id) > 0; }
  // Collects the ids of the elements at and below the root.
  void collect_element_ids(const xmlNode* root);
  // Counts one occurrence of a deviation while reading; a name (of a root
  // attribute) is listed in the warning.
  void note(Deviation kind, const std::string& name = std::string());
  // Turns the counts into `warnings`, in the order of the kinds.
  void write_warnings();

  // x, y, width and height of the root element in millimetres.
  void read_viewport(const xmlNode* root, double values[4]);
  // The alignments (0 none, 1 min, 2 mid, 3 max) and the mode (0 separate
  // scales, 1 meet, 2 slice) of the root's preserveAspectRatio.
  void read_preserve_aspect_ratio(const xmlNode* root, int& x_align, int& y_align, int& mode);

  // The united stroke and fill areas of the shapes with the id among the
  // definitions. Computed once per id while the tolerance stays the same; a
  // mask whose shapes refer back to it is empty for them. Not for
  // concurrent queries.
  const geode::Nested<geode::CircleArc>& mask_area(const std::string& id, double tolerance) const;

 private:
  int deviations_[int(Deviation::kCount)] = {};
  std::vector<std::string> deviation_names_[int(Deviation::kCount)];
  std::set<std::string> element_ids_;
  mutable std::map<std::string, geode::Nested<geode::CircleArc>> mask_areas_;
  mutable double mask_tolerance_ = 0;

  void attach_shapes();
  // The errors of an unknown unit and of a length out of range or not a
  // number (which then becomes the fallback).
  void record_unit_error(const std::string& unit);
  double finite_length(double value, const std::string& text, double fallback);
};

// The shapes of every container, in order.
std::vector<const Shape*> all_shapes(const Containers& containers);
// shapes_with_id of every container, in order.
std::vector<const Shape*> shapes_with_id(const Containers& containers, const std::string& id);

// Reads an SVG file's bytes (need not be NUL-terminated). Never throws for
// bad input: problems are in the document's error, with what was read.
Document read_svg_data(const char* bytes, std::size_t length);
Document read_svg_data(const std::string& bytes);
// Reads the file at path; "File not found." when it cannot be opened.
Document read_svg_file(const std::string& path);

// The four viewBox numbers of an element (missing ones 0).
void read_view_box(const xmlNode* element, double values[4]);
// SVG conditional processing: requiredExtensions and requiredFeatures.
bool passes_conditions(const xmlNode* node);
bool is_supported_feature(const std::string& feature);

}  // namespace Svg
}  // namespace qvd
