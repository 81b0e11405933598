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

void GerberState::define_aperture(const std::string& command) {
  // What is wrong with a number of the definition, in the reader's words.
  const auto refuse = [&](NumberFault fault, const char* out_of_range_message) {
    halt(fault == NumberFault::out_of_range ? geode::format(out_of_range_message, command)
                                            : number_refusal("aperture definition", command, fault));
  };
  // Text after the parameters other than the closing '*' is a number the
  // reader could not take ("C,1e300" would otherwise be a circle of 1).
  const auto check_end = [&](size_t pos, NumberFault& fault) {
    if (pos < command.size() && command[pos] != '*') note_fault(fault, NumberFault::not_a_number);
  };
  int code = 0;
  NumberFault fault = NumberFault::none;
  const size_t type = read_gerber_int(command, 3, code, fault);
  if (fault != NumberFault::none) return refuse(fault, "Aperture number out of range in '%s'.");
  stroke_apertures.erase(code);
  aperture_shapes.erase(code);
  shape_kinds.erase(code);

  const char kind = type < command.size() ? command[type] : '\0';
  const bool standard = (kind == 'C' || kind == 'R' || kind == 'O' || kind == 'P') && type + 1 < command.size() &&
                        command[type + 1] == ',';
  if (standard) {
    const int wanted = kind == 'C' ? 3 : kind == 'P' ? 5 : 4;
    float p[5] = {0, 0, 0, 0, 0};
    size_t pos = type + 1;
    for (int count = 0; count < wanted && pos < command.size() && (command[pos] == ',' || command[pos] == 'X');
         count++)
      pos = read_gerber_float(command, pos + 1, p[count], fault);
    if (pos < command.size() && command[pos] != 'X') check_end(pos, fault);
    for (float v : p)
      if (!(std::abs(v) <= kMaxGerberMagnitude)) note_fault(fault, NumberFault::out_of_range);
    if (fault != NumberFault::none) return refuse(fault, "Aperture size out of range in '%s'.");
    // A negative size would draw a mirrored outline or cut a hole where
    // material is meant; the polygon's third parameter is its turn.
    for (int k = 0; k < wanted; k++)
      if (p[k] < 0 && !(kind == 'P' && (k == 1 || k == 2)))
        return halt(geode::format("Negative aperture size in '%s'.", command));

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
          return halt(geode::format("Polygon aperture with too many vertices in '%s'.", command));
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
    for (int k = 1;; k++) {
      float value = 0;
      pos = read_gerber_float(command, pos, value, fault);
      variables[geode::format("$%d", k)] = value;
      while (pos < command.size() && command[pos] == ' ') pos++;
      if (pos + 1 >= command.size() || command[pos] != 'X') break;
      pos++;
    }
    check_end(pos, fault);
  }
  if (fault != NumberFault::none) return refuse(fault, "Aperture size out of range in '%s'.");
  MacroExpansion expansion = expand_macro(macro->second, variables);
  if (!expansion.error.empty()) return halt(geode::format("%s Aperture: '%s'.", expansion.error, command));
  aperture_shapes[code] = std::move(expansion.outline);
  shape_kinds[code] = geode::format("made by the macro '%s'", name);
}

}  // namespace qvd
