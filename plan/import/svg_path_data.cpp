/*
 * Turns path text into open and closed polylines in one pass. next_path_token cuts the text,
 * PathParser gathers numbers until the active command has its full count, and execute then appends
 * points to the current subpath. Curves are halved recursively, and arcs are first cut into cubics
 * that take the same route. The pen position, last control point and previous letter carry over
 * between commands, so commands must run in text order. The Bezier flatteners leave out both ends
 * of a curve, and their callers add the end point.
 */
#include "import/svg_path_data.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "geode/core/constants.h"
#include "import/svg_text.h"

namespace qvd {
namespace Svg {

namespace {

using geode::Array;
using geode::Vec2;

// With a zero tolerance or NaN coordinates the distance test cannot pass, so this depth ends the
// recursion. Depths 0 to 12 may add a point, which caps one curve at 4096 points.
constexpr int kMaxSplitDepth = 12;

// Numbers taken by one repetition of the command. Zero, for closepath and unknown letters, makes
// parse() stop at the next number.
int argument_count(char command) {
  switch (std::tolower(static_cast<unsigned char>(command))) {
    case 'm': case 'l': case 't': return 2;
    case 'h': case 'v': return 1;
    case 'c': return 6;
    case 's': case 'q': return 4;
    case 'a': return 7;
    default: return 0;
  }
}

// Distance of m from the segment a b (from a when a and b coincide), squared.
double sqr_distance_to_chord(const Vec2& a, const Vec2& b, const Vec2& m) {
  const Vec2 d = b - a;
  const double length2 = geode::sqr_magnitude(d);
  // The clamp below makes points beyond an end measure to that end: for a=(0,0), b=(10,0),
  // m=(13,4), t is 1.3, becomes 1, and the result is 9 + 16 = 25.
  double t = length2 > 0 ? geode::dot(m - a, d) / length2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return geode::sqr_magnitude(m - (a + t * d));
}

class PathParser {
 public:
  // Keeps a pointer into data, so the string must outlive the parser.
  PathParser(const std::string& data, double tolerance) : text_(data.c_str()), tolerance_(tolerance) {}

  // Good for one call per parser, as the result is moved out at the end.
  Subpaths parse() {
    const char* p = text_;
    while (true) {
      const PathToken token = next_path_token(p);
      if (token.kind == PathToken::kEnd) break;
      p = token.next;
      if (token.kind == PathToken::kCommand) {
        start_command(token.command);
        continue;
      }
      if (count_ == 0) break;  // a number no command takes ends the data
      numbers_.push_back(token.number);
      // count_ stays set after a command runs, so "L 1 2 3 4" draws two lines. A group cut short
      // by the next letter is dropped by start_command.
      if (int(numbers_.size()) < count_) continue;
      execute();
      numbers_.clear();
      previous_ = active_;
    }
    if (!current_.empty()) result_.open.append(current_);
    return std::move(result_);
  }

 private:
  void start_command(char letter) {
    numbers_.clear();
    count_ = argument_count(letter);
    // A moveto flushes the unfinished subpath as open but leaves point_ alone, because a relative
    // moveto still measures from it.
    if (letter == 'M' || letter == 'm') {
      if (!current_.empty()) result_.open.append(current_);
      current_.clear();
    } else if (letter == 'Z' || letter == 'z') {
      if (!current_.empty()) {
        // The pen returns to the start of the closed subpath, which is where a following relative
        // moveto measures from.
        point_ = current_[0];
        result_.closed.append(current_);
        current_.clear();
      }
    }
    // Must come before active_ changes: execute needs the earlier letter to decide whether a
    // smooth curve may reflect control_.
    previous_ = active_;
    active_ = letter;
  }

  void execute() {
    const std::vector<double>& a = numbers_;
    const bool relative = std::islower(static_cast<unsigned char>(active_));
    // With the pen at (5,5), "l 1 2" ends at (6,7) and "L 1 2" at (1,2).
    const Vec2 origin = relative ? point_ : Vec2();
    const auto at = [&](int i) { return origin + Vec2(a[i], a[i + 1]); };
    switch (std::tolower(static_cast<unsigned char>(active_))) {
      case 'm':
      case 'l':
        line_to(at(0));
        break;
      case 'h':
        line_to(Vec2(origin.x + a[0], point_.y));
        break;
      case 'v':
        line_to(Vec2(point_.x, origin.y + a[0]));
        break;
      case 'c':
        cubic_to(at(0), at(2), at(4));
        break;
      case 's': {
        // control_ may be left over from an older curve, so it is reflected only straight after a
        // cubic. With the pen at (10,0) and control_ at (8,3), the new control point is (12,-3);
        // otherwise it is the pen itself.
        const bool smooth = previous_ == 'c' || previous_ == 'C' || previous_ == 's' || previous_ == 'S';
        cubic_to(smooth ? 2.0 * point_ - control_ : point_, at(0), at(2));
        break;
      }
      case 'q':
        quadratic_to(at(0), at(2));
        break;
      case 't': {
        const bool smooth = previous_ == 'q' || previous_ == 'Q' || previous_ == 't' || previous_ == 'T';
        quadratic_to(smooth ? 2.0 * point_ - control_ : point_, at(0));
        break;
      }
      case 'a': {
        const Vec2 end = at(5);
        // flatten_arc supplies the end point itself, so line_to is not used here. The pen takes
        // the end from the text, which keeps rounding in the arc from adding up over later
        // relative commands.
        current_.extend(flatten_arc(point_, Vec2(std::abs(a[0]), std::abs(a[1])), a[2] * 0.017453292519943295,
                                    a[3] != 0, a[4] != 0, end, tolerance_));
        point_ = end;
        break;
      }
    }
  }

