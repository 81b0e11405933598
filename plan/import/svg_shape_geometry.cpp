// Geometry of the SVG shapes: polygons and lines in user units, stroke
// outlines, and the arc regions in millimetres with masks applied.
#include <algorithm>
#include <cmath>
#include <utility>

#include "geode/core/constants.h"
#include "geode/core/error.h"
#include "geode/core/format.h"
#include "geode/core/parallel.h"
#include "geode/exact/split.h"
#include "geometry/arc_fitting.h"
#include "import/svg_geometry.h"
#include "import/svg_shapes.h"
#include "import/svg_stroke_outline.h"

namespace qvd {
namespace Svg {

namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

constexpr std::int32_t kMagenta = 0xFF00FF;
// More points than this for one round shape means a shape far larger than
// the tolerance (a metre-sized circle at 1 nm needs about 100,000).
constexpr double kMaxShapePoints = 1e6;
// Stroke lines with fewer points in all are outlined sooner on one thread.
constexpr int kPointsWorthThreads = 256;

// Points for an arc of the given turn on a circle of the radius, so that the
// chords stay within the tolerance; 0 when the tolerance exceeds the
// diameter.
int arc_point_count(double radius, double tolerance, double turn) {
  const double n = std::ceil(turn / (2 * std::acos((radius - tolerance) / radius)));
  if (std::isnan(n)) return 0;
  if (!(n <= kMaxShapePoints))
    throw geode::ValueError(
        geode::format("A shape of the drawing is too large to convert at this tolerance (%.3g points).", n));
  return static_cast<int>(n);
}

// Coordinates beyond a million kilometres (in millimetres) are out of range:
// region operations need their differences to stay far from overflow.
constexpr double kMaxCoordinate = 1e12;

[[noreturn]] void throw_out_of_range() { throw geode::ValueError("The drawing has coordinates out of range."); }

void require_finite(const Nested<Vec2>& polygons) {
  for (const Vec2& p : polygons.flat)
    if (!(std::abs(p.x) <= kMaxCoordinate && std::abs(p.y) <= kMaxCoordinate)) throw_out_of_range();
}

// The same for points in user units, before region operations on them.
void require_in_range(const Style& style, geode::RawArray<const Vec2> points) {
  const auto& m = style.transform;
  for (const Vec2& p : points) {
    const Vec2 mapped(m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2), m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2));
    if (!(std::abs(mapped.x) <= kMaxCoordinate && std::abs(mapped.y) <= kMaxCoordinate)) throw_out_of_range();
  }
}

// fit_arc_contours of closed polygons, runs of them on threads when there
// are many (long strokes come in many pieces).
Nested<CircleArc> fit_arc_contours_on_threads(const Nested<Vec2>& polygons, double tolerance) {
  constexpr int kPointsPerRun = 16384;
  const int runs = std::min(polygons.size(), polygons.flat.size() / kPointsPerRun + 1);
  if (runs <= 1) return fit_arc_contours(polygons, tolerance, true);
  const auto fitted = geode::parallel_map(size_t(runs), [&](size_t k) {
    Nested<Vec2> run;
    for (int i = int(k) * polygons.size() / runs; i < int(k + 1) * polygons.size() / runs; i++)
      run.append(polygons[i]);
    return fit_arc_contours(run, tolerance, true);
  });
  Nested<CircleArc> all;
  for (const auto& run : fitted) all.extend(run);
  return all;
}

// Whether the contour has three or more distinct points; with fewer it
// encloses nothing.
bool has_area(geode::RawArray<const Vec2> contour) {
  int distinct = 0;
  Vec2 seen[2];
  for (const Vec2& p : contour) {
    if ((distinct > 0 && p == seen[0]) || (distinct > 1 && p == seen[1])) continue;
    if (distinct == 2) return true;
    seen[distinct++] = p;
  }
  return false;
}

Nested<Vec2> split_by_rule(const Nested<Vec2>& polygons, std::int32_t fill_rule) {
  // Contours without area would still cost the arrangement their coincident
  // edges, quadratically when thousands lie on each other.
  Nested<Vec2> kept;
  for (const auto contour : polygons)
    if (has_area(contour)) kept.append(contour);
  if (kept.empty()) return {};
  if (fill_rule == 1) return geode::split_polygons_parity(kept, 0);
  return geode::split_polygons_neq(kept, 0);
}

}  // namespace

// ---- Shape operations shared by all classes

Nested<Vec2> BaseShape::close_lines(const Nested<Vec2>& polylines) {
  Nested<Vec2> closed;
  for (const auto line : polylines) {
    closed.append(line);
    if (!line.empty()) closed.append_to_back(line.front());
  }
  return closed;
}

