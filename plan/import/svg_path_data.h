#pragma once
// SVG path data ("d") into polylines, curves flattened within a tolerance.

#include <string>

#include "geode/math/array.h"
#include "geode/math/nested.h"
#include "geode/math/vector.h"

namespace qvd {
namespace Svg {

// The subpaths of one path, in user units and in the order of the text.
struct Subpaths {
  // Not ended by a closepath (the last one when the text ends without it).
  geode::Nested<geode::Vec2> open;
  // Ended by Z or z; the first point is not repeated unless the text does.
  geode::Nested<geode::Vec2> closed;
};

// Parses path data; curves are flattened so that they stay within
// user_tolerance of the points. Reading ends at a character that is neither
// a separator, a letter nor a number, at a number that is not finite, and at
// a number that no command takes (before the first command, after a
// closepath or an unknown letter), keeping what was read before.
Subpaths parse_path_data(const std::string& data, double user_tolerance);

// How many drawing commands directly follow a closepath. Such a command
// starts its subpath at its own end point, where the SVG standard starts it
// at the first point of the subpath just closed.
int commands_after_closepath(const std::string& data);

// One token of path data from text on: a command letter, a number, or the end.
struct PathToken {
  enum Kind { kEnd, kCommand, kNumber } kind = kEnd;
  char command = 0;
  double number = 0;
  const char* next = nullptr;  // just after the token
};
PathToken next_path_token(const char* text);

// Points along the curves from p0 (left out) towards the end point, which the
// Bezier results leave out too. The first level always splits; deeper pieces
// stop when their midpoint is within the tolerance of their chord, and
// pieces deeper than 12 levels add nothing.
geode::Array<geode::Vec2> flatten_cubic(const geode::Vec2& p0, const geode::Vec2& p1, const geode::Vec2& p2,
                                        const geode::Vec2& p3, double tolerance, int depth);
geode::Array<geode::Vec2> flatten_quadratic(const geode::Vec2& p0, const geode::Vec2& p1, const geode::Vec2& p2,
                                            double tolerance, int depth);
// The elliptical arc from start to end as cubic pieces of at most 90
// degrees, flattened; ends with the computed end point. A zero radius gives
// the end alone; an arc that ends where it starts gives nothing; radii too
// small for the end points grow until the arc just fits.
geode::Array<geode::Vec2> flatten_arc(const geode::Vec2& start, const geode::Vec2& radii, double angle,
                                      bool large_arc, bool sweep, const geode::Vec2& end, double tolerance);

}  // namespace Svg
}  // namespace qvd
