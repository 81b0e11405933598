// Gerber aperture macros: expansion of a macro body into an outline, and its
// arithmetic expressions.
#pragma once

#include <map>
#include <string>

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "import/gerber_numbers.h"

namespace qvd {

// Variable name ("$1", "$2", ...) to value, single precision.
using MacroVariables = std::map<std::string, float>;

struct MacroExpansion {
  geode::Nested<geode::CircleArc> outline;  // around the flash point, file units
  std::string error;                        // empty, or why the macro was refused
};

// The outline a macro body draws with the given variables, primitives in
// order: counter-clockwise contours, overlapping where drawn primitives
// overlap, with holes only where a clearing primitive (exposure 0) cut the
// union drawn before it. It never holds negative winding, so flashing it
// cannot erase other copper; the polarity layer unites the overlaps.
// Comments (code 0) and unknown primitives draw nothing; assignments
// ("$3=$1x2") change the variables for the primitives after them; line breaks
// inside a primitive are ignored. A number the format does not allow, text
// after a primitive's parameters, a primitive value that is not finite or
// beyond 1e5, a polygon of more than 1000 vertices, a moire of more than 100
// rings or an expression nested deeper than 64 parentheses gives an error and
// the outline drawn before it. Unions run only for clearing primitives and
// for shapes that may cross themselves (moire, self-crossing outlines).
MacroExpansion expand_macro(const std::string& body, const MacroVariables& variables);

// Value of a macro expression: + and - below x (or X) and /, both
// left-associative, signs before a term, parentheses, $n variables (0 when
// unknown) and plain decimal numbers; blank text reads as 0. Single
// precision. Sets too_deep (and gives 0) for parentheses nested deeper than
// 64; sets fault (and gives 0) for a number the format does not allow (an
// exponent, nan, inf), a missing term or text after a complete expression.
float evaluate_macro_expression(const std::string& text, const MacroVariables& variables, bool& too_deep,
                                NumberFault& fault);

}  // namespace qvd
