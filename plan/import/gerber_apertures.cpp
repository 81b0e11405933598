#include "import/gerber_apertures.h"

#include <cmath>

#include "geode/core/constants.h"
#include "geode/core/format.h"
#include "import/gerber_macros.h"
#include "import/gerber_numbers.h"
#include "import/gerber_state.h"

namespace qvd {

using geode::Array;
using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

Array<CircleArc> circle_outline(const Vec2& center, double diameter) {
  return {CircleArc(center.x + diameter / 2, center.y, 1), CircleArc(center.x - diameter / 2, center.y, 1)};
}

Array<CircleArc> rectangle_outline(const Vec2& center, double width, double height) {
  const double hx = width / 2, hy = height / 2;
  return {CircleArc(center.x - hx, center.y - hy, 0), CircleArc(center.x + hx, center.y - hy, 0),
          CircleArc(center.x + hx, center.y + hy, 0), CircleArc(center.x - hx, center.y + hy, 0)};
}

Nested<CircleArc> one_contour(const Array<CircleArc>& contour) {
  Nested<CircleArc> result;
  result.append(contour);
  return result;
}

void add_aperture_hole(Nested<CircleArc>& outline, float a, float b) {
  if (a == 0) return;
  if (b != 0) {
    outline.append(Array<CircleArc>{CircleArc(-a / 2, -b / 2, 0), CircleArc(-a / 2, b / 2, 0),
                                    CircleArc(a / 2, b / 2, 0), CircleArc(a / 2, -b / 2, 0)});
  } else {
    outline.append(Array<CircleArc>{CircleArc(a / 2, 0, -1), CircleArc(-a / 2, 0, -1)});
  }
}

namespace {

Nested<CircleArc> obround_outline(float w, float h) {
  Nested<CircleArc> outline;
  if (w == h) {
    outline.append(circle_outline(Vec2(0, 0), w));
  } else if (w > h) {
    const double s = (double(w) - h) / 2, r = double(h) / 2;
    outline.append(Array<CircleArc>{CircleArc(-s, -r, 0), CircleArc(s, -r, 1), CircleArc(s, r, 0),
                                    CircleArc(-s, r, 1)});
  } else {
    const double s = (double(h) - w) / 2, r = double(w) / 2;
    outline.append(Array<CircleArc>{CircleArc(-r, -s, 1), CircleArc(r, -s, 0), CircleArc(r, s, 1),
                                    CircleArc(-r, s, 0)});
  }
  return outline;
}

Nested<CircleArc> polygon_outline(float d, int n, float rotation_degrees) {
  Nested<CircleArc> outline;
  outline.append_empty();
  for (int k = 0; k < n; k++) {
    const float angle = float(rotation_degrees * geode::pi / 180 + k * 2 * geode::pi / n);
    outline.append_to_back(CircleArc(d / 2.0 * std::cos(angle), d / 2.0 * std::sin(angle), 0));
  }
  return outline;
}

}  // namespace

void GerberState::note_unused_aperture(int code) {
  const auto faulty = faulty_apertures.find(code);
  if (faulty == faulty_apertures.end()) return;
  warnings.push_back(geode::format("%s Nothing draws with aperture %d, so the layer was read without it.",
                                   faulty->second, code));
  faulty_apertures.erase(faulty);
}

void GerberState::define_aperture(const std::string& command) {
  int code = 0;
  NumberFault fault = NumberFault::none;
  const size_t type = read_gerber_int(command, 3, code, fault);
  // Without its number no use of the aperture can be told apart.
  if (fault != NumberFault::none)
    return halt(fault == NumberFault::out_of_range ? geode::format("Aperture number out of range in '%s'.", command)
                                                   : number_refusal("aperture definition", command, fault));
  note_unused_aperture(code);
  stroke_apertures.erase(code);
  aperture_shapes.erase(code);
  shape_kinds.erase(code);
  // A definition that cannot be read refuses the layer only once the
  // aperture is drawn with (flash and stroke look here).
  const auto defer = [&](std::string message) { faulty_apertures[code] = std::move(message); };
  const auto defer_fault = [&]() {
    defer(fault == NumberFault::out_of_range ? geode::format("Aperture size out of range in '%s'.", command)
                                             : number_refusal("aperture definition", command, fault));
  };
  // A number followed by more of a number ("0.03260.326", from a writer that
  // dropped the 'X' between two sizes) or by other text ("1.5mm") is read as
  // its leading number, as Gerber viewers read it, with a warning. Only the
  // first such number is named.
  bool leading_noted = false;
  const auto note_leading = [&](float value, const char* what) {
    if (leading_noted) return;
    leading_noted = true;
    warnings.push_back(
        geode::format("A number in aperture definition '%s' %s: it was read as %g.", command, what, value));
  };
  const auto read_parameter = [&](size_t pos, float& out) {
    NumberFault found = NumberFault::none;
    pos = read_gerber_float(command, pos, out, found);
    if (found == NumberFault::misplaced_sign_or_point) note_leading(out, number_fault_text(found));
    else note_fault(fault, found);
    return pos;
  };
  // Text after the parameters other than the closing '*': after a number it
  // is ignored, as above; where a number belongs it is none ("C,1e300" or
  // "C,wide" would otherwise be a circle of 1 or of the smallest size).
  const auto check_end = [&](size_t pos, bool after_number, float number) {
    if (pos >= command.size() || command[pos] == '*') return;
    if (after_number) note_leading(number, "is followed by text");
    else note_fault(fault, NumberFault::not_a_number);
  };
  // Whether the text before pos ends in a digit or point (spaces skipped).
  const auto after_number = [&](size_t pos) {
    while (pos > 0 && command[pos - 1] == ' ') pos--;
    return pos > 0 && (is_digit(command[pos - 1]) || command[pos - 1] == '.');
  };

  const char kind = type < command.size() ? command[type] : '\0';
  const bool standard = (kind == 'C' || kind == 'R' || kind == 'O' || kind == 'P') && type + 1 < command.size() &&
                        command[type + 1] == ',';
  if (standard) {
    const int wanted = kind == 'C' ? 3 : kind == 'P' ? 5 : 4;
    float p[5] = {0, 0, 0, 0, 0};
    size_t pos = type + 1;
    int count = 0;
    for (; count < wanted && pos < command.size() && (command[pos] == ',' || command[pos] == 'X'); count++)
      pos = read_parameter(pos + 1, p[count]);
    if (pos < command.size() && command[pos] != 'X') check_end(pos, count > 0 && after_number(pos), count > 0 ? p[count - 1] : 0);
    for (float v : p)
      if (!(std::abs(v) <= kMaxGerberMagnitude)) note_fault(fault, NumberFault::out_of_range);
    if (fault != NumberFault::none) return defer_fault();
    // A negative size would draw a mirrored outline or cut a hole where
    // material is meant; the polygon's third parameter is its turn.
    for (int k = 0; k < wanted; k++)
      if (p[k] < 0 && !(kind == 'P' && (k == 1 || k == 2)))
        return defer(geode::format("Negative aperture size in '%s'.", command));

    Nested<CircleArc> outline;
    switch (kind) {
      case 'C': {
        const float d = p[0] == 0 ? min_aperture_size : p[0];
        if (p[1] == 0 && p[2] == 0) {
          stroke_apertures[code] = {d, 0};
          return;
        }
        outline.append(circle_outline(Vec2(0, 0), d));
        add_aperture_hole(outline, p[1], p[2]);
        break;
      }
      case 'R': {
        const float w = p[0] == 0 ? min_aperture_size : p[0];
        const float h = p[1] == 0 ? min_aperture_size : p[1];
        if (p[2] == 0 && p[3] == 0) {
          stroke_apertures[code] = {w, h};
          return;
        }
        outline.append(rectangle_outline(Vec2(0, 0), w, h));
        add_aperture_hole(outline, p[2], p[3]);
        break;
      }
      case 'O':
        shape_kinds[code] = "an obround";
        outline = obround_outline(p[0], p[1]);
        add_aperture_hole(outline, p[2], p[3]);
        break;
      case 'P': {
        const float n = std::trunc(p[1]);
        if (n > kMaxPolygonVertices)
          return defer(geode::format("Polygon aperture with too many vertices in '%s'.", command));
        shape_kinds[code] = "a polygon";
        outline = polygon_outline(p[0], n > 0 ? int(n) : 0, p[2]);
        add_aperture_hole(outline, p[3], p[4]);
        break;
      }
    }
    aperture_shapes[code] = std::move(outline);
    return;
  }

  size_t separator = command.find_first_of(",*", type);
  if (separator == std::string::npos) return;
  const std::string name = command.substr(type, separator - type);
  const auto macro = macros.find(name);
  if (macro == macros.end())
    return halt(geode::format("Aperture %d uses the undefined macro '%s'.", code, name));
  MacroVariables variables;
  if (command[separator] == ',') {
    size_t pos = separator + 1;
    float value = 0;
    for (int k = 1;; k++) {
      pos = read_parameter(pos, value);
      variables[geode::format("$%d", k)] = value;
      while (pos < command.size() && command[pos] == ' ') pos++;
      if (pos + 1 >= command.size() || command[pos] != 'X') break;
      pos++;
    }
    check_end(pos, after_number(pos), value);
  }
  if (fault != NumberFault::none) return defer_fault();
  MacroExpansion expansion = expand_macro(macro->second, variables);
  if (!expansion.error.empty()) return defer(geode::format("%s Aperture: '%s'.", expansion.error, command));
  aperture_shapes[code] = std::move(expansion.outline);
  shape_kinds[code] = geode::format("made by the macro '%s'", name);
}

}  // namespace qvd
