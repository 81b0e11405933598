// The exact predicates, written once over a number type: Interval for the fast
// filter, LongInterval on tighter enclosures of the points when that cannot
// decide, Algebraic when neither can.
#include "geode/exact/exact_algebraic.h"
#include "geode/exact/exact_circle.h"

#include <optional>

namespace geode {
namespace {

template<class N> struct P2 {
  N x, y;
};
template<class N> P2<N> operator-(const P2<N>& a, const P2<N>& b) { return {a.x - b.x, a.y - b.y}; }
template<class N> N cross(const P2<N>& a, const P2<N>& b) { return a.x * b.y - a.y * b.x; }

template<class N> N lift(long long v);
template<> Interval lift<Interval>(long long v) { return Interval::of_integer(v); }
template<> LongInterval lift<LongInterval>(long long v) { return LongInterval::of_integer(v); }
template<> Algebraic lift<Algebraic>(long long v) { return Algebraic::of(v); }
template<class N> N lift(ExactWide v);
template<> Interval lift<Interval>(ExactWide v) { return Interval::of_integer(v); }
template<> LongInterval lift<LongInterval>(ExactWide v) { return LongInterval::of_integer(v); }
template<> Algebraic lift<Algebraic>(ExactWide v) { return Algebraic::of(v); }

// Set by a filter stage whose intervals did not decide a sign: its answer is
// then void (throwing instead would cost more than the whole filter).
thread_local bool undecided = false;

template<class F> int decide(const BasicInterval<F>& x) { return x.sign(undecided); }
int decide(const Algebraic& x) { return sign(x); }

template<class N> P2<N> lift(const Vec2i64& v) { return {lift<N>(v.x), lift<N>(v.y)}; }

template<class N> P2<N> coords(const ExactPoint& p);
template<> P2<Interval> coords<Interval>(const ExactPoint& p) { return {p.x, p.y}; }
// The last tight enclosures of crossings: the filters meet the same few
// points again and again (a crossing against both ends of each arc it may
// lie on). Keyed by the curves' values, which alone decide the enclosure.
struct TightCrossing {
  ExactCircle a, b;
  int root = 2;  // none
  LongInterval x, y;
};
thread_local TightCrossing tight_crossings[64];

template<> P2<LongInterval> coords<LongInterval>(const ExactPoint& p) {
  P2<LongInterval> r;
  if (p.kind != ExactPoint::Crossing) {
    if (!p.enclose_tightly(r.x, r.y)) undecided = true;
    return r;
  }
  const ExactCircleHash hash;
  TightCrossing& slot = tight_crossings[(hash(*p.a) * 31 + hash(*p.b) + size_t(p.root + 1)) % 64];
  if (slot.root == p.root && slot.a == *p.a && slot.b == *p.b) return {slot.x, slot.y};
  if (!p.enclose_tightly(r.x, r.y)) {
    undecided = true;
    return r;
  }
  slot = TightCrossing{*p.a, *p.b, p.root, r.x, r.y};
  return r;
}
template<> P2<Algebraic> coords<Algebraic>(const ExactPoint& p) {
  auto c = exact_coordinates(p);
  return {c.x, c.y};
}

// 0 for angles in [0, pi), 1 for [pi, 2 pi) (a non-zero vector).
template<class N> int half_plane(const P2<N>& v) {
  const int sy = decide(v.y);
  if (sy) return sy > 0 ? 0 : 1;
  return decide(v.x) > 0 ? 0 : 1;
}

// Counter-clockwise order of the directions of non-zero vectors a and b from
// the +x direction: by half plane, then by the turn from a to b, the sign of
// cross(a, turn_to_b), where turn_to_b is b, or b - a when a and b are long
// and close (points of a huge circle seen from its centre: then b - a keeps
// the digits that b loses).
template<class N> int compare_angles(const P2<N>& a, const P2<N>& b, const P2<N>& turn_to_b) {
  const int ha = half_plane(a), hb = half_plane(b);
  if (ha != hb) return ha < hb ? -1 : 1;
  return -decide(cross(a, turn_to_b));
}

template<class N> int compare_along_impl(const ExactCircle& c, const ExactPoint& p, const ExactPoint& q) {
  const P2<N> a = coords<N>(p), b = coords<N>(q);
  if (c.is_line()) {
    const P2<N> d = a - b;
    return decide(lift<N>(c.direction.x) * d.x + lift<N>(c.direction.y) * d.y);
  }
  const P2<N> center = lift<N>(c.center), from_center = b - center;
  return compare_angles(a - center, from_center, c.radius >= kHugeRadius ? b - a : from_center);
}

template<class N> P2<N> tangent(const P2<N>& v, const Departure& d) {
  if (!d.curve) return lift<N>(d.pseudo_direction);
  if (d.curve->is_line()) {
    const P2<N> u = lift<N>(d.curve->direction);
    return d.positive ? u : P2<N>{-u.x, -u.y};
  }
  const P2<N> r = v - lift<N>(d.curve->center);
  return d.positive ? P2<N>{-r.y, r.x} : P2<N>{r.y, -r.x};
}

// Signed curvature order: +1/r counter-clockwise, -1/r clockwise, 0 straight.
int compare_curvatures(const Departure& a, const Departure& b) {
  const auto sense = [](const Departure& d) {
    return !d.curve || d.curve->is_line() ? 0 : d.positive ? 1 : -1;
  };
  const int sa = sense(a), sb = sense(b);
  if (sa != sb) return sa < sb ? -1 : 1;
  if (sa == 0) return 0;
  const long long ra = a.curve->radius, rb = b.curve->radius;
  return ra == rb ? 0 : sa * (ra < rb ? 1 : -1);
}

template<class N> int compare_departures_impl(const ExactPoint& v, const Departure& a, const Departure& b) {
  const P2<N> p = coords<N>(v);
  const P2<N> ta = tangent(p, a), tb = tangent(p, b);
  const int s = compare_angles(ta, tb, tb);
  return s ? s : compare_curvatures(a, b);
}

template<class N> int horizontal_hit_count_impl(const ExactCircle& c, const ExactPoint& p) {
  const N y = coords<N>(p).y;
  if (c.is_line()) {
    if (c.direction.y != 0) return 1;
    return decide(lift<N>(c.direction.x) * y - lift<N>(c.offset)) == 0 ? -1 : 0;
  }
  const N dy = y - lift<N>(c.center.y), r = lift<N>(c.radius);
  const int s = decide(r * r - dy * dy);
  return s > 0 ? 2 : s == 0 ? 1 : 0;
}

// Runs f with intervals, again with tighter ones, and exactly when neither
// decides: by `exact` where it applies, else in Algebraic numbers.
template<class F, class E> int filtered(F&& f, E&& exact) {
  try {
    undecided = false;
    const int s = f(Interval());
    if (!undecided) return s;
    undecided = false;
    const int t = f(LongInterval());
    if (!undecided) return t;
  } catch (const UncertainSign&) {  // a division by an interval around 0
  }
  if (const std::optional<int> s = exact()) return *s;
  AlgebraicScope scope;
  return f(Algebraic());
}
template<class F> int filtered(F&& f) {
  return filtered(f, [] { return std::optional<int>(); });
}

// Sign of x + y sqrt(delta), with t and u as scratch.
int sign_with_root(const mpz_class& x, const mpz_class& y, const mpz_class& delta, mpz_class& t, mpz_class& u) {
  const int sx = sgn(x), sy = sgn(y);
  if (sy == 0 || sgn(delta) == 0) return sx;
  if (sx == 0 || sx == sy) return sy;
  t = x * x;
  u = y * y;
  u *= delta;
  const int c = cmp(t, u);
  return sx * ((c > 0) - (c < 0));
}

}  // namespace

int compare_radial_directions(const RadialDirection& p, const RadialDirection& q) {
  thread_local mpz_class x0, x1, y0, y1, z0, z1, t, u;
  const auto half_plane = [&](const RadialDirection& v) {
    const int sy = sign_with_root(v.ay, v.by, v.delta, t, u);
    if (sy) return sy > 0 ? 0 : 1;
    return sign_with_root(v.ax, v.bx, v.delta, t, u) > 0 ? 0 : 1;
  };
  const int hp = half_plane(p), hq = half_plane(q);
  if (hp != hq) return hp < hq ? -1 : 1;
  // cross(p, q) = x0 + x1 sp + (y0 + y1 sp) sq with sp, sq the square roots.
  x0 = p.ax * q.ay;
  x0 -= p.ay * q.ax;
  x1 = p.bx * q.ay;
  x1 -= p.by * q.ax;
  y0 = p.ax * q.by;
  y0 -= p.ay * q.bx;
  y1 = p.bx * q.by;
  y1 -= p.by * q.bx;
  const int sx = sign_with_root(x0, x1, p.delta, t, u), sy = sign_with_root(y0, y1, p.delta, t, u);
  int s;
  if (sy == 0 || sgn(q.delta) == 0) {
    s = sx;
  } else if (sx == 0 || sx == sy) {
    s = sy;
  } else {
    // The sign of X^2 - Y^2 q.delta decides, X = x0 + x1 sp, Y = y0 + y1 sp.
    z0 = x1 * x1;
    z0 *= p.delta;
    z0 += x0 * x0;
    t = y1 * y1;
    t *= p.delta;
    t += y0 * y0;
    t *= q.delta;
    z0 -= t;
    z1 = x0 * x1;
    t = y0 * y1;
    t *= q.delta;
    z1 -= t;
    z1 *= 2;
    s = sx * sign_with_root(z0, z1, p.delta, t, u);
  }
  return -s;
}

namespace {

}  // namespace

ExactCoordinates exact_coordinates(const ExactPoint& p) {
  using A = Algebraic;
  if (p.kind == ExactPoint::Given) return {A::of(p.given.x), A::of(p.given.y)};
  const ExactCircle& a = *p.a;
  if (p.kind == ExactPoint::Hit) {
    const A y = exact_coordinates(*p.y_source).y;
    if (a.is_line())
      return {(A::of(a.direction.x) * y - A::of(a.offset)) / A::of(a.direction.y), y};
    const A dy = y - A::of(a.center.y), r = A::of(a.radius);
    return {A::of(a.center.x) + A::of(static_cast<long long>(p.root)) * sqrt_nonnegative(r * r - dy * dy), y};
  }
  const ExactCircle& b = *p.b;
  if (a.is_line()) {
    const A C = A::of(a.direction.x) * A::of(b.direction.y) - A::of(a.direction.y) * A::of(b.direction.x);
    return {(A::of(a.offset) * A::of(b.direction.x) - A::of(b.offset) * A::of(a.direction.x)) / C,
            (A::of(a.offset) * A::of(b.direction.y) - A::of(b.offset) * A::of(a.direction.y)) / C};
  }
  const A cx = A::of(a.center.x), cy = A::of(a.center.y), r = A::of(a.radius), root = A::of(static_cast<long long>(p.root));
  if (b.is_line()) {
    const A ux = A::of(b.direction.x), uy = A::of(b.direction.y);
    const A e = A::of(b.offset) - (ux * cy - uy * cx);
    const A uu = ux * ux + uy * uy;
    const A s = root * sqrt_nonnegative(r * r * uu - e * e);
    return {cx + (s * ux - e * uy) / uu, cy + (e * ux + s * uy) / uu};
  }
  const A dx = A::of(b.center.x) - cx, dy = A::of(b.center.y) - cy, rb = A::of(b.radius);
  const A D = dx * dx + dy * dy;
  const A Aq = D + r * r - rb * rb;
  const A s = root * sqrt_nonnegative((sqr(r + rb) - D) * (D - sqr(r - rb)));
  const A two_D = D + D;
  return {cx + (Aq * dx - s * dy) / two_D, cy + (Aq * dy + s * dx) / two_D};
}

int exact_intersection_count(const ExactCircle& a, const ExactCircle& b) {
  using A = Algebraic;
  if (a.is_line() && b.is_line())
    return ExactWide(a.direction.x) * b.direction.y != ExactWide(a.direction.y) * b.direction.x;
  int s;
  if (!a.is_line() && !b.is_line()) {
    if (a.center == b.center) return 0;
    const A dx = A::of(b.center.x) - A::of(a.center.x), dy = A::of(b.center.y) - A::of(a.center.y);
    const A D = dx * dx + dy * dy, ra = A::of(a.radius), rb = A::of(b.radius);
    const int p = sign(sqr(ra + rb) - D), m = sign(D - sqr(ra - rb));
    if (p < 0 || m < 0) return 0;
    s = p * m;
  } else {
    const ExactCircle& c = a.is_line() ? b : a;
    const ExactCircle& l = a.is_line() ? a : b;
    const A ux = A::of(l.direction.x), uy = A::of(l.direction.y), r = A::of(c.radius);
    const A e = A::of(l.offset) - (ux * A::of(c.center.y) - uy * A::of(c.center.x));
    s = sign(r * r * (ux * ux + uy * uy) - e * e);
  }
  return s > 0 ? 2 : s == 0 ? 1 : 0;
}

int compare_along(const ExactCircle& c, const ExactPoint& p, const ExactPoint& q) {
  return filtered([&](auto n) { return compare_along_impl<decltype(n)>(c, p, q); },
                  [&]() -> std::optional<int> {
                    // Reused, so that their digits stay allocated.
                    thread_local RadialDirection u, v;
                    if (radial_direction(c, p, u) && radial_direction(c, q, v)) return compare_radial_directions(u, v);
                    return std::nullopt;
                  });
}

namespace {

// Orders that need no filter: grid points compare as integers, and a
// crossing equals itself (the filters could not tell equal values apart
// and would fall through to exact arithmetic).
std::optional<int> obvious_order(const ExactPoint& p, const ExactPoint& q, int axis) {
  if (p.kind == ExactPoint::Given && q.kind == ExactPoint::Given)
    return (p.given[axis] > q.given[axis]) - (p.given[axis] < q.given[axis]);
  if (p.kind == ExactPoint::Crossing && q.kind == ExactPoint::Crossing && p.root == q.root && p.a == q.a &&
      p.b == q.b)
    return 0;
  // The two crossings of one pair of curves differ by a positive multiple of
  // root times perp(d) for two circles (d from a's centre to b's), of root
  // times the direction for a circle and a line: equal on an axis where that
  // vector is 0 (centres level, say), which would otherwise take the exact
  // coordinates.
  if (p.kind == ExactPoint::Crossing && q.kind == ExactPoint::Crossing && p.a == q.a && p.b == q.b &&
      p.root * q.root == -1) {
    const ExactCircle &a = *p.a, &b = *p.b;
    const long long along = b.is_line() ? b.direction[axis]
                            : axis == 0 ? a.center.y - b.center.y
                                        : b.center.x - a.center.x;
    const int s = (along > 0) - (along < 0);
    return p.root > q.root ? s : -s;
  }
  return std::nullopt;
}

}  // namespace

int compare_x(const ExactPoint& p, const ExactPoint& q) {
  if (const std::optional<int> s = obvious_order(p, q, 0)) return *s;
  return filtered([&](auto n) {
    using N = decltype(n);
    return decide(coords<N>(p).x - coords<N>(q).x);
  });
}

int compare_xy(const ExactPoint& p, const ExactPoint& q) {
  const int s = compare_x(p, q);
  if (s) return s;
  if (const std::optional<int> t = obvious_order(p, q, 1)) return *t;
  return filtered([&](auto n) {
    using N = decltype(n);
    return decide(coords<N>(p).y - coords<N>(q).y);
  });
}

int compare_departures(const ExactPoint& v, const Departure& a, const Departure& b) {
  return filtered([&](auto n) { return compare_departures_impl<decltype(n)>(v, a, b); });
}

int tangent_turn(const ExactPoint& v, const Departure& a, const Departure& b) {
  return filtered([&](auto n) {
    using N = decltype(n);
    const P2<N> p = coords<N>(v);
    return decide(cross(tangent(p, a), tangent(p, b)));
  });
}

int horizontal_hit_count(const ExactCircle& c, const ExactPoint& p) {
  return filtered([&](auto n) { return horizontal_hit_count_impl<decltype(n)>(c, p); });
}

int turn_sign(const ExactCircle& c, const ExactPoint& p, const ExactPoint& q) {
  return filtered([&](auto n) {
    using N = decltype(n);
    const P2<N> center = lift<N>(c.center);
    return decide(cross(coords<N>(p) - center, coords<N>(q) - center));
  });
}

}  // namespace geode
