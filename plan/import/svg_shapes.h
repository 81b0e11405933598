#pragma once
// The six SVG shape classes; their lengths are in the element's user units.

#include <string>

#include "geode/math/array.h"
#include "geode/math/vector.h"
#include "import/svg_document.h"
#include "import/svg_path_data.h"

namespace qvd {
namespace Svg {

class Path : public BaseShape {
 public:
  std::string data;  // the "d" text

  Path(const xmlNode* element, const Style& parent);
  // The path data as polylines in user units, curves flattened within the
  // tolerance (millimetres) after the transform.
  Subpaths parse_subpaths(double tolerance) const;

  geode::Nested<geode::Vec2> fill_polygons(double tolerance) const override;
  geode::Nested<geode::Vec2> stroke_polygons(double tolerance) const override;
  geode::Nested<geode::Vec2> stroke_lines(double tolerance) const override;
};

class Rect : public BaseShape {
 public:
  double x = 0, y = 0, width = 0, height = 0, rx = 0, ry = 0;
  Rect(const xmlNode* element, const Style& parent);
  geode::Nested<geode::Vec2> fill_polygons(double tolerance) const override;
};

class Circle : public BaseShape {
 public:
  double cx = 0, cy = 0, r = 0;
  Circle(const xmlNode* element, const Style& parent);
  geode::Nested<geode::Vec2> fill_polygons(double tolerance) const override;
};

class Ellipse : public BaseShape {
 public:
  double cx = 0, cy = 0, rx = 0, ry = 0;
  Ellipse(const xmlNode* element, const Style& parent);
  geode::Nested<geode::Vec2> fill_polygons(double tolerance) const override;
};

class Line : public BaseShape {
 public:
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Line(const xmlNode* element, const Style& parent);
  geode::Nested<geode::Vec2> fill_polygons(double tolerance) const override;  // nothing
  geode::Nested<geode::Vec2> stroke_polygons(double tolerance) const override;
  geode::Nested<geode::Vec2> stroke_lines(double tolerance) const override;  // nothing
};

// "polygon" (closed) and "polyline" (open).
class Polygon : public BaseShape {
 public:
  geode::Array<geode::Vec2> points;
  Polygon(const xmlNode* element, const Style& parent, bool is_closed);
  geode::Nested<geode::Vec2> fill_polygons(double tolerance) const override;
  geode::Nested<geode::Vec2> stroke_polygons(double tolerance) const override;
  geode::Nested<geode::Vec2> stroke_lines(double tolerance) const override;
};

}  // namespace Svg
}  // namespace qvd