  void line_to(const Vec2& end) {
    current_.append(end);
    point_ = end;
  }
  void cubic_to(const Vec2& c1, const Vec2& c2, const Vec2& end) {
    // Flattening reads point_ as the curve's start, so it has to run before line_to moves the pen.
    current_.extend(flatten_cubic(point_, c1, c2, end, tolerance_, 0));
    line_to(end);
    control_ = c2;
  }
  void quadratic_to(const Vec2& c, const Vec2& end) {
    current_.extend(flatten_quadratic(point_, c, end, tolerance_, 0));
    line_to(end);
    control_ = c;
  }

  const char* text_;
  double tolerance_;
  Subpaths result_;
  Array<Vec2> current_;
  // control_ has meaning only while previous_ names a curve of the matching degree.
  Vec2 point_, control_;
  char active_ = 0, previous_ = 0;
  int count_ = 0;
  std::vector<double> numbers_;
};

// theta is the ellipse's parameter, applied before the rotation, and not the direction from the
// centre.
Vec2 ellipse_point(const Vec2& center, double cos_r, double sin_r, const Vec2& radii, double theta) {
  const Vec2 local(radii.x * std::cos(theta), radii.y * std::sin(theta));
  return center + Vec2(cos_r * local.x - sin_r * local.y, sin_r * local.x + cos_r * local.y);
}

Vec2 ellipse_derivative(double cos_r, double sin_r, const Vec2& radii, double theta) {
  const Vec2 local(-radii.x * std::sin(theta), radii.y * std::cos(theta));
  return Vec2(cos_r * local.x - sin_r * local.y, sin_r * local.x + cos_r * local.y);
}

}  // namespace

// Works on tokens alone, without geometry. "M0 0L9 0ZL5 5L6 6" gives 1: the second L follows an L,
// not the closepath.
int commands_after_closepath(const std::string& data) {
  int count = 0;
  bool after_close = false;
  for (PathToken token = next_path_token(data.c_str()); token.kind != PathToken::kEnd;
       token = next_path_token(token.next)) {
    if (token.kind != PathToken::kCommand) {
      if (after_close) break;  // a number no command takes ends the data
      continue;
    }
    const char c = token.command;
    if (after_close && c != 'M' && c != 'm' && c != 'Z' && c != 'z' && argument_count(c) > 0) count++;
    after_close = c == 'Z' || c == 'z';
  }
  return count;
}

PathToken next_path_token(const char* text) {
  PathToken token;
  const char* p = text;
  while (*p == ',' || std::isspace(static_cast<unsigned char>(*p))) p++;
  token.next = p;
  if (*p == '\0') return token;
  if (std::isalpha(static_cast<unsigned char>(*p))) {
    token.kind = PathToken::kCommand;
    token.command = *p;
    token.next = p + 1;
    return token;
  }
  const char* end = p;
  const double value = read_c_number(p, &end);
  // An unreadable character or a non-finite number leaves kind at kEnd, so callers stop there
  // exactly as at the end of the text.
  if (end == p || !std::isfinite(value)) return token;
  token.kind = PathToken::kNumber;
  token.number = value;
  token.next = end;
  return token;
}

Subpaths parse_path_data(const std::string& data, double user_tolerance) {
  return PathParser(data, user_tolerance).parse();
}

Array<Vec2> flatten_cubic(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, double tolerance,
                          int depth) {
  if (depth > kMaxSplitDepth) return {};
  const Vec2 p01 = (p0 + p1) / 2.0, p12 = (p1 + p2) / 2.0, p23 = (p2 + p3) / 2.0;
  const Vec2 p012 = (p01 + p12) / 2.0, p123 = (p12 + p23) / 2.0;
  const Vec2 m = (p012 + p123) / 2.0;
  // An S-shaped curve can have its midpoint on the chord: (0,0), (1,3), (2,-3), (3,0) has it at
  // (1.5,0). Testing at depth 0 would take that curve for a straight line.
  if (depth > 0 && sqr_distance_to_chord(p0, p3, m) < tolerance * tolerance) return {m};
  // The halves meet at m, which is not added here; the result holds the midpoints of the final
  // pieces.
  Array<Vec2> points = flatten_cubic(p0, p01, p012, m, tolerance, depth + 1);
  points.extend(flatten_cubic(m, p123, p23, p3, tolerance, depth + 1));
  return points;
}

Array<Vec2> flatten_quadratic(const Vec2& p0, const Vec2& p1, const Vec2& p2, double tolerance, int depth) {
  if (depth > kMaxSplitDepth) return {};
  const Vec2 p01 = (p0 + p1) / 2.0, p12 = (p1 + p2) / 2.0;
  const Vec2 m = (p01 + p12) / 2.0;
  if (depth > 0 && sqr_distance_to_chord(p0, p2, m) < tolerance * tolerance) return {m};
  Array<Vec2> points = flatten_quadratic(p0, p01, m, tolerance, depth + 1);
  points.extend(flatten_quadratic(m, p12, p2, tolerance, depth + 1));
  return points;
}

// The endpoint-to-centre conversion of the SVG 1.1 implementation notes.
Array<Vec2> flatten_arc(const Vec2& start, const Vec2& radii, double angle, bool large_arc, bool sweep,
                        const Vec2& end, double tolerance) {
  // Both early returns guard divisions below: by the radii, and by lambda, which is 0 when the
  // ends coincide.
  if (radii.x == 0 || radii.y == 0) return {end};
  if (start == end) return {};
  const double cos_r = static_cast<float>(std::cos(angle)), sin_r = static_cast<float>(std::sin(angle));
  const Vec2 half = (start - end) / 2.0;
  const Vec2 p(cos_r * half.x + sin_r * half.y, -sin_r * half.x + cos_r * half.y);
  Vec2 r = radii;
  // Above 1 the ellipse cannot reach both ends. Radii of 3 with ends 10 apart give 25/9, so they
  // grow by 5/3 to 5 and the centre falls midway.
  const double lambda = p.x * p.x / (r.x * r.x) + p.y * p.y / (r.y * r.y);
  Vec2 c;  // centre in the rotated frame
  if (lambda > 1) {
    r *= static_cast<double>(static_cast<float>(std::sqrt(lambda)));
  } else {
    // Distance of the centre from the chord's middle, relative to the radii. Radii of 10 and a
    // chord of 12 give lambda 0.36 and factor 1.333, so the centre lies 8 away; the two flags pick
    // the side.
    double factor = static_cast<float>(std::sqrt(1 / lambda - 1));
    if (large_arc == sweep) factor = -factor;
    c = factor * Vec2(r.x * p.y / r.y, -r.y * p.x / r.x);
  }
  const Vec2 mid = (start + end) / 2.0;
  const Vec2 center = mid + Vec2(cos_r * c.x - sin_r * c.y, sin_r * c.x + cos_r * c.y);
  const Vec2 u((p.x - c.x) / r.x, (p.y - c.y) / r.y), v((-p.x - c.x) / r.x, (-p.y - c.y) / r.y);
  const double theta1 = std::atan2(u.y, u.x);
  // atan2 gives the shorter way round, so the next lines add or take a full turn to match sweep:
  // -90 degrees becomes 270.
  double delta = std::atan2(geode::cross(u, v), geode::dot(u, v));
  if (sweep && delta < 0) delta += 2 * geode::pi;
  if (!sweep && delta > 0) delta -= 2 * geode::pi;
  if (!std::isfinite(delta) || !geode::is_finite(center) || !geode::is_finite(r)) return {end};
  // The small deduction keeps rounding from adding a piece, so a half turn computed as 2.0000001
  // quarters still gives 2.
  int pieces = static_cast<int>(std::ceil(static_cast<float>(std::abs(delta) / (geode::pi / 2) - 0.001)));
  if (pieces < 1) pieces = 1;
  const double step = delta / pieces;
  // Control arm length for a cubic that follows the arc, about 0.552 for a quarter turn. It takes
  // the sign of step, so both directions share the formula.
  const double k = 1.3333333730697632 * std::tan(step / 4);
  Array<Vec2> points;
  for (int i = 0; i < pieces; i++) {
    const double a = theta1 + i * step, b = theta1 + (i + 1) * step;
    const Vec2 ea = ellipse_point(center, cos_r, sin_r, r, a), eb = ellipse_point(center, cos_r, sin_r, r, b);
    points.extend(flatten_cubic(ea, ea + k * ellipse_derivative(cos_r, sin_r, r, a),
                                eb - k * ellipse_derivative(cos_r, sin_r, r, b), eb, tolerance, 0));
    points.append(eb);
  }
  return points;
}

}  // namespace Svg
}  // namespace qvd
