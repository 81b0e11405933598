#include "import/gerber_plotting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "geode/core/constants.h"
#include "geode/core/format.h"
#include "geode/exact/split.h"
#include "geode/shapes/segment.h"
#include "geometry/arc_transforms.h"
#include "import/gerber_apertures.h"
#include "import/gerber_state.h"
#include "import/shape_union.h"

namespace qvd {

using geode::Array;
using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

namespace {

// Chains are kept short: each stroke added checks the whole chain again.
constexpr size_t kMaxChainPoints = 32;

Vec2 rotated(const Vec2& v, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return Vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// The arc of a single-quadrant (G74) move from p to c: the centre among the
// four sign choices of (i, j) around the block start s that lies on the
// side the direction asks for and is closest to equidistant from both ends.
QuadrantArc single_quadrant_arc(const Vec2& s, const Vec2& p, const Vec2& c, double i, double j, bool clockwise) {
  Vec2 d = c - p;
  const double length = d.magnitude();
  const float half_chord = float(length / 2);
  if (length > 0) d = d / length;
  const double ai = std::abs(i), aj = std::abs(j);
  const Vec2 candidates[4] = {s + Vec2(ai, aj), s + Vec2(-ai, aj), s + Vec2(-ai, -aj), s + Vec2(ai, -aj)};
  QuadrantArc arc;
  double best = 0, radius = 0;
  for (const Vec2& k : candidates) {
    Vec2 u = k - p;
    const double u_length = u.magnitude();
    if (u_length > 0) u = u / u_length;
    const float t = float(u.x * d.y - u.y * d.x);
    if ((t > 0 && !clockwise) || (t < 0 && clockwise)) continue;
    const double r1 = (p - k).magnitude(), r2 = (c - k).magnitude();
    if (!arc.found || std::abs(r1 - r2) < best) {
      arc.found = true;
      best = std::abs(r1 - r2);
      radius = (r1 + r2) / 2;
    }
  }
  if (radius == 0) return QuadrantArc();
  arc.bulge = (clockwise ? -1 : 1) * arc_bulge(radius, half_chord);
  return arc;
}

// A multi-quadrant (G75) arc from s to c around s + (i, j), split at its
// middle m into two arcs of at most 180 degrees each; equal ends give a full
// circle.
struct SplitArc {
  Vec2 centre, middle;
  double radius = 0;
  double b1 = 0, b2 = 0;
};

SplitArc split_multi_quadrant_arc(const Vec2& s, const Vec2& c, double i, double j, bool clockwise) {
  const Vec2 k = s + Vec2(i, j);
  double a0 = std::atan2(s.y - k.y, s.x - k.x), a1 = std::atan2(c.y - k.y, c.x - k.x);
  if (clockwise && a1 >= a0) a0 += 2 * geode::pi;
  if (!clockwise && a0 >= a1) a1 += 2 * geode::pi;
  const float mu = float((a0 + a1) / 2);
  const double radius = ((s - k).magnitude() + (c - k).magnitude()) / 2;
  SplitArc split;
  split.centre = k;
  split.radius = radius;
  split.middle = k + radius * Vec2(std::cos(mu), std::sin(mu));
  const float h1 = float((split.middle - s).magnitude() / 2), h2 = float((c - split.middle).magnitude() / 2);
  const double sigma = clockwise ? -1 : 1;
  split.b1 = sigma * arc_bulge(radius, h1);
  split.b2 = sigma * arc_bulge(radius, h2);
  return split;
}

// Why an aperture cannot be stroked: only plain circles and rectangles can.
// A circle or rectangle with a hole says so, as it looks like one that can;
// other shapes name their kind.
std::string stroke_refusal(int aperture, const std::map<int, Nested<CircleArc>>& shapes,
                           const std::map<int, std::string>& kinds) {
  const auto shape = shapes.find(aperture);
  if (shape != shapes.end())
    for (const auto contour : shape->second)
      if (geode::circle_arc_area(contour) < 0)
        return geode::format(
            "Tried to stroke with aperture %d, which has a hole: only circles and rectangles without a hole "
            "can draw lines.",
            aperture);
  const auto kind = kinds.find(aperture);
  if (kind != kinds.end())
    return geode::format(
        "Tried to stroke with aperture %d, %s: only circles and rectangles without a hole can draw lines.",
        aperture, kind->second);
  return geode::format("Tried to stroke with invalid aperture %d.", aperture);
}

// A corner of a round chain: the turn from the band before to the one after,
// and where the inner sides of the two bands cross.
struct ChainCorner {
  double side = 0;  // +1 turning left (the inner side on the left), -1 right
  double bulge = 0;  // of the arc round the outer side
  double trim = 0;  // distance from the corner's foot to the crossing
  Vec2 inner;       // the crossing
};

// The right-hand offset of the band from a to b.
Vec2 right_offset(const Vec2& a, const Vec2& b, double r) {
  const Vec2 d = (b - a) / (b - a).magnitude();
  return r * Vec2(d.y, -d.x);
}

// The corner at b between the bands a -> b and b -> c. A turn back gives no
// crossing (infinite trim).
ChainCorner chain_corner(const Vec2& a, const Vec2& b, const Vec2& c, double r) {
  const Vec2 u = (b - a) / (b - a).magnitude(), v = (c - b) / (c - b).magnitude();
  ChainCorner corner;
  const double sine = cross(u, v), cosine = dot(u, v);
  corner.side = sine > 0 ? 1 : -1;
  if (!(1 + cosine > 1e-12) || sine == 0) {
    corner.trim = std::numeric_limits<double>::infinity();
    return corner;
  }
  corner.bulge = std::tan(std::atan2(std::abs(sine), cosine) / 4);
  corner.trim = r * std::abs(sine) / (1 + cosine);
  // At distance r from both sides' lines, on the inner side.
  const Vec2 o = right_offset(a, b, r) + right_offset(b, c, r);
  corner.inner = b - corner.side * o / (1 + cosine);
  return corner;
}

}  // namespace

Array<CircleArc> round_chain_outline(const std::vector<Vec2>& points, double r) {
  const int n = int(points.size());
  std::vector<ChainCorner> corners(n);
  for (int k = 1; k + 1 < n; k++) corners[k] = chain_corner(points[k - 1], points[k], points[k + 1], r);
  Array<CircleArc> contour;
  // Out along the right side, the band's material on the left.
  contour.append(CircleArc(points[0] + right_offset(points[0], points[1], r), 0));
  for (int k = 1; k + 1 < n; k++) {
    const ChainCorner& c = corners[k];
    if (c.side < 0) {
      contour.append(CircleArc(c.inner, 0));
      continue;
    }
    contour.append(CircleArc(points[k] + right_offset(points[k - 1], points[k], r), c.bulge));
    contour.append(CircleArc(points[k] + right_offset(points[k], points[k + 1], r), 0));
  }
  const Vec2 end = right_offset(points[n - 2], points[n - 1], r);
  contour.append(CircleArc(points[n - 1] + end, 1));
  // Back along the left side.
  contour.append(CircleArc(points[n - 1] - end, 0));
  for (int k = n - 2; k >= 1; k--) {
    const ChainCorner& c = corners[k];
    if (c.side > 0) {
      contour.append(CircleArc(c.inner, 0));
      continue;
    }
    contour.append(CircleArc(points[k] - right_offset(points[k], points[k + 1], r), c.bulge));
    contour.append(CircleArc(points[k] - right_offset(points[k - 1], points[k], r), 0));
  }
  contour.append(CircleArc(points[0] - right_offset(points[0], points[1], r), 1));
  return contour;
}

bool round_chain_extends(const std::vector<Vec2>& points, const Vec2& next, double r) {
  const int n = int(points.size());
  const Vec2 &a = points[n - 2], &b = points[n - 1];
  if (next == b) return false;
  double scale = 1 + std::max(std::abs(next.x), std::abs(next.y));
  for (const Vec2& p : points) scale = std::max({scale, 1 + std::abs(p.x), 1 + std::abs(p.y)});
  const double margin = 1e-9 * scale, apart = 2 * r + margin;
  const ChainCorner corner = chain_corner(a, b, next, r);
  // Inner-side crossings of the band before: of this corner and, on the
  // same side, of the one at its start.
  double trims = corner.trim;
  if (n >= 3) {
    const ChainCorner before = chain_corner(points[n - 3], a, b, r);
    if (before.side == corner.side) trims += before.trim;
  }
  if (!(trims < (b - a).magnitude() - margin) || !(corner.trim < (next - b).magnitude() - margin)) return false;
  // The far ends of the two bands stay clear of each other's band.
  if (!(geode::segment_point_distance(geode::Segment<Vec2>(b, next), a) > apart) ||
      !(geode::segment_point_distance(geode::Segment<Vec2>(a, b), next) > apart))
    return false;
  for (int k = 0; k + 2 < n; k++)
    if (!segments_farther_than(points[k], points[k + 1], b, next, apart)) return false;
  return true;
}

double arc_bulge(double radius, double half_chord) {
  if (!(half_chord > 0) || !(radius > 0)) return 0;
  if (half_chord >= radius) return 1;
  return (radius - std::sqrt(radius * radius - half_chord * half_chord)) / half_chord;
}

Array<CircleArc> round_band_outline(const Vec2& p0, const Vec2& p1, double r) {
  const double length = (p1 - p0).magnitude();
  const Vec2 o(r * (p1.y - p0.y) / length, -r * (p1.x - p0.x) / length);
  return {CircleArc(p0 + o, 0), CircleArc(p1 + o, 1), CircleArc(p1 - o, 0), CircleArc(p0 - o, 1)};
}

Nested<CircleArc> stroke_rectangle_outline(const Vec2& p0, const Vec2& p1, double w, double h) {
  const double hx = w / 2, hy = h / 2;
  if (p0.y == p1.y) {
    const double lo = std::min(p0.x, p1.x), hi = std::max(p0.x, p1.x), y = p0.y;
    return one_contour({CircleArc(lo - hx, y - hy, 0), CircleArc(hi + hx, y - hy, 0),
                        CircleArc(hi + hx, y + hy, 0), CircleArc(lo - hx, y + hy, 0)});
  }
  if (p0.x == p1.x) {
    const double lo = std::min(p0.y, p1.y), hi = std::max(p0.y, p1.y), x = p0.x;
    return one_contour({CircleArc(x - hx, lo - hy, 0), CircleArc(x + hx, lo - hy, 0),
                        CircleArc(x + hx, hi + hy, 0), CircleArc(x - hx, hi + hy, 0)});
  }
  const bool rising = (p1.y - p0.y) * (p1.x - p0.x) > 0;
  const Vec2 a = p1.x - p0.x > 0 ? p0 : p1, b = p1.x - p0.x > 0 ? p1 : p0;
  if (rising)
    return one_contour({CircleArc(a.x - hx, a.y - hy, 0), CircleArc(a.x + hx, a.y - hy, 0),
                        CircleArc(b.x + hx, b.y - hy, 0), CircleArc(b.x + hx, b.y + hy, 0),
                        CircleArc(b.x - hx, b.y + hy, 0), CircleArc(a.x - hx, a.y + hy, 0)});
  return one_contour({CircleArc(a.x - hx, a.y + hy, 0), CircleArc(a.x - hx, a.y - hy, 0),
                      CircleArc(b.x - hx, b.y - hy, 0), CircleArc(b.x + hx, b.y - hy, 0),
                      CircleArc(b.x + hx, b.y + hy, 0), CircleArc(a.x + hx, a.y + hy, 0)});
}

Nested<CircleArc> thick_arc_outline(const Vec2& p0, const Vec2& p1, double b, double r) {
  const Vec2 d = p1 - p0;
  const double length = d.magnitude();
  if (b == 0) {
    if (length == 0) return one_contour(circle_outline(p0, 2 * r));
    return one_contour(round_band_outline(p0, p1, r));
  }
  const double a = length / 2;
  const double radius = a * (1 + b * b) / (2 * std::abs(b));
  // Rounding can put the half chord a hair beyond the radius.
  const double e = radius > 0 ? std::abs(geode::pi / 2 - std::acos(std::min(a / radius, 1.0))) : geode::pi / 2;
  const double f = b > 0 ? -1 : 1;
  const Vec2 o = length > 0 ? Vec2(f * r * d.y / length, -f * r * d.x / length) : Vec2(f * r, 0);
  const Vec2 o1 = rotated(o, b > 0 ? -e : e), o2 = rotated(o, b > 0 ? e : -e);
  const double cap = b > 0 ? -1 : 1;
  Array<CircleArc> contour{CircleArc(p0 - o1, cap), CircleArc(p0 + o1, b), CircleArc(p1 + o2, cap),
                           CircleArc(p1 - o2, -b)};
  if (geode::circle_arc_area(contour.raw()) < 0) geode::reverse_arcs(contour.raw());
  return one_contour(contour);
}

// A circular move whose centre offset is zero describes no arc (the centre
// would be its start): it is straight, as viewers draw it.
bool GerberState::moves_on_arc() const { return interpolation != GerberInterpolation::linear && (i != 0 || j != 0); }

Nested<CircleArc> GerberState::load_transformed(Nested<CircleArc> outline) const {
  if (load_mirror_x) mirror_arcs(outline, Vec2(0, 0), 0);
  if (load_mirror_y) mirror_arcs(outline, Vec2(0, 0), 1);
  // One mirroring turns every contour round; material stays counter-clockwise.
  if (load_mirror_x != load_mirror_y) geode::reverse_arcs(outline);
  if (load_rotation != 0) outline = rotate_arcs(outline, load_rotation * geode::pi / 180);
  if (load_scale != 1) outline = scale_arcs(outline, load_scale);
  return outline;
}

bool GerberState::flash() {
  Nested<CircleArc> outline;
  if (const auto stroke = stroke_apertures.find(aperture); stroke != stroke_apertures.end()) {
    const StrokeAperture& a = stroke->second;
    outline.append(a.height == 0 ? circle_outline(Vec2(0, 0), a.width)
                                 : rectangle_outline(Vec2(0, 0), a.width, a.height));
  } else if (const auto shape = aperture_shapes.find(aperture); shape != aperture_shapes.end()) {
    outline = shape->second;
  } else if (const auto faulty = faulty_apertures.find(aperture); faulty != faulty_apertures.end()) {
    error = faulty->second;
    return false;
  } else {
    error = geode::format("Tried to flash with invalid aperture %d.", aperture);
    return false;
  }
  // Circles and rectangles are simple; other outlines may hold holes.
  layer.add(translate_arcs(load_transformed(std::move(outline)), Vec2(x, y)), stroke_apertures.count(aperture) > 0);
  return true;
}

bool GerberState::stroke(const Vec2& start) {
  const auto found = stroke_apertures.find(aperture);
  if (found == stroke_apertures.end()) {
    const auto faulty = faulty_apertures.find(aperture);
    error = faulty != faulty_apertures.end() ? faulty->second : stroke_refusal(aperture, aperture_shapes, shape_kinds);
    return false;
  }
  StrokeAperture a = found->second;
  const Vec2 end(x, y);
  const bool circular = moves_on_arc();
  const bool clockwise = interpolation == GerberInterpolation::clockwise;
  // A multi-quadrant arc back to its start is a full circle, not a flash.
  const bool full_circle = circular && multi_quadrant;
  if (end == start && !full_circle) return flash();
  if (circular && a.height != 0) {
    error = geode::format("Tried to stroke arc with invalid rectangular aperture %d.", aperture);
    return false;
  }
  // The load transforms: a circle only scales; a rectangle stays axis-aligned
  // only when turned by a multiple of 90 degrees (mirroring leaves it as is).
  if (a.height != 0 && std::fmod(load_rotation, 90) != 0) {
    error = geode::format(
        "Tried to stroke with rectangular aperture %d turned by %g degrees (LR): only turns by multiples of 90 "
        "degrees can draw lines.",
        aperture, load_rotation);
    return false;
  }
  if (a.height != 0 && std::abs(std::fmod(load_rotation, 180)) == 90) std::swap(a.width, a.height);
  a.width *= load_scale;
  a.height *= load_scale;
  const double r = a.width / 2;
  if (circular && !multi_quadrant) {
    const QuadrantArc arc = single_quadrant_arc(start, start, end, i, j, clockwise);
    note_wide_quadrant_arc(arc);
    if (arc.found) layer.add(thick_arc_outline(start, end, arc.bulge, r));
    else layer.add(round_band_outline(start, end, r));
  } else if (circular) {
    const SplitArc split = split_multi_quadrant_arc(start, end, i, j, clockwise);
    layer.add(thick_arc_outline(start, split.middle, split.b1, r));
    layer.add(thick_arc_outline(split.middle, end, split.b2, r));
  } else if (a.height != 0) {
    layer.add(stroke_rectangle_outline(start, end, a.width, a.height), true);
  } else {
    add_straight_band(start, end, r);
  }
  return true;
}

// Strokes that go on along one line, as some generators write a long track
// or a fill (thousands of short pieces, end to end or overlapping), become
// one band: the union of round bands whose segments lie on one line and
// overlap or touch is exactly the band from the first start to the furthest
// end. Strokes that go on from the last one's end at an angle, as stroke
// fonts draw text, become one outline while it stays the union of their
// bands, so the union of the layer meets one shape instead of a crossing at
// every corner.
void GerberState::add_straight_band(const Vec2& start, const Vec2& end, double r) {
  OpenChain& chain = open_chain;
  std::vector<Vec2>& points = chain.points;
  bool goes_on = false;
  if (chain.shape >= 0 && chain.shape == layer.size() - 1 && chain.radius == r) {
    const Vec2 from = points[points.size() - 2], to = points.back();
    const Vec2 direction = to - from;
    const auto along = [&](const Vec2& p) { return dot(direction, p - from); };
    const bool on_line = cross(direction, start - from) == 0 && cross(direction, end - from) == 0 &&
                         dot(direction, end - start) > 0 && along(start) >= 0 && along(start) <= along(to);
    if (on_line) {
      if (along(end) <= along(to)) return;  // within the band already
      points.pop_back();
      goes_on = points.size() < 2 || round_chain_extends(points, end, r);
      if (!goes_on) points.push_back(to);
    } else if (start == to && points.size() < kMaxChainPoints) {
      goes_on = round_chain_extends(points, end, r);
    }
  }
  if (goes_on) {
    layer.pop_back();
  } else {
    points.assign(1, start);
    chain.radius = r;
  }
  points.push_back(end);
  layer.add(points.size() == 2 ? round_band_outline(points[0], end, r) : round_chain_outline(points, r), true);
  chain.shape = layer.size() - 1;
}

bool GerberState::add_region_segment(const Vec2& start) {
  if (contour.empty()) contour.append(CircleArc(start, 0));
  const Vec2 end(x, y);
  const bool clockwise = interpolation == GerberInterpolation::clockwise;
  if (!moves_on_arc()) {
    contour.back().q = 0;
  } else if (!multi_quadrant) {
    const QuadrantArc arc = single_quadrant_arc(start, contour.back().x, end, i, j, clockwise);
    note_wide_quadrant_arc(arc);
    if (arc.found) contour.back().q = arc.bulge;
  } else {
    const SplitArc split = split_multi_quadrant_arc(start, end, i, j, clockwise);
    contour.back().q = split.b1;
    contour.append(CircleArc(split.middle, split.b2));
  }
  contour.append(CircleArc(end, 0));
  return true;
}

// A region is the area its outline encloses an odd number of times, as gerbv
// fills it: an outline may run along a cut to a hole and back, touch itself,
// or loop round a knock-out, and no part of it is lost or doubled by the way
// it turns.
// The format allows single-quadrant arcs of at most 90 degrees (bulge
// tan 22.5 degrees); other viewers draw wider ones differently (gerbv: a short
// arc elsewhere), so the user hears of them once. They are drawn as their
// centre offsets describe.
void GerberState::note_wide_quadrant_arc(const QuadrantArc& arc) {
  if (!arc.found || std::abs(arc.bulge) <= 0.41421356237309515 + 1e-5 || wide_quadrant_arc_noted) return;
  wide_quadrant_arc_noted = true;
  warnings.push_back(
      "A single-quadrant (G74) arc turns by more than 90 degrees: it was drawn as its centre describes, which "
      "other viewers may not do.");
}

void GerberState::close_contour() {
  if (!contour.empty()) {
    if (geode::circle_arc_area(contour.raw()) < 0) geode::reverse_arcs(contour.raw());
    const bool straight = std::all_of(contour.begin(), contour.end(), [](const CircleArc& v) { return v.q == 0; });
    if (straight && is_simple_polygon(contour.raw())) layer.add(contour.raw(), true);
    else layer.add(geode::split_arcs_by_parity(one_contour(contour)));
  }
  contour.clear();
}

void GerberState::flush_layer() {
  if (layer.empty()) return;
  layers.push_back(ExposureLayer{clear_polarity, union_of_shapes(layer)});
  layer.clear();
  open_chain.shape = -1;
}

void GerberState::finish_image() {
  flush_layer();
  region = apply_exposure_layers(layers);
}

}  // namespace qvd
