// Orientation, bounds and rigid or scaling transforms of arc regions.
#pragma once

#include "geode/shapes/box.h"
#include "geode/shapes/circle_arc.h"
#include "geode/math/frame.h"
#include "geode/math/nested.h"

namespace qvd {

// Every contour is read as closed. Transforms return a new region of the same
// contour structure (empty contours kept) and carry each bulge unchanged,
// which keeps arcs exact under rotations, translations and uniform scaling.

// Reverse (geode::reverse_arcs) every contour of negative area, so all run
// counter-clockwise; orient_arcs_cw reverses those of positive area.
void orient_arcs_ccw(geode::Nested<geode::CircleArc>& region);
void orient_arcs_ccw(geode::RawArray<geode::CircleArc> contour);
void orient_arcs_cw(geode::Nested<geode::CircleArc>& region);
void orient_arcs_cw(geode::RawArray<geode::CircleArc> contour);

// The box of every arc, closing arcs included; the empty box for no arcs.
geode::Box2 arcs_bounding_box(const geode::Nested<geode::CircleArc>& region);
geode::Box2 arcs_bounding_box(geode::RawArray<const geode::CircleArc> contour);

// Each vertex x becomes frame.r * x + frame.t.
geode::Nested<geode::CircleArc> transform_arcs(const geode::Frame2& frame,
                                               const geode::Nested<geode::CircleArc>& region);
geode::Array<geode::CircleArc> transform_arcs(const geode::Frame2& frame,
                                              geode::RawArray<const geode::CircleArc> contour);
// Each vertex moved by the offset. Pass an rvalue to reuse its storage.
geode::Nested<geode::CircleArc> translate_arcs(geode::Nested<geode::CircleArc> region,
                                               const geode::Vec2& offset);
// Each vertex multiplied by the factor (about the origin).
geode::Nested<geode::CircleArc> scale_arcs(const geode::Nested<geode::CircleArc>& region,
                                           geode::real factor);
// Each vertex turned counter-clockwise about the origin by the angle (radians).
geode::Nested<geode::CircleArc> rotate_arcs(const geode::Nested<geode::CircleArc>& region,
                                            geode::real angle);
// In place: coordinate[axis] becomes 2 p[axis] - coordinate[axis] and every
// bulge is negated. Contours are not reversed, so their orientation flips.
// axis must be 0 or 1.
void mirror_arcs(geode::Nested<geode::CircleArc>& region, const geode::Vec2& p, int axis);

}  // namespace qvd