Nested<Vec2> BaseShape::stroke_polyline(geode::RawArray<const Vec2> points, double tolerance, bool is_closed) const {
  const int cap = style.line_cap == 1 || style.line_cap == 2 ? style.line_cap : 0;
  const int join = style.line_join >= 0 && style.line_join <= 2 ? style.line_join : 0;
  require_in_range(style, points);
  if (!(style.stroke_width / style.user_tolerance(1) <= kMaxCoordinate)) throw_out_of_range();
  return stroke_outline_pieces(style.stroke_width, points, is_closed, cap, join, style.miter_limit,
                        style.user_tolerance(tolerance));
}

void BaseShape::append_strokes(const Nested<Vec2>& lines, double tolerance, bool are_closed,
                               Nested<Vec2>& outline) const {
  // Each outline is an arrangement of its own; threads pay from a few
  // hundred points on.
  const std::vector<Nested<Vec2>> strokes = geode::parallel_map(
      size_t(lines.size()), [&](size_t i) { return stroke_polyline(lines[int(i)], tolerance, are_closed); },
      lines.total_size() >= kPointsWorthThreads);
  for (const Nested<Vec2>& stroke : strokes) outline.extend(stroke);
}

Nested<Vec2> BaseShape::stroke_polygons(double tolerance) const {
  Nested<Vec2> outline;
  append_strokes(fill_polygons(tolerance), tolerance, true, outline);
  style.transform_polygons(outline);
  return outline;
}

Nested<Vec2> BaseShape::stroke_lines(double tolerance) const { return close_lines(fill_polygons(tolerance)); }

Nested<Vec2> BaseShape::fill_lines(double tolerance) const { return close_lines(fill_polygons(tolerance)); }

Nested<CircleArc> BaseShape::apply_mask_rules(Nested<CircleArc> region, std::int32_t paint, double tolerance) const {
  // Black parts of a mask count against it.
  if (style.in_mask && paint == 0) geode::reverse_arcs(region);
  if (style.has_mask) region = intersect_regions(region, style.document->mask_area(style.mask_id, tolerance));
  return region;
}

Nested<CircleArc> BaseShape::stroke_region(double tolerance) const {
  if (!style.stroked || !style.is_drawn()) return {};
  Nested<Vec2> outline = stroke_polygons(tolerance);
  require_finite(outline);
  return apply_mask_rules(geode::split_circle_arcs(fit_arc_contours_on_threads(outline, tolerance), 0),
                          style.stroke_color, tolerance);
}

Nested<CircleArc> BaseShape::fill_region(double tolerance) const {
  if (!style.filled || !style.is_drawn()) return {};
  Nested<Vec2> polygons = fill_polygons(tolerance);
  style.transform_polygons(polygons);
  require_finite(polygons);
  return apply_mask_rules(fit_arc_contours(polygons, tolerance, true), style.fill_color, tolerance);
}

ColorRegion BaseShape::stroke_line_region(double tolerance) const {
  if (!style.stroked || !style.is_drawn()) return ColorRegion();
  return line_region(stroke_lines(tolerance), style.stroke_color, tolerance);
}

ColorRegion BaseShape::fill_line_region(double tolerance) const {
  if (!style.filled || !style.is_drawn()) return ColorRegion();
  return line_region(fill_lines(tolerance), style.fill_color, tolerance);
}

ColorRegion BaseShape::line_region(geode::Nested<geode::Vec2> lines, std::int32_t paint, double tolerance) const {
  style.transform_polygons(lines);
  require_finite(lines);
  ColorRegion region;
  region.extend(apply_mask_rules(geode::straight_arcs(lines), paint, tolerance));
  return region;
}

ColorRegion BaseShape::stroke_color_region(double tolerance) const {
  ColorRegion region;
  if (stroke_is_magenta()) region = stroke_line_region(tolerance);
  else region.extend(stroke_region(tolerance));
  region.set_color_class(color_class_of(style.stroke_color));
  return region;
}

ColorRegion BaseShape::fill_color_region(double tolerance) const {
  ColorRegion region;
  if (fill_is_magenta()) region = fill_line_region(tolerance);
  else region.extend(fill_region(tolerance));
  region.set_color_class(color_class_of(style.fill_color));
  return region;
}

bool BaseShape::stroke_is_magenta() const { return style.stroke_color == kMagenta; }
bool BaseShape::fill_is_magenta() const { return style.fill_color == kMagenta; }

// ---- Per class

