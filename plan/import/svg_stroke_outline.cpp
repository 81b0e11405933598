#include "import/svg_stroke_outline.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <optional>
#include <vector>

#include "geode/shapes/circle_arc.h"
#include "geode/core/error.h"
#include "geode/core/format.h"
#include "geode/core/parallel.h"
#include "geode/exact/split.h"
#include "geometry/arc_fitting.h"

namespace qvd {

namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

enum { kButt = 0, kRoundCap = 1, kSquare = 2 };
enum { kMiter = 0, kRoundJoin = 1, kBevel = 2 };

Vec2 left(const Vec2& v) { return Vec2(-v.y, v.x); }

// A zero-length difference counts as the direction (1, 0).
Vec2 direction(const Vec2& from, const Vec2& to) {
  const Vec2 d = to - from;
  const double length = geode::magnitude(d);
  return length > 0 ? d / length : Vec2(1, 0);
}

struct StrokeStyle {
  double half_width;
  double tolerance;
  double miter_limit;
  int cap;
  int join;
  bool as_arcs;  // round joins: the contours keep their arcs until the union
};

// The geometry at one vertex p between the incoming direction a and the
// outgoing direction b, and the pieces it adds to the segment contours.
struct StrokeJoin {
  Vec2 miter;  // NaN when cut off or not a miter join
  Vec2 left_in, right_in, left_out, right_out;
  bool left_turn;
  double bulge;  // of the round join's arc
  int join;

  StrokeJoin(const Vec2& p, const Vec2& a, const Vec2& b, const StrokeStyle& style) : join(style.join) {
    const double h = style.half_width;
    const Vec2 na = left(a), nb = left(b);
    const double cross = geode::cross(a, b);
    left_in = p + h * na;
    right_in = p - h * na;
    left_out = p + h * nb;
    right_out = p - h * nb;
    left_turn = cross >= 0;
    bulge = std::tan(std::abs(std::atan2(-cross, geode::dot(a, b))) / 4);
    miter = Vec2(NAN, NAN);
    if (join != kMiter) return;
    Vec2 m;
    const Vec2 sum = na + nb;
    if (geode::magnitude(sum) >= 1) {
      m = sum / geode::magnitude(sum);
    } else {
      const Vec2 e = std::signbit(cross) ? nb - na : na - nb;
      const double length = geode::magnitude(e);
      m = length > 0 ? left(e) / length : Vec2(1, 0);
    }
    const double cosine = geode::dot(m, na);
    const double k = 1 / cosine;
    if (cosine > 0 && style.miter_limit > k) miter = left_turn ? p - h * k * m : p + h * k * m;
  }

  bool has_miter() const { return !std::isnan(miter.x); }

  // The outline runs forward along the right side of the line and back
  // along the left. On the outer side of a turn the join piece goes round
  // the corner; on the inner side the outline runs in to the vertex and out
  // again, so that it adds up the segment bands and corner wedges, each
  // counter-clockwise: its winding number is positive exactly on the stroke.

  // The right side from the incoming to the outgoing segment.
  void append_right(Nested<CircleArc>& chain, const Vec2& p) const {
    if (left_turn) append_outer(chain, right_in, right_out);
    else append_inner(chain, right_in, p, right_out);
  }
  // The left side, walked backwards, from the outgoing to the incoming segment.
  void append_left(Nested<CircleArc>& chain, const Vec2& p) const {
    if (left_turn) append_inner(chain, left_out, p, left_in);
    else append_outer(chain, left_out, left_in);
  }
  // Where a piece of the outline starts at this vertex: in from the left
  // side of the outgoing segment, the whole corner wedge, out to its right
  // side.
  void append_start(Nested<CircleArc>& chain, const Vec2& p) const {
    if (left_turn) {
      add(chain, left_out);
      add(chain, p);
      if (has_miter()) add(chain, right_in);  // not on the way from p to the miter
      append_outer(chain, right_in, right_out);
    } else {
      append_outer(chain, left_out, left_in);
      if (has_miter()) add(chain, left_in);
      add(chain, p);
      add(chain, right_out);
    }
  }
  // Where a piece ends at this vertex: straight across the incoming segment.
  void append_end(Nested<CircleArc>& chain, const Vec2& p) const { append_inner(chain, right_in, p, left_in); }

