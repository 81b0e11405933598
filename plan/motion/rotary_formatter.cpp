// The wrapped (fourth-axis) output of the G-code writer.
#include <cmath>
#include <ostream>

#include "geometry/arc_transforms.h"
#include "geometry/polygon_helpers.h"
#include "motion/cut_manager.h"
#include "motion/gcode_formatter.h"
#include "geode/core/constants.h"

namespace qvd {
namespace {

using geode::CircleArc;
using geode::Nested;
using geode::RawArray;
using geode::Vec2;


// Degrees of A for a distance y along the cylinder's circumference.
double rotary_angle(const FormatterSettings& settings, double y) {
  return y * 180 / (geode::pi * settings.rotary_radius);
}

template<class Vertex>
void write_rotary(const FormatterSettings& settings, std::ostream& out,
                  const Nested<Vertex>& contours) {
  const double radius = settings.rotary_radius;
  CutManager cut(settings, out, settings.safe_height + radius);
  auto go_to = [&](const Vec2& p) {
    cut.write("G00 x%.3f a%.3f\n", p.x, rotary_angle(settings, p.y));
    cut.xy = p;
  };
  auto cut_to = [&](const Vec2& p) {
    if (same_position(cut.xy, p)) return;
    cut.write("G01 F%.0f x%.3f a%.3f \n", settings.cutting_feed, p.x, rotary_angle(settings, p.y));
    cut.xy = p;
  };
  // Edges of 1 mm or more in steps of 1 mm from their start (the last step
  // shorter), so that the wrapped path follows the cylinder.
  auto cut_edge = [&](const Vec2& a, const Vec2& b) {
    const double length = magnitude(b - a);
    if (!(length >= 1 && std::isfinite(length))) {
      cut_to(a);
      cut_to(b);
      return;
    }
    for (double step = 1; step < length; step++) cut_to(a + (b - a) * (step / length));
    cut_to(b);
  };
  // Passes cut from vertex to vertex (a contour of one vertex has no edge),
  // a closed contour (last vertex on the first) once more over its first
  // edge; an open path gets no edge back.
  write_passes(cut, contours, settings.safe_height + radius, radius, go_to,
               [&](RawArray<const Vertex> contour) {
                 const int n = contour.size();
                 for (int k = 1; k < n; k++)
                   cut_edge(vertex_point(contour[k - 1]), vertex_point(contour[k]));
                 if (n > 2 && same_position(vertex_point(contour[n - 1]), vertex_point(contour[0])))
                   cut_edge(vertex_point(contour[n - 1]), vertex_point(contour[1]));
               });
}

}  // namespace

void write_rotary_header(const FormatterSettings& settings, std::ostream& out, const Vec2& start,
                         int tool) {
  write_preamble(out, tool, "G17");
  write_numbers(out, "G00 x%.3f y%.3f\n", {start.x, 0.});
  write_numbers(out, "G00 x%.3f a%.3f\n", {start.x, rotary_angle(settings, start.y)});
  write_approach(settings, out, settings.rotary_radius);
  write_spindle_start(settings, out);
}

void write_rotary_contours(const FormatterSettings& settings, std::ostream& out,
                           const Nested<CircleArc>& contours) {
  write_rotary(settings, out, translate_arcs(contours, settings.offset));
}

void write_rotary_polygons(const FormatterSettings& settings, std::ostream& out,
                           const Nested<Vec2>& contours) {
  write_rotary(settings, out, translate_polygons(contours, settings.offset));
}

}  // namespace qvd
