/*
 * Turns the body of a Gerber aperture macro, with the parameters an aperture gives it, into the
 * contours that aperture draws. expand_macro takes the commands in file order: an assignment
 * changes the variables that later commands see, while a primitive has its parameters evaluated,
 * its shape built, turned and then cleaned into a region. Shapes are simply gathered until one
 * clears; from there on they are grouped into runs of equal exposure and combined at the end. The
 * first error ends the expansion, so a caller has to test the error before using the outline.
 */
#include "import/gerber_macros.h"

#include <cmath>
#include <vector>

#include "geode/core/constants.h"
#include "geode/exact/split.h"
#include "geometry/arc_transforms.h"
#include "import/gerber_apertures.h"
#include "import/gerber_numbers.h"
#include "import/gerber_state.h"
#include "import/shape_union.h"

namespace qvd {

using geode::Array;
using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

namespace {

constexpr int kMaxExpressionDepth = 64;
constexpr int kMaxMoireRings = 100;

// Recursive descent over one expression; `depth` counts open parentheses.
class ExpressionReader {
 public:
  ExpressionReader(const std::string& text, const MacroVariables& variables) : text_(text), variables_(variables) {}

  // Blank text is 0; any other text must be one whole expression.
  float read() {
    if (peek() == '\0') return 0;
    const float value = sum(0);
    if (peek() != '\0') note_fault(fault_, NumberFault::not_a_number);
    return value;
  }
  bool too_deep() const { return too_deep_; }
  NumberFault fault() const { return fault_; }

 private:
  // Terms combine from left to right, so "5-2-1" is 2. Once too_deep_ is set, the loops here and
  // in product stop, so the whole descent unwinds without reading on.
  float sum(int depth) {
    float value = product(depth);
    while (!too_deep_) {
      const char c = peek();
      if (c != '+' && c != '-') break;
      pos_++;
      const float term = product(depth);
      value = c == '+' ? value + term : value - term;
    }
    return value;
  }

  // Binds tighter than sum, so "1+2x3" is 7. Dividing by zero sets no fault here: it gives
  // infinity or NaN, and a parameter that comes out so is refused by the magnitude test in
  // expand_macro.
  float product(int depth) {
    float value = factor(depth);
    while (!too_deep_) {
      const char c = peek();
      if (c != 'x' && c != 'X' && c != '/') break;
      pos_++;
      const float term = factor(depth);
      value = c == '/' ? value / term : value * term;
    }
    return value;
  }

  // A sign applies to the one factor after it, which lets "2x-3" read as -6.
  float factor(int depth) {
    const char c = peek();
    if (c == '+' || c == '-') {
      pos_++;
      const float value = factor(depth);
      return c == '-' ? -value : value;
    }
    if (c == '(') {
      // The 65th parenthesis open at once trips this; 64 are still read.
      if (depth >= kMaxExpressionDepth) {
        too_deep_ = true;
        return 0;
      }
      pos_++;
      const float value = sum(depth + 1);
      // The end of the text also closes a parenthesis: "(1+2" is 3.
      if (peek() == ')') pos_++;
      return value;
    }
    if (c == '$') {
      size_t end = pos_ + 1;
      while (end < text_.size() && is_digit(text_[end])) end++;
      // The key includes the '$', matching the "$1", "$2" keys that define_aperture fills in. A
      // variable that was never set counts as 0.
      const auto found = variables_.find(text_.substr(pos_, end - pos_));
      pos_ = end;
      return found == variables_.end() ? 0 : found->second;
    }
    // Signs belong to the expression, so the number has none.
    const ScannedNumber number = scan_number(text_, pos_, false, true);
    pos_ = number.end;
    // A missing operand, as after the sign in "1+", shows up as a number without digits.
    if (number.fault == NumberFault::none && number.digits == 0) note_fault(fault_, NumberFault::not_a_number);
    note_fault(fault_, number.fault);
    return float(number.value);
  }

