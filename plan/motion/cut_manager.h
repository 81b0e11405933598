// The pieces that the G-code writer's source files share: fixed line
// sequences and the position record of one set of contours.
#pragma once

#include <initializer_list>
#include <ostream>

#include "geode/math/nested.h"
#include "geode/math/vector.h"
#include "motion/gcode_formatter.h"

namespace qvd {

// "T<tool>M06", the modal preamble with the given plane command, and the
// retract in machine coordinates.
void write_preamble(std::ostream& out, int tool, const char* plane);
// "G53 G00 z-0.500".
void write_machine_retract(std::ostream& out);
// Rapid to twice the safe height and approach feed to the safe height, both
// raised by lift.
void write_approach(const FormatterSettings& settings, std::ostream& out, double lift);
// Spindle on and its dwell.
void write_spindle_start(const FormatterSettings& settings, std::ostream& out);

// Writes format with each "%.<digits>f" replaced by the next number, printed
// exactly as printf prints it in the C locale (write_gcode_number), whatever
// the process locale; other conversions are not supported. Lines are limited to
// 256 characters.
void write_numbers(std::ostream& out, const char* format, std::initializer_list<double> numbers);

// Whether two positions agree in whole thousandths of a millimetre (halves
// rounded away from zero); NaN and infinite values never agree.
bool same_position(double a, double b);
bool same_position(const geode::Vec2& a, const geode::Vec2& b);

// Writes the moves of one set of contours and follows the position they
// leave: X and Y unknown (NaN) at first, the height given. Every move it
// writes updates the position.
class CutManager {
 public:
  CutManager(const FormatterSettings& settings, std::ostream& out, double height);

  const FormatterSettings& settings;
  geode::Vec2 xy;
  double z;

  // One line by write_numbers (the format includes its "\n").
  template<class... Numbers> void write(const char* format, Numbers... numbers) {
    write_numbers(out, format, {double(numbers)...});
  }

  // Nothing at the same height; a rapid upwards (or from an unknown height);
  // downwards the approach feed above plunge_height and the plunge feed with
  // its dwell below it.
  void move_z(double height);
  // A rapid up to height when below it.
  void retract_to(double height);
  // "G00 x y".
  void rapid_to(const geode::Vec2& point);
  // "G01 F x y" unless already there.
  void cut_line(const geode::Vec2& end);
  // The arc from start (where the tool is) to end with bulge q: split while
  // over 120 degrees, a line when its sagitta is 0.002 or less, split while
  // its radius is over 5000 mm (so such an arc ends as lines), otherwise
  // G02 / G03 with centre offsets exact in thousandths.
  void cut_arc(const geode::Vec2& start, const geode::Vec2& end, double q);

 private:
  std::ostream& out;
};

// The point of a contour vertex, with or without a bulge.
inline const geode::Vec2& vertex_point(const geode::Vec2& vertex) { return vertex; }
inline const geode::Vec2& vertex_point(const geode::CircleArc& vertex) { return vertex.x; }

// The multi-pass loop shared by the plane and the wrapped contour writers.
// For each non-empty contour and each pass j: when the tool is not over the
// first vertex, retract to top and go_to(first); move to start_depth + j x
// step + shift; cut(contour). Finally retract to the safe height.
template<class Vertex, class GoTo, class Cut>
void write_passes(CutManager& cut, const geode::Nested<Vertex>& contours, double top,
                  double shift, GoTo go_to, Cut cut_contour) {
  const FormatterSettings& settings = cut.settings;
  const double step = settings.total_depth / settings.passes;
  for (const geode::RawArray<const Vertex> contour : contours) {
    if (contour.empty()) continue;
    const geode::Vec2 first = vertex_point(contour[0]);
    for (int j = 1; j <= settings.passes; j++) {
      if (!same_position(cut.xy, first)) {
        cut.retract_to(top);
        go_to(first);
      }
      cut.move_z(settings.start_depth + j * step + shift);
      cut_contour(contour);
    }
  }
  cut.retract_to(settings.safe_height);
}

}  // namespace qvd
