// Exact real numbers built from the rationals by +, -, *, division by a
// rational and square roots of non-negative numbers: the slow path of the
// exact predicates. Internal to the arrangement: include only from .cpp files
// (it brings in GMP).
#pragma once

#include <gmpxx.h>

#include <vector>

#include "geode/exact/exact_circle.h"
#include "geode/exact/exact_interval.h"

namespace geode {

// An element of Q(s_0, ..., s_{k-1}) where s_i = sqrt(d_i) and d_i >= 0 lies in
// Q(s_0, ..., s_{i-1}); the radicands d_i belong to the AlgebraicScope that is
// active on the thread. Stored as a polynomial of degree at most one in each
// s_i: c[mask] multiplies the product of the s_i whose bits are set in mask.
class Algebraic {
 public:
  Algebraic() : c_(1) {}
  Algebraic(const mpq_class& q) : c_(1, q) {}  // NOLINT: rationals convert
  static Algebraic of(long long v) { return Algebraic(mpq_class(mpz_class(static_cast<signed long>(v)))); }
  static Algebraic of(ExactWide v);

  // Rational when no square root is involved.
  bool is_rational() const { return c_.size() == 1; }

  friend Algebraic operator+(const Algebraic& a, const Algebraic& b);
  friend Algebraic operator-(const Algebraic& a, const Algebraic& b);
  friend Algebraic operator*(const Algebraic& a, const Algebraic& b);
  // Division by a rational (asserted).
  friend Algebraic operator/(const Algebraic& a, const Algebraic& b);
  Algebraic operator-() const;
  Algebraic& operator+=(const Algebraic& b) { return *this = *this + b; }
  Algebraic& operator-=(const Algebraic& b) { return *this = *this - b; }
  Algebraic& operator*=(const Algebraic& b) { return *this = *this * b; }

  friend int sign(const Algebraic& a);
  // The non-negative square root of a number known to be non-negative
  // (asserted); adds a radicand to the active scope unless the number is a
  // rational square.
  friend Algebraic sqrt_nonnegative(const Algebraic& a);
  // An interval that encloses the number (needs UpwardRounding).
  friend Interval enclose(const Algebraic& a);

 private:
  static Algebraic monomial(unsigned mask, const mpq_class& coefficient);
  void trim();
  // The value to 256 bits, each square root evaluated from its radicand.
  mpf_class approximate() const;

  std::vector<mpq_class> c_;  // size is a power of two
};

inline Algebraic sqr(const Algebraic& a) { return a * a; }

// The radicands of one exact evaluation; numbers with square roots are only
// meaningful while the scope that made them is alive. Not nestable.
class AlgebraicScope {
 public:
  AlgebraicScope();
  ~AlgebraicScope();
  AlgebraicScope(const AlgebraicScope&) = delete;
  AlgebraicScope& operator=(const AlgebraicScope&) = delete;
};

// The double toward zero from a rational, alone when it is exact, else with
// its neighbour on the rational's side: the enclosure an Algebraic rational gets.
Interval enclose(const mpq_class& q);

struct ExactCoordinates {
  Algebraic x, y;
};
// The exact coordinates of a point (inside an AlgebraicScope).
ExactCoordinates exact_coordinates(const ExactPoint& p);
// intersection_count in exact arithmetic, for curves too large for 128 bits.
int exact_intersection_count(const ExactCircle& a, const ExactCircle& b);

// The direction from a circle's centre to a point of it as a + sqrt(delta) b
// with integer vectors a, b and an integer delta >= 0: the exact path of
// compare_along on a circle without rationals or square-root symbols.
struct RadialDirection {
  mpz_class ax, ay, bx, by, delta;
};
// The direction to a grid point of c, or to a crossing of c with another
// curve in the 128-bit range; false for other points (then the Algebraic
// path decides).
bool radial_direction(const ExactCircle& c, const ExactPoint& p, RadialDirection& v);
// Counter-clockwise order of two non-zero radial directions from the +x
// direction: -1, 0 or +1.
int compare_radial_directions(const RadialDirection& p, const RadialDirection& q);

}  // namespace geode
