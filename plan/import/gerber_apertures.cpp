#include "import/gerber_apertures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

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
  // Parameters are 'X'-separated fields after the comma. Each is read by its
  // leading number, as Gerber viewers read it: text after it ("0.7mm", or
  // "0.03260.326" from a writer that dropped the 'X' between two sizes) is
  // left out and noted in `leading`; text without a number is no number
  // ("C,wide" would otherwise be the smallest circle). A field that is empty
  // or holds a comma has more than one reading ("R,X0.3" is 0.001 x 0.3 by
  // the rule for zero sizes and 0.3 x 0 in gerbv; "C,1,5" a disc of 1, or of
  // 1.5 with a decimal comma), so it is refused with what is wrong in
  // `layout`.
  NumberFault leading = NumberFault::none;
  std::string layout;
  std::vector<float> values;
  const auto read_fields = [&](size_t pos, size_t most) {
    while (values.size() < most && pos < command.size() && (command[pos] == ',' || command[pos] == 'X')) {
      const size_t start = pos + 1, end = std::min(command.find_first_of("X*", start), command.size());
      if (command.find(',', start) < end && layout.empty())
        layout = geode::format("The sizes in aperture definition '%s' are separated by a comma; the format "
                               "separates them by 'X'.",
                               command);
      if (command.find_first_not_of(' ', start) >= end && layout.empty())
        layout = geode::format("A size in aperture definition '%s' is empty.", command);
      float value = 0;
      NumberFault found = NumberFault::none;
      pos = read_gerber_float(command, start, value, found);
      if (found == NumberFault::misplaced_sign_or_point) note_fault(leading, found);
      else note_fault(fault, found);
      const bool has_digits = std::any_of(command.begin() + start, command.begin() + pos, is_digit);
      if (pos < end) note_fault(has_digits ? leading : fault, NumberFault::not_a_number);
      values.push_back(value);
      pos = end;
    }
  };
  // Every value read by leading numbers, in the file's notation ("R,0.7X0.3").
  const auto read_as = [&](const std::string& name) {
    std::string text = name + ",";
    for (size_t k = 0; k < values.size(); k++) text += geode::format("%s%g", k == 0 ? "" : "X", values[k]);
    return text;
  };
  const auto note_leading = [&](const std::string& name) {
    warnings.push_back(geode::format(
        "A number in aperture definition '%s' %s: the aperture was read as %s.", command,
        leading == NumberFault::misplaced_sign_or_point ? number_fault_text(leading) : "is followed by text",
        read_as(name)));
  };
  // Read by leading numbers, the aperture draws nothing. Where a number ran
  // into the next one, that is the fault; where text only followed numbers
  // that were all read ("0.7mmX0"), a size is zero or missing.
  const auto refuse_drawing_nothing = [&](const std::string& name) {
    if (leading == NumberFault::misplaced_sign_or_point)
      return defer(number_refusal("aperture definition", command, leading));
    defer(geode::format("A size in aperture definition '%s' is zero or missing: the aperture was read as %s.",
                        command, read_as(name)));
  };

  const char kind = type < command.size() ? command[type] : '\0';
  const bool standard = (kind == 'C' || kind == 'R' || kind == 'O' || kind == 'P') && type + 1 < command.size() &&
                        command[type + 1] == ',';
  if (standard) {
    const int wanted = kind == 'C' ? 3 : kind == 'P' ? 5 : 4;
    read_fields(type + 1, wanted);
    if (!layout.empty()) return defer(layout);
    for (float v : values)
      if (!(std::abs(v) <= kMaxGerberMagnitude)) note_fault(fault, NumberFault::out_of_range);
    if (fault != NumberFault::none) return defer_fault();
    float p[5] = {0, 0, 0, 0, 0};
    std::copy(values.begin(), values.end(), p);
    // A negative size would draw a mirrored outline or cut a hole where
    // material is meant; the polygon's third parameter is its turn.
    for (int k = 0; k < wanted; k++)
      if (p[k] < 0 && !(kind == 'P' && (k == 1 || k == 2)))
        return defer(geode::format("Negative aperture size in '%s'.", command));

    if (leading != NumberFault::none) {
      // A size left at 0 by text where its number belongs would draw a
      // sliver or nothing: the polygon needs its diameter and vertex count,
      // the others every size but the hole.
      const int needed = kind == 'C' ? 1 : 2;
      for (int k = 0; k < needed; k++)
        if ((kind == 'P' && k == 1 ? std::trunc(p[k]) : p[k]) == 0) return refuse_drawing_nothing(std::string(1, kind));
      note_leading(std::string(1, kind));
    }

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
  read_fields(separator, std::numeric_limits<size_t>::max());
  if (!layout.empty()) return defer(layout);
  MacroVariables variables;
  for (size_t k = 0; k < values.size(); k++) variables[geode::format("$%d", int(k + 1))] = values[k];
  if (fault != NumberFault::none) return defer_fault();
  MacroExpansion expansion = expand_macro(macro->second, variables);
  if (!expansion.error.empty()) return defer(geode::format("%s Aperture: '%s'.", expansion.error, command));
  if (leading != NumberFault::none) {
    // Which parameters are sizes only the body knows: as for the standard
    // shapes, one left at 0 by text where its number belongs is refused
    // where the macro draws nothing with it.
    if (geode::circle_arc_area(expansion.outline) <= 0) return refuse_drawing_nothing(name);
    note_leading(name);
  }
  aperture_shapes[code] = std::move(expansion.outline);
  shape_kinds[code] = geode::format("made by the macro '%s'", name);
}

}  // namespace qvd
