// The writer of generated G-code: the dialect every planner's program shares.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <limits>

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "geode/math/vector.h"

namespace qvd {

// The settings of one program. Lengths in millimetres, feeds in millimetres
// per minute, dwells and the spindle speed as written after P and S.
struct FormatterSettings {
  double safe_height = 1.0;     // above it the tool moves freely between contours
  double plunge_height = 0.5;   // downward moves below it use the plunge feed
  double start_depth = 0;       // the passes count down from here
  double total_depth = 0;       // signed depth of all passes (negative cuts in)
  double wall_x = 0;            // fixed X of contours cut in the YZ plane
  double wall_y = 0;            // fixed Y of contours cut in the XZ plane
  double wall_clearance = 0;    // above a wall's first height for the first rapid
  double approach_feed = 70.0;  // downward above the plunge height
  double cutting_feed = 100.0;  // every cutting move in the plane
  double plunge_feed = 50.0;    // downward below the plunge height
  double spindle_speed = 1600.0;
  double plunge_dwell = 0.1;    // seconds after every plunge
  double spindle_dwell = 1.5;   // seconds after the spindle starts
  int32_t passes = 1;           // depth passes
  // Cylinder radius of wrapped output; the caller must set it.
  double rotary_radius = std::numeric_limits<double>::quiet_NaN();
  geode::Vec2 offset;           // shift of contours before wrapped output
};

// Every function writes whole lines ("\n" each) to out and keeps nothing
// between calls. Coordinates, heights, offsets and dwells print as "%.3f",
// feeds and speeds as "%.0f", independent of the locale. Positions count as
// the same when they agree in whole thousandths; no move to the current
// position is written. Each contour writer starts at the safe height (plus
// the radius for wrapped output) with no known X and Y; headers, footers,
// retracts and reapproaches write fixed lines.

// Tool change, modal preamble (mm, absolute, feed per minute, G55, XY
// plane), retract in machine coordinates, rapid over the start, approach to
// the safe height, spindle on and its dwell.
void write_program_header(const FormatterSettings& settings, std::ostream& out,
                          const geode::Vec2& start, int tool);
// The same in the XZ plane; start is (x, z).
void write_program_header_xz(const FormatterSettings& settings, std::ostream& out,
                             const geode::Vec2& start, int tool);
// Spindle off, retract in machine coordinates, program end.
void write_program_footer(const FormatterSettings& settings, std::ostream& out);
// The retract in machine coordinates alone.
void write_retract(const FormatterSettings& settings, std::ostream& out);
// Retract, rapid over the point, rapid to twice the safe height, approach.
void write_reapproach(const FormatterSettings& settings, std::ostream& out,
                      const geode::Vec2& point);

// Each contour (first vertex repeated at the end when closed; the last
// vertex's bulge unused) cut in `passes` passes down to start_depth +
// total_depth, plunging in place where a pass starts where the tool is.
// Arcs over 120 degrees are split (a non-finite bulge fails the assertion
// "isfinite(arc.q)"); arcs of sagitta 0.002 or less are written as lines.
// Ends at the safe height. O(vertices x passes).
void write_contours(const FormatterSettings& settings, std::ostream& out,
                    const geode::Nested<geode::CircleArc>& contours);
// The same for contours of points, every segment straight.
void write_contours_with_dwell(const FormatterSettings& settings, std::ostream& out,
                               const geode::Nested<geode::Vec2>& contours);

// One pass of wall contours of (x, z) vertices at Y = wall_y, or of (y, z)
// vertices at X = wall_x; bulges unused. Ends at the safe height when the
// last height written is below it.
void write_contours_xz(const FormatterSettings& settings, std::ostream& out,
                       const geode::Nested<geode::CircleArc>& contours);
void write_contours_yz(const FormatterSettings& settings, std::ostream& out,
                       const geode::Nested<geode::CircleArc>& contours);

// Rapid over the first point, down to its height, feeds through the rest,
// and back to the safe height. Nothing for no points.
void write_polyline_3d(const FormatterSettings& settings, std::ostream& out,
                       geode::RawArray<const geode::Vec3> points);

// Wrapped output: X is the machine X, Y the distance along the circumference
// of a cylinder of rotary_radius about X (written as the A angle in degrees),
// heights are above the cylinder's axis (the radius added).
void write_rotary_header(const FormatterSettings& settings, std::ostream& out,
                         const geode::Vec2& start, int tool);
// Contours shifted by settings.offset, cut in passes; each contour's edges are
// straight, cut from vertex to vertex, and a closed contour's (last vertex on
// the first, at 0.001) once more from the last vertex to the second; edges of
// 1 mm or more are cut in 1 mm steps.
void write_rotary_contours(const FormatterSettings& settings, std::ostream& out,
                           const geode::Nested<geode::CircleArc>& contours);
void write_rotary_polygons(const FormatterSettings& settings, std::ostream& out,
                           const geode::Nested<geode::Vec2>& contours);

}  // namespace qvd