 private:
  static void add(Nested<CircleArc>& chain, const Vec2& x, double q = 0) { chain.append_to_back(CircleArc(x, q)); }
  // A miter replaces both ends, which lie on the offset lines on the way to
  // and from it.
  void append_outer(Nested<CircleArc>& chain, const Vec2& from, const Vec2& to) const {
    if (has_miter()) {
      add(chain, miter);
      return;
    }
    add(chain, from, join == kRoundJoin ? bulge : 0);
    add(chain, to);
  }
  static void append_inner(Nested<CircleArc>& chain, const Vec2& from, const Vec2& p, const Vec2& to) {
    add(chain, from);
    add(chain, p);
    add(chain, to);
  }
};

// The two cap vertices at p, n pointing to the left of the way into the cap:
// a half circle, two corners half a width beyond, or a straight end.
void append_cap(const Vec2& p, const Vec2& n, const StrokeStyle& style, Nested<CircleArc>& contours) {
  const double h = style.half_width;
  if (style.cap == kSquare) {
    contours.append_to_back(CircleArc(p + h * (n + left(n)), 0));
    contours.append_to_back(CircleArc(p + h * (left(n) - n), 0));
  } else if (style.cap == kRoundCap && style.as_arcs) {
    contours.append_to_back(CircleArc(p + h * n, 1));
    contours.append_to_back(CircleArc(p - h * n, 0));
  } else if (style.cap == kRoundCap) {
    const CircleArc half_circle[] = {CircleArc(p + h * n, 1), CircleArc(p - h * n, 0)};
    for (const Vec2& x : arcs_to_polyline(geode::RawArray<const CircleArc>(half_circle, 2), false, style.tolerance))
      contours.append_to_back(CircleArc(x, 0));
  } else {
    contours.append_to_back(CircleArc(p + h * n, 0));
    contours.append_to_back(CircleArc(p - h * n, 0));
  }
}

}  // namespace

geode::Array<Vec2> prepare_stroke_points(geode::RawArray<const Vec2> points, double tolerance, bool closed) {
  geode::Array<Vec2> kept;
  for (const Vec2& p : points)
    if (kept.empty() || !(geode::distance(kept.back(), p) < tolerance)) kept.append(p);
  if (closed && kept.size() >= 2 && geode::distance(kept.back(), kept.front()) < tolerance) kept.pop();
  return kept;
}

namespace {

// Segments of one piece of the outline: each piece is united on its own
// (on threads), so crossings are looked for only among nearby segments.
constexpr int kPieceSegments = 256;

struct StrokeLine {
  geode::Array<Vec2> p;
  bool closed;
  StrokeStyle style;

  int size() const { return p.size(); }
  const Vec2& at(int i) const { return p[(i % size() + size()) % size()]; }
  int segment_count() const { return closed ? size() : size() - 1; }
  StrokeJoin join_at(int v) const {
    return StrokeJoin(at(v), direction(at(v - 1), at(v)), direction(at(v), at(v + 1)), style);
  }
  bool is_end(int v) const { return !closed && (v == 0 || v == size() - 1); }

