#include "geometry/arc_fitting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "geode/core/constants.h"
#include "geode/core/error.h"
#include "geode/core/format.h"
#include "geode/core/parallel.h"
#include "geometry/candidate_heap.h"

namespace qvd {

using geode::Array;
using geode::CircleArc;
using geode::Nested;
using geode::RawArray;
using geode::real;
using geode::Vec2;
using std::isfinite;

namespace {

constexpr real kLargest = std::numeric_limits<real>::max();
// tan(30 degrees): arcs of 120 degrees or more are halved before subdivision.
constexpr real kTan30 = 0.5773502691896257;

// A closed interval of bulges; empty when min > max.
struct QRange {
  real min, max;

  bool empty() const { return min > max; }
  bool unbounded() const { return min == -kLargest && max == kLargest; }
  static QRange everything() { return {-kLargest, kLargest}; }
  static QRange nothing() { return {kLargest, -kLargest}; }
  void intersect(const QRange& other) {
    min = std::max(min, other.min);
    max = std::min(max, other.max);
  }
};

// One run of consecutive segments that will become one arc: points start ..
// start + count (wrapped). Clusters live in one array and are linked in place;
// a cluster absorbed by its predecessor is unlinked and its q_range emptied.
struct Cluster {
  int start;
  int count;
  Cluster* prev;
  Cluster* next;
  QRange q_range;
};

// A candidate merge of lhs with its successor into a run of key segments.
struct MergeEntry {
  Cluster* lhs;
  int key;
};
struct KeyGreater {
  bool operator()(const MergeEntry& a, const MergeEntry& b) const { return a.key > b.key; }
};

int wrap(int index, int size) { return index % size; }

// The right normal of the half chord h, scaled like h: the direction a
// positive bulge moves the arc's midpoint.
Vec2 right_of(const Vec2& h) { return Vec2(h.y, -h.x); }

// The bulges whose arcs from a to b pass within tolerance of m: those between
// the arcs through m moved by the tolerance either way along the bisector of
// the directions from a and b. Unbounded when m lies within tolerance of a or b.
QRange point_q_range(const Vec2& a, const Vec2& b, const Vec2& m, real tolerance) {
  if (tolerance >= magnitude(m - a) || tolerance >= magnitude(m - b)) return QRange::everything();
  const Vec2 u = m - a, w = m - b;
  const real phi = std::atan2(cross(u, w), dot(u, w));
  const real beta = phi / 2 + std::atan2(u.y, u.x);
  const Vec2 o = tolerance * Vec2(std::cos(beta), std::sin(beta));
  const real q_plus = arc_q_through(a, b, m + o), q_minus = arc_q_through(a, b, m - o);
  return {std::min(q_plus, q_minus), std::max(q_plus, q_minus)};
}

// Bulges whose curvature stays below kmax over the half chord F (s = F kmax),
// centred on the straight chord and never beyond a half circle.
QRange q_curvature_based_limits(real s) {
  // NaN s (a run of coincident points at tolerance 0) bounds nothing either.
  if (!(1 - s * s >= 0)) return {-1, 1};
  const real sqrt_disc = std::sqrt(1 - s * s);
  GEODE_ASSERT(sqrt_disc <= 1);
  const real qlim = s / (1 + sqrt_disc);
  const QRange mid_range = {-qlim, qlim};
  GEODE_ASSERT(!mid_range.empty());
  return {std::max(-1., mid_range.min), std::min(1., mid_range.max)};
}

// The bulges that keep every point of the run of count segments from start
// within tolerance of one arc, or nothing when the run may not become one arc
// (it turns back along its chord or no bulge fits).
std::optional<QRange> fit_q_range(RawArray<const Vec2> points, real tolerance, int start,
                                  int count) {
  const int n = points.size();
  const Vec2 a = points[start], b = points[wrap(start + count, n)];
  const Vec2 d = b - a;
  const real F = magnitude(d) / 2;
  real max_sqr_length = 0;
  for (int j = 0; j < count; j++) {
    const real length2 = sqr_magnitude(points[wrap(start + j + 1, n)] - points[wrap(start + j, n)]);
    max_sqr_length = std::max(max_sqr_length, length2);
  }
  const real kmax = 20 * tolerance / (max_sqr_length + tolerance * tolerance);
  QRange range = q_curvature_based_limits(F * kmax);

  const QRange u_range = {dot(a, d), dot(b, d)};
  GEODE_ASSERT(u_range.min <= u_range.max);
  real t0 = u_range.min;
  for (int j = 1; j < count; j++) {
    const Vec2 p = points[wrap(start + j, n)];
    const real t = dot(p, d);
    if (t < t0) return std::nullopt;
    range.intersect(point_q_range(a, b, p, tolerance));
    if (range.empty()) break;
    t0 = t;
  }
  if (t0 > u_range.max || range.empty()) return std::nullopt;
  return range;
}

// The bulge of a live cluster: the mean of the bulges through its interior
// points, weighted by the length of the two segments at each, clamped into
// the cluster's admissible range. Points within tolerance of an end are
// left out, their bulge being arbitrary.
real cluster_q(RawArray<const Vec2> points, real tolerance, const Cluster& c) {
  if (c.count <= 1) return 0;
  const int n = points.size();
  const Vec2 a = points[c.start], b = points[wrap(c.start + c.count, n)];
  real sum = 0, total = 0;
  for (int i = c.start + 1; i < c.start + c.count; i++) {
    const Vec2 p = points[wrap(i, n)];
    if (point_q_range(a, b, p, tolerance).unbounded()) continue;
    const real weight =
        magnitude(p - points[wrap(i - 1, n)]) + magnitude(points[wrap(i + 1, n)] - p);
    sum += arc_q_through(a, b, p) * weight;
    total += weight;
  }
  const real mean = total != 0 ? sum / total : 0;
  return mean <= c.q_range.min ? c.q_range.min : std::min(mean, c.q_range.max);
}

}  // namespace

void add_subdivided_arc(Array<Vec2>& points, const Vec2& end, real q, real tolerance) {
  for (;;) {
    GEODE_ASSERT(isfinite(q));
    const Vec2 a = points.back();
    const Vec2 h = (end - a) / 2.;
    const real F = magnitude(h);
    // A chord of length 0 has nothing to subdivide (its normal is undefined).
    if (tolerance > F || F == 0) break;
    if (std::abs(q) >= kTan30) {
      const Vec2 m = (a + end) / 2. + q * right_of(h);
      const real half_q = q / (std::sqrt(q * q + 1) + 1);
      add_subdivided_arc(points, m, half_q, tolerance);
      q = half_q;
      continue;
    }
    const real k = 2 * q / (F * (1 + q * q));
    const Vec2 n = right_of(h) / F;
    const real l =
        std::abs(q) / (tolerance * (1 + q * q) * F - tolerance * tolerance * std::abs(q));
    if (l > 0) {
      const real count = std::ceil((1 + q * q) / (1 - q * q) * 2 * F * std::sqrt(l));
      if (!(count < std::numeric_limits<int>::max()))
        throw geode::ValueError(
            geode::format("arc subdivision: tolerance %g is too small for the arc", tolerance));
      const int N = int(count);
      const Vec2 mid = (a + end) / 2.;
      for (int i = 1; i < N; i++) {
        const real s = 2. * i / N - 1, x = F * s;
        const real P = -k * x * x / (1 + std::sqrt(1 - k * k * x * x));
        points.append(mid + s * h + (q * F + P) * n);
      }
    }
    break;
  }
  points.append(end);
}

Array<Vec2> arcs_to_polyline(RawArray<const CircleArc> contour, bool closed, real tolerance) {
  Array<Vec2> points;
  const int n = contour.size();
  if (n == 0) return points;
  points.append(contour[0].x);
  for (int i = 0; i + 1 < n; i++)
    add_subdivided_arc(points, contour[i + 1].x, contour[i].q, tolerance);
  if (closed) add_subdivided_arc(points, contour[0].x, contour[n - 1].q, tolerance);
  return points;
}

Nested<Vec2> arcs_to_polylines(const Nested<CircleArc>& contours, bool closed, real tolerance) {
  Nested<Vec2> polylines;
  for (const auto contour : contours)
    polylines.append(arcs_to_polyline(contour, closed, tolerance));
  return polylines;
}

real arc_q_through(const Vec2& a, const Vec2& b, const Vec2& c) {
  const Vec2 u = c - b, v = c - a;
  const real gamma = std::atan2(v.x * u.y - v.y * u.x, dot(u, v));
  return -std::tan((geode::pi - gamma) / 2);
}

Array<CircleArc> fit_arcs(RawArray<const Vec2> points, real tolerance, bool closed) {
  const int n = points.size();
  const int m = closed ? n : std::max(n - 1, 0);

  // One cluster per segment, linked as a chain (open) or a ring (closed).
  Array<Cluster> clusters(m);
  for (int j = 0; j < m; j++) {
    Cluster& c = clusters[j];
    c.start = j;
    c.count = 1;
    c.prev = j > 0 ? &clusters[j - 1] : closed ? &clusters[m - 1] : nullptr;
    c.next = j + 1 < m ? &clusters[j + 1] : closed ? &clusters[0] : nullptr;
    c.q_range = {0, 0};  // a single segment is exactly straight
  }

  // Shortest merged runs first; an entry is stale once either side changed
  // its count, which always changes the sum.
  CandidateHeap<MergeEntry, KeyGreater> queue;
  for (int j = 0; j < m; j++) queue.push({&clusters[j], 2});
  while (!queue.empty()) {
    const MergeEntry entry = queue.pop();
    Cluster& lhs = *entry.lhs;
    if (!lhs.next || lhs.next == &lhs || entry.key != lhs.count + lhs.next->count) continue;
    Cluster& rhs = *lhs.next;
    GEODE_ASSERT((lhs.start + lhs.count) % points.size() == rhs.start);
    GEODE_ASSERT(lhs.next == &rhs && rhs.prev == &lhs);
    const std::optional<QRange> range = fit_q_range(points, tolerance, lhs.start, entry.key);
    if (!range) continue;

    lhs.q_range = *range;
    lhs.count = entry.key;
    rhs.prev->next = rhs.next;
    if (rhs.next) rhs.next->prev = rhs.prev;
    rhs.prev = rhs.next = nullptr;
    rhs.q_range = QRange::nothing();
    if (lhs.prev) queue.push({lhs.prev, lhs.prev->count + lhs.count});
    if (lhs.next) queue.push({&lhs, lhs.count + lhs.next->count});
  }

  Array<CircleArc> result;
  const Cluster* last_cluster = nullptr;
  for (const Cluster& c : clusters) {
    if (c.q_range.empty()) continue;  // absorbed
    GEODE_ASSERT(!last_cluster || last_cluster == c.prev);
    result.append(CircleArc(points[c.start], cluster_q(points, tolerance, c)));
    last_cluster = &c;
  }
  GEODE_ASSERT(points.empty() || last_cluster);
  if (!closed && last_cluster) {
    const int final_point_i = last_cluster->start + last_cluster->count;
    GEODE_ASSERT(final_point_i == (points.size() - 1));
    result.append(CircleArc(points[n - 1], 0));
  }
  GEODE_ASSERT(!(last_cluster && closed) ||
               result.front().x ==
                   points[wrap(last_cluster->start + last_cluster->count, points.size())]);
  return result;
}

Nested<CircleArc> fit_arc_contours(const Nested<Vec2>& polylines, real tolerance, bool closed) {
  // Threads pay from some thousands of points on (the outline of a line of text).
  const std::vector<Array<CircleArc>> fitted = geode::parallel_map(
      size_t(polylines.size()), [&](size_t i) { return fit_arcs(polylines[int(i)], tolerance, closed); },
      polylines.total_size() >= 4096);
  Nested<CircleArc> contours;
  for (const Array<CircleArc>& contour : fitted) contours.append(contour);
  return contours;
}

}  // namespace qvd
