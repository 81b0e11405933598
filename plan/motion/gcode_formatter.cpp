/*
 * Writes tool paths as G-code text: program start and end, flat contours, contours on a vertical
 * wall and 3D polylines. Flat contours and polylines go through a CutManager created for each
 * call, whereas walls are written directly and track position and height in local variables. Wall
 * and polyline moves that would not change the position are left out. The path writers select no
 * plane and start no spindle themselves, so a matching header has to come first and the footer
 * last.
 */
#include "motion/gcode_formatter.h"

#include <cmath>
#include <ostream>

#include "motion/cut_manager.h"

namespace qvd {
namespace {

using geode::CircleArc;
using geode::Nested;
using geode::RawArray;
using geode::Vec2;
using geode::Vec3;

// Wall contours: each vertex is (horizontal coordinate, height); the
// horizontal axis is X (at Y = wall_y) or Y (at X = wall_x).
void write_wall(const FormatterSettings& settings, std::ostream& out,
                const Nested<CircleArc>& contours, bool along_x) {
  const Vec2* first = nullptr;
  // The approach needs the first real point, so leading empty contours are passed over. If all are
  // empty, nothing is written.
  for (const RawArray<const CircleArc> contour : contours)
    if (!contour.empty()) {
      first = &contour[0].x;
      break;
    }
  if (!first) return;
  if (along_x)
    write_numbers(out, "G00 x%.3f y%.3f\n", {first->x, settings.wall_y});
  else
    write_numbers(out, "G00 x%.3f y%.3f\n", {settings.wall_x, first->x});
  // With a first point at height -2 and a clearance of 5, the tool goes down to z3 in rapid and
  // then feeds to z-2.
  const double clear = float(first->y + settings.wall_clearance);
  write_numbers(out, "G00 z%.3f\n", {clear});
  // Follows the last z written, so that the end can tell whether a lift to safe_height is still
  // needed.
  double height = clear;
  if (!same_position(first->y, clear)) {
    write_numbers(out, "G01 F%.0f z%.3f\n", {settings.plunge_feed, first->y});
    height = first->y;
  }

  Vec2 last(NAN, NAN);  // the last (horizontal, height) written
  for (const RawArray<const CircleArc> contour : contours) {
    if (contour.empty()) continue;
    // A contour that starts where the previous one ended is continued without a rapid.
    if (!same_position(last, contour[0].x))
      write_numbers(out, along_x ? "G00 x%.3f z%.3f\n" : "G00 y%.3f z%.3f\n",
                    {contour[0].x.x, contour[0].x.y});
    last = contour[0].x;
    for (const CircleArc& vertex : contour.slice(1, contour.size())) {
      // Compares with the last point written, not the previous vertex, so tiny steps add up until
      // they amount to a move.
      if (same_position(last, vertex.x)) continue;
      write_numbers(out, along_x ? "G01 F%.0f x%.3f z%.3f\n" : "G01 F%.0f y%.3f z%.3f\n",
                    {settings.cutting_feed, vertex.x.x, vertex.x.y});
      last = vertex.x;
    }
    height = last.y;
  }
  // The last height written, so the tool never leaves a wall sideways at depth.
  if (height < settings.safe_height) write_numbers(out, "G00 z%.3f\n", {settings.safe_height});
}

}  // namespace

void write_program_header(const FormatterSettings& settings, std::ostream& out,
                          const Vec2& start, int tool) {
  write_preamble(out, tool, "G17");
  write_numbers(out, "G00 x%.3f y%.3f\n", {start.x, start.y});
  write_approach(settings, out, 0);
  write_spindle_start(settings, out);
}

// start holds (X, Z) here: its y member becomes the z word, matching G18, the XZ plane.
void write_program_header_xz(const FormatterSettings& settings, std::ostream& out,
                             const Vec2& start, int tool) {
  write_preamble(out, tool, "G18");
  write_numbers(out, "G00 x%.3f z%.3f\n", {start.x, start.y});
  write_approach(settings, out, 0);
  write_spindle_start(settings, out);
}

void write_program_footer(const FormatterSettings&, std::ostream& out) {
  // The spindle stop precedes the retract, and M30 must be last because it ends the program.
  out << "M5\n";
  write_machine_retract(out);
  out << "M30\n";
}

void write_retract(const FormatterSettings&, std::ostream& out) { write_machine_retract(out); }

// Retracts before travelling in X and Y, then approaches as the headers do, but without calling
// write_spindle_start.
void write_reapproach(const FormatterSettings& settings, std::ostream& out, const Vec2& point) {
  write_machine_retract(out);
  write_numbers(out, "G00 x%.3f y%.3f\n", {point.x, point.y});
  write_approach(settings, out, 0);
}

void write_contours(const FormatterSettings& settings, std::ostream& out,
                    const Nested<CircleArc>& contours) {
  CutManager cut(settings, out, settings.safe_height);
  write_passes(
      cut, contours, settings.safe_height, 0, [&](const Vec2& p) { cut.rapid_to(p); },
      [&](RawArray<const CircleArc> contour) {
        // The q of vertex k belongs to the arc from k to k + 1, so n vertices give n - 1 arcs and
        // the last q is not used. This loop adds no closing arc.
        for (int k = 0; k + 1 < contour.size(); k++)
          cut.cut_arc(contour[k].x, contour[k + 1].x, contour[k].q);
      });
}

void write_contours_with_dwell(const FormatterSettings& settings, std::ostream& out,
                               const Nested<Vec2>& contours) {
  CutManager cut(settings, out, settings.safe_height);
  write_passes(
      cut, contours, settings.safe_height, 0, [&](const Vec2& p) { cut.rapid_to(p); },
      [&](RawArray<const Vec2> contour) {
        for (const Vec2& point : contour.slice(1, contour.size())) cut.cut_line(point);
      });
}

void write_contours_xz(const FormatterSettings& settings, std::ostream& out,
                       const Nested<CircleArc>& contours) {
  write_wall(settings, out, contours, true);
}

void write_contours_yz(const FormatterSettings& settings, std::ostream& out,
                       const Nested<CircleArc>& contours) {
  write_wall(settings, out, contours, false);
}

void write_polyline_3d(const FormatterSettings& settings, std::ostream& out,
                       RawArray<const Vec3> points) {
  if (points.empty()) return;
  CutManager cut(settings, out, settings.safe_height);
  const Vec3& first = points[0];
  // X and Y are reached before the descent to the first point's height.
  cut.rapid_to(Vec2(first.x, first.y));
  cut.move_z(first.z);
  Vec3 last = first;
  // last changes only when a move is written, so short steps accumulate here as they do on walls.
  for (const Vec3& point : points.slice(1, points.size())) {
    if (same_position(point.x, last.x) && same_position(point.y, last.y) &&
        same_position(point.z, last.z))
      continue;
    cut.write("G01 F%.0f x%.3f y%.3f z%.3f\n", settings.cutting_feed, point.x, point.y, point.z);
    last = point;
  }
  // Written even when no cutting move was, so a path of one point also ends at the safe height.
  cut.write("G00 z%.3f\n", settings.safe_height);
}

}  // namespace qvd