  // The outline of segments [first, last) as one contour (see StrokeJoin).
  Nested<CircleArc> chain(int first, int last) const {
    Nested<CircleArc> chain;
    chain.append_empty();
    if (size() == 1) {  // a lone point: the two caps of a segment of no length
      append_cap(p[0], Vec2(0, 1), style, chain);
      append_cap(p[0], Vec2(0, -1), style, chain);
      return chain;
    }
    if (is_end(first)) append_cap(p[0], left(direction(p[0], p[1])), style, chain);
    else join_at(first).append_start(chain, at(first));
    for (int v = first + 1; v < last; v++) join_at(v).append_right(chain, at(v));
    if (is_end(last)) append_cap(at(last), -left(direction(at(last - 1), at(last))), style, chain);
    else join_at(last).append_end(chain, at(last));
    for (int v = last - 1; v > first; v--) join_at(v).append_left(chain, at(v));
    return chain;
  }
};

// Pairs of edges whose boxes meet, summed over the pieces of all strokes: a
// region operation costs about that much, as edges that meet may cross.
std::atomic<std::int64_t> meeting_pairs_counted{0};
// Above this many pairs in one stroke (seconds of region operations) the
// stroke is refused: its segments lie close together for their width, be
// the stroke wide or, like a fine zigzag of half a million segments, thin.
constexpr std::int64_t kMaxMeetingPairs = std::int64_t(1) << 24;

// The pairs of edges of the contours whose bounding boxes meet, counted up
// to `limit`.
std::int64_t meeting_pairs(const Nested<CircleArc>& contours, std::int64_t limit) {
  std::vector<geode::Box2> boxes;
  for (const auto contour : contours)
    for (int i = 0; i < contour.size(); i++) {
      geode::Box2 box(contour[i].x, contour[i].x);
      box.enlarge(contour[(i + 1) % contour.size()].x);
      if (contour[i].q != 0) box = box.thickened(geode::distance(contour[i].x, contour[(i + 1) % contour.size()].x));
      boxes.push_back(box);
    }
  std::sort(boxes.begin(), boxes.end(), [](const geode::Box2& a, const geode::Box2& b) { return a.min.x < b.min.x; });
  std::int64_t pairs = 0;
  for (size_t i = 0; i < boxes.size() && pairs < limit; i++)
    for (size_t j = i + 1; j < boxes.size() && boxes[j].min.x <= boxes[i].max.x; j++)
      if (boxes[j].min.y <= boxes[i].max.y && boxes[i].min.y <= boxes[j].max.y) pairs++;
  return pairs;
}

// The outline of the line as pieces of about kPieceSegments segments, each
// united, in order. Each piece but the first of an open line also covers the
// last segments of the one before it, at least four tolerances long, so that
// the pieces still overlap once their edges have been moved within the
// tolerance (by arc fitting).
std::vector<Nested<CircleArc>> united_pieces(const StrokeLine& line) {
  const int segments = std::max(1, line.segment_count());
  const int count = (segments + kPieceSegments - 1) / kPieceSegments;
  std::atomic<std::int64_t> pairs{0};
  return geode::parallel_map(
      size_t(count),
      [&](size_t k) {
        int first = int(k) * segments / count;
        const int last = int(k + 1) * segments / count;
        if (count > 1 && (k > 0 || line.closed))
          for (double length = 0; length < 4 * line.style.tolerance && first > int(k) * segments / count - 8;
               first--)
            length += geode::distance(line.at(first - 1), line.at(first));
        const auto refuse = [&] {
          throw geode::ValueError(
              geode::format("A stroke of the drawing has too many segments close together for its line to be "
                            "built (%g wide, %d segments).",
                            2 * line.style.half_width, segments));
        };
        if (pairs > kMaxMeetingPairs) refuse();  // another piece found the stroke too large
        const Nested<CircleArc> chain = line.chain(first, last);
        const std::int64_t counted = meeting_pairs(chain, kMaxMeetingPairs);
        meeting_pairs_counted += counted;
        if ((pairs += counted) > kMaxMeetingPairs) refuse();
        if (line.style.as_arcs) return geode::split_circle_arcs(chain, 0);
        return geode::straight_arcs(geode::split_polygons(geode::arc_vertices(chain), 0));
      },
      count > 1);
}

// The line and its style, or nothing to stroke.
std::optional<StrokeLine> stroke_line(double width, geode::RawArray<const Vec2> points, bool closed, int cap,
                                      int join, double miter_limit, double tolerance) {
  if (points.empty() || !(width > 0) || !std::isfinite(width) || join < kMiter || join > kBevel) return {};
  StrokeLine line{prepare_stroke_points(points, tolerance, closed), closed,
                  StrokeStyle{width / 2, tolerance, miter_limit, cap, join, join == kRoundJoin}};
  // A lone point is a dot of its caps; closed, its segment of no length has
  // no area.
  if (line.size() == 1 && (cap == kButt || closed)) return {};
  return line;
}

Nested<Vec2> as_polygons(const Nested<CircleArc>& region, const StrokeStyle& style) {
  if (style.as_arcs) return arcs_to_polylines(region, true, style.tolerance);
  return geode::arc_vertices(region);
}

}  // namespace

std::int64_t stroke_meeting_pairs_counted() { return meeting_pairs_counted; }

Nested<Vec2> stroke_outline(double width, geode::RawArray<const Vec2> points, bool closed, int cap, int join,
                            double miter_limit, double tolerance) {
  const auto line = stroke_line(width, points, closed, cap, join, miter_limit, tolerance);
  if (!line) return {};
  std::vector<Nested<CircleArc>> pieces = united_pieces(*line);
  if (pieces.size() == 1) return as_polygons(pieces[0], line->style);
  Nested<CircleArc> all;
  for (const auto& piece : pieces) all.extend(piece);
  return as_polygons(geode::split_circle_arcs(all, 0), line->style);
}

Nested<Vec2> stroke_outline_pieces(double width, geode::RawArray<const Vec2> points, bool closed, int cap, int join,
                                   double miter_limit, double tolerance) {
  const auto line = stroke_line(width, points, closed, cap, join, miter_limit, tolerance);
  if (!line) return {};
  Nested<Vec2> result;
  for (const auto& piece : united_pieces(*line)) result.extend(as_polygons(piece, line->style));
  return result;
}

}  // namespace qvd