Nested<Vec2> Rect::fill_polygons(double tolerance) const {
  if (width == 0 || height == 0) return {};
  if (rx == 0 || ry == 0) return {{{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}}};
  const int n = arc_point_count(std::max(rx, ry), style.user_tolerance(tolerance), geode::pi / 2);
  const float step = static_cast<float>(geode::pi / 2 / n);
  Nested<Vec2> polygon;
  polygon.append_empty();
  const auto add = [&](double px, double py) { polygon.append_to_back(Vec2(px, py)); };
  const auto corner = [&](double cx, double cy, double start) {
    for (int i = 0; i < n; i++) {
      const float theta = static_cast<float>(start) + i * step;
      add(cx + rx * std::cos(theta), cy + ry * std::sin(theta));
    }
  };
  add(x + rx, y);
  add(x + width - rx, y);
  corner(x + width - rx, y + ry, 3 * geode::pi / 2);
  add(x + width, y + ry);
  add(x + width, y + height - ry);
  corner(x + width - rx, y + height - ry, 0);
  add(x + width - rx, y + height);
  add(x + rx, y + height);
  corner(x + rx, y + height - ry, geode::pi / 2);
  add(x, y + height - ry);
  add(x, y + ry);
  corner(x + rx, y + ry, geode::pi);
  return polygon;
}

namespace {

Nested<Vec2> ellipse_polygon(double cx, double cy, double rx, double ry, int n) {
  Nested<Vec2> polygon;
  if (n == 0) return polygon;
  polygon.append_empty();
  const float step = static_cast<float>(2 * geode::pi / n);
  for (int i = 0; i < n; i++) {
    const float theta = i * step;
    polygon.append_to_back(Vec2(cx + rx * std::cos(theta), cy + ry * std::sin(theta)));
  }
  return polygon;
}

}  // namespace

Nested<Vec2> Circle::fill_polygons(double tolerance) const {
  if (r == 0) return {};
  return ellipse_polygon(cx, cy, r, r, arc_point_count(r, style.user_tolerance(tolerance), 2 * geode::pi));
}

Nested<Vec2> Ellipse::fill_polygons(double tolerance) const {
  if (rx == 0 || ry == 0) return {};
  return ellipse_polygon(cx, cy, rx, ry,
                         arc_point_count(std::max(rx, ry), style.user_tolerance(tolerance), 2 * geode::pi));
}

Nested<Vec2> Line::fill_polygons(double) const { return {}; }

Nested<Vec2> Line::stroke_polygons(double tolerance) const {
  const Vec2 a(x1, y1), b(x2, y2);
  if (geode::distance(a, b) == 0) return {};
  const Vec2 points[] = {a, b};
  Nested<Vec2> outline = stroke_polyline(geode::RawArray<const Vec2>(points, 2), tolerance, false);
  style.transform_polygons(outline);
  return outline;
}

Nested<Vec2> Line::stroke_lines(double) const { return {}; }

Nested<Vec2> Polygon::fill_polygons(double) const {
  if (style.fill_rule != 0 && style.fill_rule != 1) return {};
  require_in_range(style, points);
  Nested<Vec2> contour;
  contour.append(points);
  return split_by_rule(contour, style.fill_rule);
}

Nested<Vec2> Polygon::stroke_polygons(double tolerance) const {
  Nested<Vec2> outline = stroke_polyline(points, tolerance, closed);
  style.transform_polygons(outline);
  return outline;
}

Nested<Vec2> Polygon::stroke_lines(double tolerance) const {
  if (closed) return close_lines(fill_polygons(tolerance));
  Nested<Vec2> line;
  line.append(points);
  return line;
}

Nested<Vec2> Path::fill_polygons(double tolerance) const {
  const Subpaths subpaths = parse_subpaths(tolerance);
  require_in_range(style, subpaths.closed.flat);
  require_in_range(style, subpaths.open.flat);
  return split_by_rule(geode::concatenate(subpaths.closed, subpaths.open), style.fill_rule);
}

Nested<Vec2> Path::stroke_polygons(double tolerance) const {
  const Subpaths subpaths = parse_subpaths(tolerance);
  // A closed subpath of one point ("M x y z") is a dot of the caps, as
  // browsers draw it.
  Nested<Vec2> closed, open = subpaths.open;
  for (const auto subpath : subpaths.closed) {
    const bool point = std::all_of(subpath.begin(), subpath.end(), [&](const Vec2& p) { return p == subpath[0]; });
    (point ? open : closed).append(subpath);
  }
  Nested<Vec2> outline;
  append_strokes(closed, tolerance, true, outline);
  append_strokes(open, tolerance, false, outline);
  style.transform_polygons(outline);
  return outline;
}