  // Moves pos_ past blanks, so afterwards pos_ stands on the character returned and callers may
  // step over it with pos_++. '\0' stands for the end of the text.
  char peek() {
    while (pos_ < text_.size() && text_[pos_] == ' ') pos_++;
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }

  const std::string& text_;
  const MacroVariables& variables_;
  size_t pos_ = 0;
  bool too_deep_ = false;
  NumberFault fault_ = NumberFault::none;
};

// A line of width w from a to b with butt ends, counter-clockwise; nothing
// for a zero length.
Nested<CircleArc> vector_line(const Vec2& a, const Vec2& b, double w) {
  // n is the normal scaled to half the width. From (0,0) to (10,0) with w = 2 it is (0,1), giving
  // the corners (0,-1), (10,-1), (10,1), (0,1).
  const double length = (b - a).magnitude();
  if (!(length > 0)) return {};
  const Vec2 n = (w / 2 / length) * Vec2(-(b.y - a.y), b.x - a.x);
  return one_contour({CircleArc(a - n, 0), CircleArc(b - n, 0), CircleArc(b + n, 0), CircleArc(a + n, 0)});
}

Array<CircleArc> reversed(Array<CircleArc> contour) {
  geode::reverse_arcs(contour.raw());
  return contour;
}

struct Primitive {
  Nested<CircleArc> shape;
  // In degrees; expand_macro applies it once the shape is built.
  double rotation = 0;
  bool clears = false;
  // How the shape becomes a clean region before it meets others: as it is
  // (simple contours, oriented counter-clockwise), by its positive winding
  // (clockwise parts cut it: moire rings, thermal gaps), or by its non-zero
  // winding (a self-crossing outline, both of whose lobes are drawn).
  enum Union { kSimple, kPositive, kNonZero } union_rule = kSimple;
};

Nested<CircleArc> clean_region(Nested<CircleArc> shape, Primitive::Union rule) {
  switch (rule) {
    case Primitive::kSimple: orient_arcs_ccw(shape); return shape;
    case Primitive::kPositive: return geode::split_circle_arcs(shape, 0);
    case Primitive::kNonZero: break;
  }
  // A split at depth 0 keeps only positive winding. In a figure eight one lobe winds +1 and the
  // other -1; the reversed copy swaps the signs, so the union of both splits holds both lobes.
  Nested<CircleArc> back = shape;
  geode::reverse_arcs(back);
  return geode::split_circle_arcs(
      concatenate(geode::split_circle_arcs(shape, 0), geode::split_circle_arcs(back, 0)), 0);
}

// The four pieces of a thermal ring between its gaps, counter-clockwise, when
// the gaps leave every piece its inner arc; otherwise the ring and clockwise
// bars, to be united.
Primitive thermal(const Vec2& c, double outer, double inner, double gap) {
  Primitive primitive;
  const double ro = outer / 2, ri = inner / 2, h = gap / 2;
  // The gap bars cross in a square with its corner at (h, h). That corner must lie inside the
  // inner circle, or no inner arc is left: with ri = 4, h = 0.5 passes (0.71 < 4), while h = 3
  // does not (4.24).
  if (h > 0 && ri < ro && h * std::sqrt(2.0) < ri) {
    const double xo = std::sqrt(ro * ro - h * h), xi = std::sqrt(ri * ri - h * h);
    // An arc's bulge is the tangent of a quarter of its sweep, and the sweep is 90 degrees less
    // the angle the gap takes at each end. For ro = 5 and h = 3, xo is 4, each end loses 36.87
    // degrees, 16.26 remain and qo is about 0.071. The inner arc is walked clockwise, hence the
    // minus sign.
    const double qo = std::tan((geode::pi / 2 - 2 * std::atan2(h, xo)) / 4);
    const double qi = -std::tan((geode::pi / 2 - 2 * std::atan2(h, xi)) / 4);
    const Vec2 piece[4] = {Vec2(xo, h), Vec2(h, xo), Vec2(h, xi), Vec2(xi, h)};
    const double bulges[4] = {qo, 0, qi, 0};
    for (int quadrant = 0; quadrant < 4; quadrant++) {
      primitive.shape.append_empty();
      for (int k = 0; k < 4; k++) {
        Vec2 v = piece[k];
        // Each step is an exact quarter turn, which keeps the orientation, so the same bulges
        // serve all four pieces.
        for (int turn = 0; turn < quadrant; turn++) v = Vec2(-v.y, v.x);
        primitive.shape.append_to_back(CircleArc(c + v, bulges[k]));
      }
    }
    return primitive;
  }
  primitive.shape.append(circle_outline(c, outer));
  primitive.shape.append(reversed(circle_outline(c, inner)));
  // Twice the outer diameter long, the bars reach past the ring on both sides. Being clockwise
  // they lower its winding from 1 to 0, which the positive rule drops.
  primitive.shape.append(reversed(rectangle_outline(c, 2 * outer, gap)));
  primitive.shape.append(reversed(rectangle_outline(c, gap, 2 * outer)));
  primitive.union_rule = Primitive::kPositive;
  return primitive;
}

// The shape of one primitive from its parameters; an empty shape for an
// unknown code or too few parameters. Sets error for a broken bound.
Primitive build_primitive(int code, const std::vector<float>& p, std::string& error) {
  Primitive primitive;
  const size_t n = p.size();
  // Codes 5, 6 and 7 take their rotation only when centred exactly on the origin; elsewhere it is
  // ignored.
  const auto at_origin = [&](float cx, float cy) { return cx == 0 && cy == 0; };
  switch (code) {
    case 1:
      if (n < 4) break;
      // Exposure above 0 draws; any other value clears.
      primitive.clears = !(p[0] > 0);
      primitive.shape.append(circle_outline(Vec2(p[2], p[3]), p[1]));
      break;
    case 2:
    case 20:
      if (n < 7) break;
      primitive.clears = !(p[0] > 0);
      primitive.shape = vector_line(Vec2(p[2], p[3]), Vec2(p[4], p[5]), p[1]);
      primitive.rotation = p[6];
      break;
    case 21:
      if (n < 6) break;
      primitive.clears = !(p[0] > 0);
      primitive.shape.append(rectangle_outline(Vec2(p[3], p[4]), p[1], p[2]));
      primitive.rotation = p[5];
      break;
    case 22:
      if (n < 6) break;
      primitive.clears = !(p[0] > 0);
      // This code gives the lower left corner, so half the size is added to get the centre: a
      // corner at x = 1 with width 4 is centred at x = 3.
      primitive.shape.append(rectangle_outline(Vec2(p[3] + p[1] / 2.0, p[4] + p[2] / 2.0), p[1], p[2]));
      primitive.rotation = p[5];
      break;
    case 4: {
      if (n < 7) break;
      primitive.clears = !(p[0] > 0);
      const float count = std::trunc(p[1]);
      primitive.shape.append_empty();
      // The count leaves out the start point, so count + 1 points are read: a count of 3 takes k =
      // 0 to 3 from p[2] to p[9], with the rotation in p[10]. The test against n stops a count
      // larger than the points given from reading past the parameters.
      for (size_t k = 0; count >= 0 && float(k) <= count && 2 * k + 3 < n; k++)
        primitive.shape.append_to_back(CircleArc(p[2 * k + 2], p[2 * k + 3], 0));
      if (!is_simple_polygon(primitive.shape[0])) primitive.union_rule = Primitive::kNonZero;
      primitive.rotation = p[n - 1];
      break;
    }
    case 5: {
      if (n < 6) break;
      primitive.clears = !(p[0] > 0);
      const float count = std::trunc(p[1]);
      // Tested before the cast to int below, and it bounds the number of vertices built.
      if (count > kMaxPolygonVertices) {
        error = "Aperture macro polygon with too many vertices.";
        break;
      }
      primitive.shape.append_empty();
      for (int k = 0; k < int(count); k++) {
        // The first vertex lies on the +x side of the centre and p[4] is the diameter through the
        // vertices: 4 vertices on a diameter of 2 start at (1, 0) and go on to (0, 1).
        const float angle = float(2 * geode::pi * float(float(k) / count));
        primitive.shape.append_to_back(
            CircleArc(p[2] + p[4] / 2.0 * std::cos(angle), p[3] + p[4] / 2.0 * std::sin(angle), 0));
      }
      if (at_origin(p[2], p[3])) primitive.rotation = p[5];
      break;
    }
    case 6: {
      if (n < 9) break;
      const double cx = p[0], cy = p[1], thickness = p[3], gap = p[4], t = p[6], length = p[7];
      double r = p[2] / 2.0;
      int rings = 0;
      // Each ring is a counter-clockwise circle with a clockwise one inside it. Diameter 10,
      // thickness 1, gap 1 and count 2 give radii 5, 4, 3, 2, so the winding is 1 from 5 to 4 and
      // from 3 to 2, and 0 between and within.
      for (float count = std::trunc(p[5]); r > 0 && count != 0; count--) {
        // With thickness and gap both 0 the radius never shrinks, so a large count is ended only
        // here.
        if (++rings > kMaxMoireRings) {
          error = "Aperture macro moire with too many rings.";
          return primitive;
        }
        primitive.shape.append(circle_outline(Vec2(cx, cy), 2 * r));
        r -= thickness;
        // No room is left for the inner circle, so the last ring stays a full disc.
        if (r <= 0) break;
        primitive.shape.append(reversed(circle_outline(Vec2(cx, cy), 2 * r)));
        r -= gap;
      }
      // The crosshair's bars add 1 to the winding, so they show across the gaps, where it is 0.
      primitive.shape.append(rectangle_outline(Vec2(cx, cy), length, t));
      primitive.shape.append(rectangle_outline(Vec2(cx, cy), t, length));
      primitive.union_rule = Primitive::kPositive;
      if (at_origin(p[0], p[1])) primitive.rotation = p[8];
      break;
    }
    case 7:
      if (n < 6) break;
      primitive = thermal(Vec2(p[0], p[1]), p[2], p[3], p[4]);
      if (at_origin(p[0], p[1])) primitive.rotation = p[5];
      break;
  }
  return primitive;
}

// Text of the command without its '*' and line breaks.
std::string command_text(const std::string& body, size_t begin, size_t end) {
  std::string text;
  // Dropping line breaks lets a primitive spread over several lines read as one command.
  for (size_t k = begin; k < end; k++)
    if (body[k] != '\r' && body[k] != '\n' && body[k] != '*') text += body[k];
  return text;
}

}  // namespace

// On failure the result is 0 and the flag is set; neither flag is ever reset, so a caller can pass
// the same pair for all parameters of a command and test once.
float evaluate_macro_expression(const std::string& text, const MacroVariables& variables, bool& too_deep,
                                NumberFault& fault) {
  ExpressionReader reader(text, variables);
  const float value = reader.read();
  if (reader.too_deep()) {
    too_deep = true;
    return 0;
  }
  if (reader.fault() != NumberFault::none) {
    note_fault(fault, reader.fault());
    return 0;
  }
  return value;
}

MacroExpansion expand_macro(const std::string& body, const MacroVariables& given) {
  // A copy, so assignments in the body last for this expansion only.
  MacroVariables variables = given;
  MacroExpansion expansion;
  // Drawn shapes are kept as counter-clockwise contours, overlapping where
  // they overlap (the polarity layer unites them anyway). Once a primitive
  // clears, runs of primitives of one exposure become layers of an image,
  // combined at the end in one tree of unions: a union per clearing
  // primitive would grow with the square of their number.
  std::vector<ExposureLayer> runs;
  ShapeList run;
  bool run_clears = false;
  const auto end_run = [&] {
    if (!run.empty()) runs.push_back(ExposureLayer{run_clears, union_of_shapes(run)});
    run.clear();
  };
  size_t pos = 0;
  while (pos < body.size()) {
    size_t end = body.find('*', pos);
    end = end == std::string::npos ? body.size() : end + 1;
    const std::string command = command_text(body, pos, end);
    pos = end;
    while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\r' || body[pos] == '\n')) pos++;
    // Code 0 is a comment, whose free text must not reach the number reader.
    if (command.empty() || command[0] == '0') continue;

    bool too_deep = false;
    NumberFault fault = NumberFault::none;
    const auto note_errors = [&] {
      if (too_deep) expansion.error = "Aperture macro expression nested too deeply.";
      else if (fault == NumberFault::out_of_range) expansion.error = "Aperture macro value out of range.";
      else if (fault != NumberFault::none) expansion.error = number_refusal("aperture macro primitive", command, fault);
      return !expansion.error.empty();
    };
    if (command[0] == '$') {
      const size_t equals = command.find('=');
      // An assignment with nothing after its '=' is passed over and leaves the variable as it was.
      if (equals != std::string::npos && equals + 1 < command.size())
        variables[command.substr(0, equals)] =
            evaluate_macro_expression(command.substr(equals + 1), variables, too_deep, fault);
      if (note_errors()) break;
      continue;
    }

    int code = 0;
    size_t k = read_gerber_int(command, 0, code, fault);
    std::vector<float> parameters;
    while (k < command.size() && command[k] == ',') {
      const size_t next = std::min(command.find(',', k + 1), command.size());
      // An empty field evaluates to 0 and is still stored, so the parameters after it keep their
      // positions.
      const float value = evaluate_macro_expression(command.substr(k + 1, next - k - 1), variables, too_deep, fault);
      // Written as a negated comparison so that NaN, as from 0/0, is refused too.
      if (!(std::abs(value) <= kMaxGerberMagnitude)) note_fault(fault, NumberFault::out_of_range);
      parameters.push_back(value);
      k = next;
    }
    // Only text between the primitive code and the first comma can be left here, since the loop
    // otherwise runs to the end.
    if (k < command.size()) note_fault(fault, NumberFault::not_a_number);
    if (note_errors()) break;

    Primitive primitive = build_primitive(code, parameters, expansion.error);
    if (!expansion.error.empty()) break;
    if (primitive.shape.empty()) continue;
    if (primitive.rotation != 0)
      primitive.shape = rotate_arcs(primitive.shape, primitive.rotation * 0.017453292519943295);
    primitive.shape = clean_region(std::move(primitive.shape), primitive.union_rule);
    // While nothing has cleared, shapes are appended without any union.
    if (runs.empty() && !primitive.clears) {
      expansion.outline.extend(primitive.shape);
      continue;
    }
    if (runs.empty()) {
      if (expansion.outline.empty()) continue;  // nothing drawn yet to clear
      // All that was drawn so far becomes the first layer. From here runs is no longer empty, so
      // later primitives, drawing ones too, go through run.
      runs.push_back(ExposureLayer{false, geode::split_circle_arcs(expansion.outline, 0)});
    }
    // Must come before run_clears changes, because end_run labels the finished run with it. Draw,
    // clear, clear, draw gives three layers: the outline so far, both clears united, and the last
    // shape.
    if (primitive.clears != run_clears) end_run();
    run_clears = primitive.clears;
    run.add(primitive.shape);
  }
  if (!runs.empty()) {
    // The last run is still pending, as only a change of exposure closes one in the loop.
    end_run();
    expansion.outline = apply_exposure_layers(runs);
  }
  return expansion;
}

}  // namespace qvd
