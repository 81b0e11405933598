#include "motion/cut_manager.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "geode/core/error.h"
#include "motion/gcode_number.h"

namespace qvd {
namespace {

using geode::Vec2;

// tan(30 degrees): a bulge above it turns through more than 120 degrees.
constexpr double kTan30 = 0.5773502691896257;
// Arcs that bow out less than this are written as lines.
constexpr double kMaxLineSagitta = 0.002;
// Arcs of a larger radius are written as lines: no bench mill needs them,
// and their centre offsets would lose the thousandths in the 32-bit floats
// that a controller and the program reader keep (exact up to 8192 mm).
constexpr double kMaxArcRadius = 5000;

// Retracts in machine coordinates go to this height.
constexpr double kMachineRetractZ = -0.5;

// Whole thousandths, halves away from zero.
int64_t thousandths(double value) { return std::llround(value / 0.001); }

}  // namespace

void write_preamble(std::ostream& out, int tool, const char* plane) {
  out << 'T' << std::to_string(tool) << "M06\nG21\nG90\nG94\nG55\n" << plane << '\n';
  write_machine_retract(out);
}

void write_machine_retract(std::ostream& out) {
  write_numbers(out, "G53 G00 z%.3f\n", {kMachineRetractZ});
}

void write_approach(const FormatterSettings& settings, std::ostream& out, double lift) {
  write_numbers(out, "G00 z%.3f\n", {2 * settings.safe_height + lift});
  write_numbers(out, "G01 F%.0f z%.3f\n", {settings.approach_feed, settings.safe_height + lift});
}

void write_spindle_start(const FormatterSettings& settings, std::ostream& out) {
  write_numbers(out, "M3 S%.0f\n", {settings.spindle_speed});
  write_numbers(out, "G04 p%.3f\n", {settings.spindle_dwell});
}

void write_numbers(std::ostream& out, const char* format, std::initializer_list<double> numbers) {
  char line[256];
  char* const end = line + sizeof line;
  char* p = line;
  const double* number = numbers.begin();
  for (const char* f = format; *f; f++) {
    if (*f != '%') {
      GEODE_ASSERT(p < end);
      *p++ = *f;
      continue;
    }
    GEODE_ASSERT(f[1] == '.' && '0' <= f[2] && f[2] <= '9' && f[3] == 'f' &&
                 number != numbers.end());
    p = write_gcode_number(p, end, *number++, f[2] - '0');
    f += 3;
  }
  GEODE_ASSERT(number == numbers.end());
  out.write(line, p - line);
}

bool same_position(double a, double b) {
  // Rounded as doubles, which cannot overflow.
  return std::isfinite(a) && std::isfinite(b) && std::round(a / 0.001) == std::round(b / 0.001);
}

bool same_position(const Vec2& a, const Vec2& b) {
  return same_position(a.x, b.x) && same_position(a.y, b.y);
}

CutManager::CutManager(const FormatterSettings& settings, std::ostream& out, double height)
    : settings(settings), xy(NAN, NAN), z(height), out(out) {}

void CutManager::move_z(double height) {
  if (same_position(height, z)) return;
  if (height > z || std::isnan(z)) {
    write("G00 z%.3f\n", height);
  } else if (settings.plunge_height < height) {
    write("G01 F%.0f z%.3f\n", settings.approach_feed, height);
  } else {
    if (z > settings.plunge_height) {
      write("G01 F%.0f z%.3f\n", settings.approach_feed, settings.plunge_height);
      z = settings.plunge_height;
      if (same_position(height, z)) return;
    }
    write("G01 F%.0f z%.3f\n", settings.plunge_feed, height);
    write("G04 p%.3f\n", settings.plunge_dwell);
  }
  z = height;
}

void CutManager::retract_to(double height) {
  if (!(z < height)) return;
  write("G00 z%.3f\n", height);
  z = height;
}

void CutManager::rapid_to(const Vec2& point) {
  write("G00 x%.3f y%.3f\n", point.x, point.y);
  xy = point;
}

void CutManager::cut_line(const Vec2& end) {
  if (same_position(xy, end)) return;
  write("G01 F%.0f x%.3f y%.3f\n", settings.cutting_feed, end.x, end.y);
  xy = end;
}

void CutManager::cut_arc(const Vec2& start, const Vec2& end, double q) {
  const auto split = [&] {
    const Vec2 middle((start.x + end.x) / 2 + q * (end.y - start.y) / 2,
                      (start.y + end.y) / 2 - q * (end.x - start.x) / 2);
    const double half_q = q / (1 + std::sqrt(1 + q * q));
    cut_arc(start, middle, half_q);
    cut_arc(middle, end, half_q);
  };
  if (!(std::abs(q) <= kTan30)) {
    using std::isfinite;
    const geode::ArcSegment arc(start, end, q);
    GEODE_ASSERT(isfinite(arc.q));
    split();
    return;
  }
  if (same_position(start, end)) return;
  const double chord = magnitude(end - start);
  const double sagitta = std::abs(q) * chord / 2;
  if (sagitta <= kMaxLineSagitta) {
    cut_line(end);
    return;
  }
  // Halves keep the radius and have a quarter of the sagitta: a huge arc
  // ends as lines within the line tolerance.
  if (chord * (1 + q * q) > 4 * std::abs(q) * kMaxArcRadius) {
    split();
    return;
  }
  // The centre from the end points as written, so that a reader finds the
  // same radius at both ends.
  const int64_t sx = thousandths(start.x), sy = thousandths(start.y);
  const int64_t ex = thousandths(end.x), ey = thousandths(end.y);
  const double k = (q * q - 1) / (2 * q);
  const double cx = (sx + ex) * 0.0005 + k * (ey - sy) * 0.0005;
  const double cy = (sy + ey) * 0.0005 - k * (ex - sx) * 0.0005;
  write(q > 0 ? "G03 F%.0f x%.3f y%.3f i%.3f j%.3f\n" : "G02 F%.0f x%.3f y%.3f i%.3f j%.3f\n",
        settings.cutting_feed, end.x, end.y, (thousandths(cx) - sx) / 1000.,
        (thousandths(cy) - sy) / 1000.);
  xy = end;
}

}  // namespace qvd