Nested<Vec2> Path::stroke_lines(double tolerance) const {
  const Subpaths subpaths = parse_subpaths(tolerance);
  return geode::concatenate(close_lines(subpaths.closed), subpaths.open);
}

// ---- Masks and document queries

const Nested<CircleArc>& Document::mask_area(const std::string& id, double tolerance) const {
  if (tolerance != mask_tolerance_) {
    mask_areas_.clear();
    mask_tolerance_ = tolerance;
  }
  const auto found = mask_areas_.find(id);
  if (found != mask_areas_.end()) return found->second;
  // Empty while it is computed, so a mask whose shapes refer back to it gets
  // nothing for them instead of recursing without end.
  Nested<CircleArc>& area = mask_areas_[id];
  area = geode::split_circle_arcs(geode::concatenate(stroke_regions_with_id(definitions, id, tolerance),
                                                     fill_regions_with_id(definitions, id, tolerance)),
                                  0);
  return area;
}

Nested<CircleArc> intersect_regions(const Nested<CircleArc>& a, const Nested<CircleArc>& b) {
  return geode::split_circle_arcs(geode::concatenate(a, b), 1);
}

Nested<CircleArc> stroke_regions_with_id(const Containers& containers, const std::string& id, double tolerance) {
  Nested<CircleArc> regions;
  for (const Shape* shape : shapes_with_id(containers, id)) regions.extend(shape->stroke_region(tolerance));
  return regions;
}

Nested<CircleArc> fill_regions_with_id(const Containers& containers, const std::string& id, double tolerance) {
  Nested<CircleArc> regions;
  for (const Shape* shape : shapes_with_id(containers, id)) regions.extend(shape->fill_region(tolerance));
  return regions;
}

namespace {

// Masks are computed on demand and cached in the document, which is not
// safe to share between threads; every other shape is independent.
bool shapes_independent(const std::vector<const Shape*>& shapes) {
  return std::all_of(shapes.begin(), shapes.end(), [](const Shape* shape) {
    const auto* base = dynamic_cast<const BaseShape*>(shape);
    return base && !base->style.has_mask;
  });
}

// Drawings with less source than this (bytes of path data, or points
// counted as 16 bytes each) are done sooner on one thread than threads
// could be started for them.
constexpr size_t kSourceWorthThreads = 1024;

size_t source_size(const std::vector<const Shape*>& shapes) {
  size_t size = 0;
  for (const Shape* shape : shapes) {
    if (const auto* path = dynamic_cast<const Path*>(shape)) size += path->data.size();
    else if (const auto* polygon = dynamic_cast<const Polygon*>(shape)) size += 16 * size_t(polygon->points.size());
    else size += 64;
  }
  return size;
}

// Both regions of every shape in document order, computed on the hardware
// threads when the shapes are independent and enough of them; errors as the
// loop in order would give them (the first failing shape's).
template<class Region, class Query>
std::vector<std::pair<Region, Region>> shape_pairs(const std::vector<const Shape*>& shapes, Query&& query) {
  const auto both = [&](size_t i) {
    Region stroke = query(shapes[i], true);  // first, as its error would come first
    return std::make_pair(std::move(stroke), query(shapes[i], false));
  };
  if (shapes_independent(shapes))
    return geode::parallel_map(shapes.size(), both, source_size(shapes) >= kSourceWorthThreads);
  std::vector<std::pair<Region, Region>> pairs;
  for (size_t i = 0; i < shapes.size(); i++) pairs.push_back(both(i));
  return pairs;
}

}  // namespace

Nested<CircleArc> document_arcs(const Document& document, double tolerance) {
  const auto pairs =
      shape_pairs<Nested<CircleArc>>(all_shapes(document.elements), [&](const Shape* shape, bool stroke) {
        return stroke ? shape->stroke_region(tolerance) : shape->fill_region(tolerance);
      });
  Nested<CircleArc> arcs;
  for (const auto& [stroke, fill] : pairs) {
    arcs.extend(stroke);
    arcs.extend(fill);
  }
  return arcs;
}

std::vector<ColorRegion> shape_regions(const Document& document, double tolerance) {
  const auto pairs = shape_pairs<ColorRegion>(all_shapes(document.elements), [&](const Shape* shape, bool stroke) {
    return stroke ? shape->stroke_color_region(tolerance) : shape->fill_color_region(tolerance);
  });
  std::vector<ColorRegion> regions;
  for (const auto& [stroke, fill] : pairs) {
    regions.push_back(stroke);
    regions.push_back(fill);
  }
  return regions;
}

}  // namespace Svg
}  // namespace qvd
