/*
 * Builds exact circles, lines and points on the integer grid, encloses the points in intervals and
 * counts how often two curves meet. A size check on the curves comes first: within the bounds,
 * cross products, squared distances and discriminants are computed exactly in 128 or 256 bits and
 * become intervals before the roots and divisions; beyond them GMP numbers take over. The same
 * formulas run in doubles, in long doubles for huge circles and tighter enclosures, and in big
 * integers for radial directions. Crossings and hits keep pointers to their curves, so the curves
 * must stay in place while such a point is used.
 */
#include "geode/exact/exact_circle.h"

#include <utility>

#include "geode/exact/exact_algebraic.h"

namespace geode {
namespace {

long long abs64(long long v) { return v < 0 ? -v : v; }

// Stein's algorithm: shifts instead of the divisions of std::gcd, which
// dominated building lines. Both arguments non-negative, not both 0.
long long binary_gcd(long long a, long long b) {
  unsigned long long u = a, v = b;
  // Zeros return early because __builtin_ctzll is undefined for 0.
  if (u == 0) return b;
  if (v == 0) return a;
  const int shift = __builtin_ctzll(u | v);
  u >>= __builtin_ctzll(u);
  do {
    // u is odd from here on. Stripping the twos makes v odd as well, so the difference of the two
    // is even and shrinks at the next pass. For 12 and 18: shift is 1 and u is 3; v goes 18, 9, 6,
    // 3, 0, and 3 << 1 gives 6.
    v >>= __builtin_ctzll(v);
    if (u > v) std::swap(u, v);
    v -= u;
  } while (v != 0);
  return static_cast<long long>(u << shift);
}

Vec2i64 canonical_direction(Vec2i64 d) {
  GEODE_ASSERT(d.x != 0 || d.y != 0, "a line needs two different points");
  const long long g = binary_gcd(abs64(d.x), abs64(d.y));
  d = Vec2i64(d.x / g, d.y / g);
  // Opposite directions describe the same line, so one of the two signs is chosen: (-6, 4) is
  // reduced to (-3, 2) and then becomes (3, -2).
  if (d.x < 0 || (d.x == 0 && d.y < 0)) d = -d;
  return d;
}

// Bounds of the fast paths, which work in 128-bit integers (and 256 bits for
// the circle-line discriminant); larger curves take the exact slow path.
constexpr long long kSmallCenter = 1ll << 60;   // circle centres, and radii below half of it
constexpr long long kSmallDirection = 1ll << 35;  // line directions
// Line directions against a circle for which e and |u|^2 still fit in 128
// bits and the discriminant in 256 (lines through far centres of nearly
// straight arcs): the exact count and the predicates' tight enclosures.
constexpr long long kWideDirection = 1ll << 60;

bool small_circle(const ExactCircle& c) {
  // Centre differences of two such circles stay below 2^61, so their squared distance is below
  // 2^123, and the squared sum of the radii is below 2^120. Raising kSmallCenter means working out
  // these bounds again.
  return abs64(c.center.x) < kSmallCenter && abs64(c.center.y) < kSmallCenter && c.radius < kSmallCenter / 2;
}

bool small_line(const ExactCircle& l, int offset_bits, long long direction_bound = kSmallDirection) {
  const ExactWide offset_bound = ExactWide(1) << offset_bits;
  return abs64(l.direction.x) <= direction_bound && abs64(l.direction.y) <= direction_bound &&
         l.offset < offset_bound && -l.offset < offset_bound;
}

bool small_circle_pair(const ExactCircle& a, const ExactCircle& b) { return small_circle(a) && small_circle(b); }
bool small_circle_line(const ExactCircle& c, const ExactCircle& l) { return small_circle(c) && small_line(l, 100); }
bool wide_circle_line(const ExactCircle& c, const ExactCircle& l) {
  // With directions up to 2^60, the cross product in e stays within 2^121 and r^2 |u|^2 within
  // 2^239, so e fits 128 bits and the discriminant 256.
  return small_circle(c) && small_line(l, 100, kWideDirection);
}
// The numerators of a line crossing multiply an offset by a direction: 2^90 times 2^35 is 2^125,
// and the difference of two such products still fits 128 bits. The 100 bits allowed against a
// circle would overflow here.
bool small_line_pair(const ExactCircle& a, const ExactCircle& b) { return small_line(a, 90) && small_line(b, 90); }

// A signed 256-bit integer hi 2^128 + lo: exact products of two 128-bit values.
struct Wide {
  unsigned __int128 lo = 0;
  ExactWide hi = 0;
};

Wide product(ExactWide a, ExactWide b) {
  using U = unsigned __int128;
  // Factors below 2^63 (the common case) multiply in 128 bits.
  constexpr ExactWide small = ExactWide(1) << 63;
  if (-small < a && a < small && -small < b && b < small) {
    const ExactWide p = a * b;
    Wide r;
    r.lo = U(p);
    // The high half repeats the sign, as two's complement needs: -6 is hi = -1 with lo = 2^128 -
    // 6.
    r.hi = p < 0 ? -1 : 0;
    return r;
  }
  const bool negative = (a < 0) != (b < 0);
  // Long multiplication works on magnitudes in 64-bit halves. Negating after the conversion to
  // unsigned is defined even for the smallest 128-bit value.
  const U x = a < 0 ? -U(a) : U(a), y = b < 0 ? -U(b) : U(b);
  const U mask = ~0ull;
  const U x0 = x & mask, x1 = x >> 64, y0 = y & mask, y1 = y >> 64;
  const U p00 = x0 * y0, p01 = x0 * y1, p10 = x1 * y0, p11 = x1 * y1;
  const U middle = (p00 >> 64) + (p01 & mask) + (p10 & mask);  // fits: three 64-bit terms
  Wide r;
  r.lo = (p00 & mask) | (middle << 64);
  U high = p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
  if (negative) {  // two's complement of (high, lo)
    r.lo = ~r.lo + 1;
    // The + 1 of the negation carries into the high half just when the low half is zero. For -2^64
    // times 2^64 the magnitude is (1, 0), which becomes hi = -1, lo = 0, that is -2^128.
    high = ~high + (r.lo == 0);
  }
  r.hi = ExactWide(high);
  return r;
}

Wide operator-(const Wide& a, const Wide& b) {
  Wide r;
  r.lo = a.lo - b.lo;
  // The low halves are unsigned and wrap around, so a smaller a.lo borrows one from the high half.
  r.hi = a.hi - b.hi - (a.lo < b.lo);
  return r;
}

// The low half adds a non-negative amount below 2^128, so a negative hi settles the sign whatever
// lo holds.
int sign(const Wide& w) { return w.hi < 0 ? -1 : w.hi > 0 || w.lo != 0 ? 1 : 0; }

template<class F = double> BasicInterval<F> lift(ExactWide v) { return BasicInterval<F>::of_integer(v); }
template<class F = double> BasicInterval<F> lift(long long v) { return BasicInterval<F>::of_integer(v); }
// In 64-bit pieces, each of which converts safely.
template<class F> BasicInterval<F> lift(const Wide& w) {
  // The low half is unsigned and may exceed the signed 128-bit range, hence its split. Just the
  // top piece carries the sign.
  return lift<F>(w.hi) * F(0x1p128) + lift<F>(ExactWide(w.lo >> 64)) * F(0x1p64) + lift<F>(ExactWide(w.lo & ~0ull));
}

// The circle-line discriminant r^2 |u|^2 - e^2 and e = offset - cross(u, centre).
Wide circle_line_discriminant(const ExactCircle& c, const ExactCircle& l, ExactWide* e_out) {
  const Vec2i64 u = l.direction;
  const ExactWide e = l.offset - (ExactWide(u.x) * c.center.y - ExactWide(u.y) * c.center.x);
  const ExactWide uu = ExactWide(u.x) * u.x + ExactWide(u.y) * u.y;
  *e_out = e;
  // e is |u| times the signed distance of the line from the centre, so the difference is positive
  // when the line cuts the circle, zero when it touches and negative when it misses. For radius 5
  // around the origin and the line y = 3, with u = (1, 0) and offset 3: e = 3 and the result is 25
  // - 9 = 16.
  return product(ExactWide(c.radius) * c.radius, uu) - product(e, e);
}

void set_wide(mpz_class& z, ExactWide v) {
  // The magnitude is taken in unsigned arithmetic, where the smallest value has a negation too,
  // and is handed to GMP in 64-bit halves; the sign goes on last.
  const unsigned __int128 m = v < 0 ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  z = static_cast<unsigned long>(m >> 64);
  z <<= 64;
  z += static_cast<unsigned long>(m & ~0ul);
  if (v < 0) z = -z;
}

void set_wide(mpz_class& z, const Wide& w) {
  mpz_class low;
  // Only hi is signed; the low half is added as two non-negative pieces. For -1 this gives -2^128
  // + (2^128 - 1).
  set_wide(z, w.hi);
  z <<= 128;
  set_wide(low, ExactWide(w.lo >> 64));
  low <<= 64;
  z += low;
  set_wide(low, ExactWide(w.lo & ~0ull));
  z += low;
}

// Slow path of the enclosures: exact coordinates, bracketed.
void enclose_exactly(const ExactPoint& p, Interval& x, Interval& y) {
  if (p.kind == ExactPoint::Crossing && p.a->is_line()) {
    // Two lines cross at the rational point (X, Y) / C (exact_coordinates),
    // which needs no square roots.
    const ExactCircle& a = *p.a;
    const ExactCircle& b = *p.b;
    mpz_class C, X, Y, t;
    C = static_cast<long>(a.direction.x);
    C *= static_cast<long>(b.direction.y);
    t = static_cast<long>(a.direction.y);
    t *= static_cast<long>(b.direction.x);
    C -= t;
    const auto numerator = [&](mpz_class& n, long long ad, long long bd) {
      set_wide(n, a.offset);
      n *= static_cast<long>(bd);
      set_wide(t, b.offset);
      t *= static_cast<long>(ad);
      n -= t;
    };
    numerator(X, a.direction.x, b.direction.x);
    numerator(Y, a.direction.y, b.direction.y);
    mpq_class qx(X, C), qy(Y, C);
    // GMP arithmetic expects lowest terms and a positive denominator, while C may be negative or
    // share factors with X and Y.
    qx.canonicalize();
    qy.canonicalize();
    x = enclose(qx);
    y = enclose(qy);
    return;
  }
  // Holds the radicand that the square root below may add. Scopes do not nest, so this point must
  // not be reached while another one is active.
  AlgebraicScope scope;
  if (p.kind == ExactPoint::Crossing && p.b->is_line() && wide_circle_line(*p.a, *p.b)) {
    // The coordinates of exact_coordinates, centre + (e perp(u) + root
    // sqrt(delta) u) / |u|^2, built as q0 + q1 sqrt(delta) directly.
    const ExactCircle& c = *p.a;
    const Vec2i64 u = p.b->direction;
    ExactWide e;
    mpz_class delta, uu, n, t;
    set_wide(delta, circle_line_discriminant(c, *p.b, &e));
    // A tangent has root 0, which makes s zero and leaves the rational part alone. The call on the
    // line before has also set e, which the lambda below reads.
    const Algebraic s = Algebraic::of(static_cast<long long>(p.root)) * sqrt_nonnegative(Algebraic(mpq_class(delta)));
    uu = static_cast<long>(u.x);
    uu *= static_cast<long>(u.x);
    t = static_cast<long>(u.y);
    t *= static_cast<long>(u.y);
    uu += t;
    const auto coordinate = [&](long long center, long long across, long long along) {
      n = static_cast<long>(center);
      n *= uu;
      set_wide(t, e);
      t *= static_cast<long>(across);
      n += t;
      mpq_class q0(n, uu), q1(mpz_class(static_cast<long>(along)), uu);
      q0.canonicalize();
      q1.canonicalize();
      return enclose(Algebraic(q0) + s * Algebraic(q1));
    };
    // The across arguments -u.y and u.x are the components of perp(u), the along arguments those
    // of u. n and t are scratch numbers shared by both calls.
    x = coordinate(c.center.x, -u.y, u.x);
    y = coordinate(c.center.y, u.x, u.y);
    return;
  }
  const auto c = exact_coordinates(p);
  x = enclose(c.x);
  y = enclose(c.y);
}

// Crossing of two circles, from exact 128-bit intermediates and based at the
// smaller circle's centre, which keeps the enclosure tight.
template<class F> void circle_circle_box(const ExactCircle& a, const ExactCircle& b, int root,
                                         BasicInterval<F>& x, BasicInterval<F>& y) {
  const ExactCircle* p = &a;
  const ExactCircle* q = &b;
  if (a.radius > b.radius) {  // the same point is the other root seen from b
    std::swap(p, q);
    // Swapping the centres reverses d and therefore perp(d), so the root must change sign to name
    // the same point.
    root = -root;
  }
  const ExactWide dx = ExactWide(q->center.x) - p->center.x, dy = ExactWide(q->center.y) - p->center.y;
  const ExactWide D = dx * dx + dy * dy;
  const ExactWide A = D + ExactWide(p->radius) * p->radius - ExactWide(q->radius) * q->radius;
  const ExactWide sum = ExactWide(p->radius) + q->radius, diff = ExactWide(p->radius) - q->radius;
  const ExactWide P = sum * sum - D, M = D - diff * diff;
  // P and M are exact, but their product can exceed 128 bits, so it is formed in intervals.
  // Subtracting before the conversion keeps nearly tangent circles accurate, since no rounded
  // numbers cancel.
  const BasicInterval<F> s = sqrt_nonnegative(lift<F>(P) * lift<F>(M)) * F(root);
  const BasicInterval<F> two_D = lift<F>(D) * F(2);
  const BasicInterval<F> Ai = lift<F>(A), dxi = lift<F>(dx), dyi = lift<F>(dy);
  // For radius 5 around (0, 0) and around (6, 0): D = 36, A = 36, P = 64, M = 36 and s = 48 for
  // root +1, so x = 36 * 6 / 72 = 3 and y = 48 * 6 / 72 = 4.
  x = lift<F>(p->center.x) + (Ai * dxi - s * dyi) / two_D;
  y = lift<F>(p->center.y) + (Ai * dyi + s * dxi) / two_D;
}

template<class F> void circle_line_box(const ExactCircle& c, const ExactCircle& l, int root, BasicInterval<F>& x,
                                       BasicInterval<F>& y) {
  const Vec2i64 u = l.direction;
  ExactWide e;
  const Wide delta = circle_line_discriminant(c, l, &e);
  const ExactWide uu = ExactWide(u.x) * u.x + ExactWide(u.y) * u.y;
  const BasicInterval<F> s = sqrt_nonnegative(lift<F>(delta)) * F(root);
  const BasicInterval<F> ei = lift<F>(e), uui = lift<F>(uu), ux = lift<F>(u.x), uy = lift<F>(u.y);
  // With radius 5 around the origin and the line y = 3, ei is 3 and s is 4 or -4, which gives the
  // points (4, 3) and (-4, 3).
  x = lift<F>(c.center.x) + (s * ux - ei * uy) / uui;
  y = lift<F>(c.center.y) + (ei * ux + s * uy) / uui;
}

// A crossing on a huge circle (a nearly straight arc) lies far from the
// centre it is computed from: the cancellation would cost doubles most of
// their digits, so such crossings are enclosed in long doubles.
bool huge(const ExactCircle& c) {
  return !c.is_line() &&
         (c.radius >= kHugeRadius || abs64(c.center.x) >= kHugeRadius || abs64(c.center.y) >= kHugeRadius);
}

template<class Box> void enclose_crossing(const ExactCircle& a, const ExactCircle& b, int root, Box box,
                                          Interval& x, Interval& y) {
  if (huge(a) || huge(b)) {
    BasicInterval<long double> lx, ly;
    box(lx, ly);
    x = narrow(lx);
    y = narrow(ly);
  } else {
    box(x, y);
  }
}

}  // namespace

ExactCircle ExactCircle::circle(const Vec2i64& center, long long radius) {
  // Radius 0 is the mark of a line, so a circle may not have it.
  GEODE_ASSERT(radius > 0);
  ExactCircle c;
  c.center = center;
  c.radius = radius;
  return c;
}

ExactCircle ExactCircle::line(const Vec2i64& a, const Vec2i64& b) { return line_through(a, b - a); }

ExactCircle ExactCircle::line_through(const Vec2i64& p, const Vec2i64& direction) {
  ExactCircle c;
  c.direction = canonical_direction(direction);
  // The offset must come from the reduced direction, not from the argument. The line from (0, 3)
  // to (4, 3) and the one from (4, 3) to (0, 3) then both get direction (1, 0) and offset 3.
  c.offset = ExactWide(c.direction.x) * p.y - ExactWide(c.direction.y) * p.x;
  return c;
}

bool operator==(const ExactCircle& a, const ExactCircle& b) {
  return a.radius == b.radius && a.center == b.center && a.direction == b.direction && a.offset == b.offset;
}

size_t ExactCircleHash::operator()(const ExactCircle& c) const {
  const auto mix = [](size_t h, unsigned long long v) { return (h ^ v) * 0x100000001b3ull; };
  size_t h = 0xcbf29ce484222325ull;
  // The hash covers the same fields as operator==, so equal curves hash alike; a new field belongs
  // in both. The offset goes in as two 64-bit halves.
  h = mix(h, c.center.x);
  h = mix(h, c.center.y);
  h = mix(h, c.radius);
  h = mix(h, c.direction.x);
  h = mix(h, c.direction.y);
  h = mix(h, static_cast<unsigned long long>(c.offset));
  h = mix(h, static_cast<unsigned long long>(c.offset >> 64));
  return h;
}

ExactPoint ExactPoint::grid(const Vec2i64& p) {
  ExactPoint r;
  r.given = p;
  // A coordinate beyond 2^53 need not be a double, so x and y are enclosures while given keeps the
  // integers.
  r.x = lift(p.x);
  r.y = lift(p.y);
  return r;
}

ExactPoint ExactPoint::crossing(const ExactCircle& a, const ExactCircle& b, int root) {
  GEODE_ASSERT(!a.is_line() || b.is_line(), "a circle comes first in a crossing");
  ExactPoint r;
  r.kind = Crossing;
  r.root = static_cast<signed char>(root);
  // The addresses are kept, not copies, so both curves must outlive the point. These fields are
  // set before the enclosure because enclose_exactly reads them.
  r.a = &a;
  r.b = &b;
  if (!a.is_line() && !b.is_line() && small_circle_pair(a, b)) {
    enclose_crossing(a, b, root, [&](auto& x, auto& y) { circle_circle_box(a, b, root, x, y); }, r.x, r.y);
  } else if (!a.is_line() && b.is_line() && small_circle_line(a, b)) {
    enclose_crossing(a, b, root, [&](auto& x, auto& y) { circle_line_box(a, b, root, x, y); }, r.x, r.y);
  } else if (a.is_line() && small_line_pair(a, b)) {
    const ExactWide C = ExactWide(a.direction.x) * b.direction.y - ExactWide(a.direction.y) * b.direction.x;
    GEODE_ASSERT(C != 0, "parallel lines do not cross");
    const ExactWide X = a.offset * b.direction.x - b.offset * a.direction.x;
    const ExactWide Y = a.offset * b.direction.y - b.offset * a.direction.y;
    const Interval Ci = lift(C);
    // Solves cross(u, p) == offset for both lines at once. For y = 3 (direction (1, 0), offset 3)
    // and x = 2 (direction (0, 1), offset -2), C is 1, X is 2 and Y is 3.
    r.x = lift(X) / Ci;
    r.y = lift(Y) / Ci;
  } else {
    enclose_exactly(r, r.x, r.y);
  }
  return r;
}

ExactPoint ExactPoint::hit(const ExactCircle& a, const ExactPoint& y_source, int root) {
  ExactPoint r;
  r.kind = Hit;
  r.root = static_cast<signed char>(root);
  r.a = &a;
  r.y_source = &y_source;
  r.y = y_source.y;
  try {
    if (a.is_line()) {
      // Solves u.x y - u.y x = offset for x: direction (1, 1) and offset 2 at height 5 give x = 3.
      // A horizontal line has no single point at a height, so u.y must not be 0.
      r.x = (lift(a.direction.x) * r.y - lift(a.offset)) / lift(a.direction.y);
    } else {
      // Far from a huge circle's centre, in long doubles (see huge()).
      const auto x = [&](auto y) {
        using I = decltype(y);
        return I::of_integer(a.center.x) +
               sqrt_nonnegative(sqr(I::of_integer(a.radius)) - sqr(y - I::of_integer(a.center.y))) * root;
      };
      r.x = huge(a) ? narrow(x(BasicInterval<long double>::raw(r.y.nlo, r.y.hi))) : x(r.y);
    }
  } catch (const UncertainSign&) {
    // When the intervals leave a sign open, the exact path works out x again and also replaces the
    // y taken over from y_source.
    enclose_exactly(r, r.x, r.y);
  }
  return r;
}

// Since just the direction counts, the positive denominators |u|^2 and 2D are dropped, and the
// vector is a positive multiple of the true one.
bool radial_direction(const ExactCircle& c, const ExactPoint& p, RadialDirection& v) {
  if (c.is_line()) return false;
  if (p.kind == ExactPoint::Given) {
    // The subtraction runs in 128 bits, as the difference of two 64-bit coordinates may not fit
    // 64.
    set_wide(v.ax, ExactWide(p.given.x) - c.center.x);
    set_wide(v.ay, ExactWide(p.given.y) - c.center.y);
    v.bx = 0;
    v.by = 0;
    v.delta = 0;
    return true;
  }
  if (p.kind != ExactPoint::Crossing) return false;
  const ExactCircle& a = *p.a;
  const ExactCircle& b = *p.b;
  const long root = p.root;
  if (b.is_line()) {
    // (e perp(u) + root sqrt(r^2 |u|^2 - e^2) u) / |u|^2 from a's centre.
    if (!(a == c) || !wide_circle_line(a, b)) return false;
    ExactWide e;
    set_wide(v.delta, circle_line_discriminant(a, b, &e));
    set_wide(v.ax, e);
    // v.ax holds e for the moment, so v.ay has to be computed before the next line turns v.ax into
    // its own component.
    v.ay = v.ax * static_cast<long>(b.direction.x);
    v.ax *= -static_cast<long>(b.direction.y);
    v.bx = root * static_cast<long>(b.direction.x);
    v.by = root * static_cast<long>(b.direction.y);
    return true;
  }
  // (A d + root sqrt(P M) perp(d)) / 2D from a's centre, and d less that
  // from b's.
  const bool from_a = a == c;
  if ((!from_a && !(b == c)) || !small_circle_pair(a, b)) return false;
  const ExactWide dx = ExactWide(b.center.x) - a.center.x, dy = ExactWide(b.center.y) - a.center.y;
  const ExactWide D = dx * dx + dy * dy;
  const ExactWide A = D + ExactWide(a.radius) * a.radius - ExactWide(b.radius) * b.radius;
  const ExactWide sum = ExactWide(a.radius) + b.radius, diff = ExactWide(a.radius) - b.radius;
  mpz_class m;
  set_wide(v.delta, sum * sum - D);
  set_wide(m, D - diff * diff);
  v.delta *= m;
  // Seen from b's centre, d is subtracted, which is 2D d at this scale. With centres (0, 0) and
  // (6, 0) and radii 5, A = 36 becomes -36, which stands for 3 to the left of b's centre.
  set_wide(m, from_a ? A : A - 2 * D);
  set_wide(v.ax, dx);
  set_wide(v.ay, dy);
  // v.ax and v.ay still hold d here; perp(d) must be taken before they are multiplied by m.
  v.bx = v.ay * -root;
  v.by = v.ax * root;
  v.ax *= m;
  v.ay *= m;
  return true;
}

bool ExactPoint::enclose_tightly(LongInterval& tx, LongInterval& ty) const {
  switch (kind) {
    case Given:
      tx = lift<long double>(given.x);
      ty = lift<long double>(given.y);
      return true;
    case Crossing:
      if (!a->is_line() && !b->is_line() && small_circle_pair(*a, *b)) {
        circle_circle_box(*a, *b, root, tx, ty);
        return true;
      }
      // Accepts directions up to 2^60, where ExactPoint::crossing stops its interval path at 2^35.
      if (!a->is_line() && b->is_line() && wide_circle_line(*a, *b)) {
        circle_line_box(*a, *b, root, tx, ty);
        return true;
      }
      if (a->is_line() && small_line_pair(*a, *b)) {
        const ExactWide C = ExactWide(a->direction.x) * b->direction.y - ExactWide(a->direction.y) * b->direction.x;
        const LongInterval Ci = lift<long double>(C);
        tx = lift<long double>(a->offset * b->direction.x - b->offset * a->direction.x) / Ci;
        ty = lift<long double>(a->offset * b->direction.y - b->offset * a->direction.y) / Ci;
        return true;
      }
      return false;
    case Hit: {
      LongInterval sx;
      // Only the height of the source matters; sx is discarded. A source outside the fast range
      // makes the hit fail too.
      if (!y_source->enclose_tightly(sx, ty)) return false;
      if (a->is_line()) {
        tx = (lift<long double>(a->direction.x) * ty - lift<long double>(a->offset)) / lift<long double>(a->direction.y);
      } else {
        tx = lift<long double>(a->center.x) +
             sqrt_nonnegative(sqr(lift<long double>(a->radius)) - sqr(ty - lift<long double>(a->center.y))) *
                 static_cast<long double>(root);
      }
      return true;
    }
  }
  return false;
}

bool grid_crossing_of_lines(const ExactCircle& a, const ExactCircle& b, Vec2i64& point) {
  if (!small_line_pair(a, b)) return false;
  const ExactWide C = ExactWide(a.direction.x) * b.direction.y - ExactWide(a.direction.y) * b.direction.x;
  const ExactWide X = a.offset * b.direction.x - b.offset * a.direction.x;
  const ExactWide Y = a.offset * b.direction.y - b.offset * a.direction.y;
  // C is tested first because % by zero is undefined. For y = x and x + y = 1, C is -2 and X is
  // -1, so the remainder is not zero and the crossing (1/2, 1/2) is refused. False can also mean
  // that the lines are outside the fast range.
  if (C == 0 || X % C != 0 || Y % C != 0) return false;
  point = Vec2i64(static_cast<long long>(X / C), static_cast<long long>(Y / C));
  return true;
}

int intersection_count(const ExactCircle& a, const ExactCircle& b) {
  GEODE_ASSERT(a != b, "intersections of a curve with itself");
  // The curves differ and directions are canonical, so lines with equal directions are parallel
  // and share no point; the comparison gives 0 or 1.
  if (a.is_line() && b.is_line())
    return ExactWide(a.direction.x) * b.direction.y != ExactWide(a.direction.y) * b.direction.x;
  if (!a.is_line() && !b.is_line()) {
    if (a.center == b.center) return 0;
    if (small_circle_pair(a, b)) {
      const ExactWide dx = ExactWide(b.center.x) - a.center.x, dy = ExactWide(b.center.y) - a.center.y;
      const ExactWide D = dx * dx + dy * dy;
      const ExactWide sum = ExactWide(a.radius) + b.radius, diff = ExactWide(a.radius) - b.radius;
      const ExactWide P = sum * sum - D, M = D - diff * diff;
      // P is negative when the circles lie apart and M when one lies inside the other; zero means
      // they touch from outside or from inside. Radii 5 and 2 with centres 3 apart give P = 40 and
      // M = 0, so one point.
      if (P < 0 || M < 0) return 0;
      return P == 0 || M == 0 ? 1 : 2;
    }
  } else {
    const ExactCircle& c = a.is_line() ? b : a;
    const ExactCircle& l = a.is_line() ? a : b;
    if (wide_circle_line(c, l)) {
      ExactWide e;
      const int s = sign(circle_line_discriminant(c, l, &e));
      return s > 0 ? 2 : s == 0 ? 1 : 0;
    }
  }
  // Reached by curves beyond the 128-bit bounds. The scope must be open before
  // exact_intersection_count works with square roots.
  AlgebraicScope scope;
  return exact_intersection_count(a, b);
}

}  // namespace geode
