// Interval arithmetic under upward rounding, the filter in front of the exact
// predicates, and the guard that puts a thread into upward rounding.
#pragma once

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

#include "geode/core/error.h"

namespace geode {

// Saves the thread's floating-point rounding mode, switches to rounding toward
// plus infinity and restores the saved mode when it goes out of scope (also
// when an exception passes). Every exact computation of the arrangement runs
// under one; nesting is harmless.
class UpwardRounding {
 public:
  UpwardRounding() : saved_(std::fegetround()) { std::fesetround(FE_UPWARD); }
  ~UpwardRounding() { std::fesetround(saved_); }
  UpwardRounding(const UpwardRounding&) = delete;
  UpwardRounding& operator=(const UpwardRounding&) = delete;

 private:
  int saved_;
};

// Thrown by Interval::sign when the interval does not decide the sign; the
// caller then repeats the predicate with exact arithmetic.
struct UncertainSign {};

// Interval operations are always inlined: a file built without
// -frounding-math that used them must never lend its out-of-line copy to the
// files that need the rounding honoured.
#define GEODE_INTERVAL_OP __attribute__((always_inline)) inline

// A closed interval [lo, hi] of floats F stored as (-lo, hi), so that both
// bounds are rounded outward by the single upward rounding mode. Valid only
// while an UpwardRounding is active, and only in files built with
// -frounding-math (exact_arithmetic.cmake), so the compiler neither folds nor
// reorders the operations. Interval (doubles) is the filter; long doubles
// enclose points that lose digits to cancellation.
template<class F> struct BasicInterval {
  F nlo = 0, hi = 0;

  BasicInterval() = default;
  static BasicInterval exact(F x) { return raw(-x, x); }
  static BasicInterval bounds(F lo, F hi) { return raw(-lo, hi); }
  static BasicInterval raw(F nlo, F hi) {
    BasicInterval r;
    r.nlo = nlo;
    r.hi = hi;
    return r;
  }
  // Encloses an integer that may not be representable as an F. Integers
  // within the mantissa convert exactly, and those below 2^62 in 64 bits,
  // without the library's slow 128-bit conversions.
  template<class I> GEODE_INTERVAL_OP static BasicInterval of_integer(I v) {
    constexpr __int128 exact_bound = __int128(1) << std::min(std::numeric_limits<F>::digits, 62);
    constexpr __int128 narrow_bound = __int128(1) << 62;
    const __int128 w = v;
    if (-exact_bound <= w && w <= exact_bound) return exact(F(static_cast<long long>(v)));
    if (-narrow_bound < w && w < narrow_bound) return of_rounded(static_cast<long long>(v));
    return of_rounded(v);
  }
  // The F next to the integer, widened by a step where it misses it.
  template<class I> GEODE_INTERVAL_OP static BasicInterval of_rounded(I v) {
    const F d = F(v);  // nearest or directed, either way within one step
    BasicInterval r = exact(d);
    if (I(d) < v) r.hi = std::nextafter(d, std::numeric_limits<F>::infinity());
    if (I(d) > v) r.nlo = -std::nextafter(d, -std::numeric_limits<F>::infinity());
    return r;
  }

  F lo() const { return -nlo; }
  F mid() const { return F(0.5) * (hi - nlo); }

  GEODE_INTERVAL_OP BasicInterval operator-() const { return raw(hi, nlo); }
  friend GEODE_INTERVAL_OP BasicInterval operator+(BasicInterval a, BasicInterval b) {
    return raw(a.nlo + b.nlo, a.hi + b.hi);
  }
  friend GEODE_INTERVAL_OP BasicInterval operator-(BasicInterval a, BasicInterval b) {
    return raw(a.nlo + b.hi, a.hi + b.nlo);
  }
  // std::fmax inline: the larger, or the other one when either is NaN (the
  // library call cost a fifth of the walk for crossing candidates).
  static GEODE_INTERVAL_OP F larger(F x, F y) { return x >= y || y != y ? x : y; }
  friend GEODE_INTERVAL_OP BasicInterval operator*(BasicInterval a, BasicInterval b) {
    const F al = -a.nlo, ah = a.hi, bl = -b.nlo, bh = b.hi;
    // Upper bounds of the four products, and upper bounds of their negations.
    const F h = larger(larger(al * bl, al * bh), larger(ah * bl, ah * bh));
    const F n = larger(larger(a.nlo * bl, a.nlo * bh), larger((-ah) * bl, (-ah) * bh));
    return raw(n, h);
  }
  // Multiplication by a power of two is exact.
  friend GEODE_INTERVAL_OP BasicInterval operator*(BasicInterval a, F power_of_two) {
    return power_of_two >= 0 ? raw(a.nlo * power_of_two, a.hi * power_of_two)
                             : raw(a.hi * -power_of_two, a.nlo * -power_of_two);
  }
  friend GEODE_INTERVAL_OP BasicInterval operator/(BasicInterval a, BasicInterval b) {
    if (!(b.nlo < 0 || b.hi < 0)) throw UncertainSign();  // b may be 0
    return a * b.inverse();
  }
  GEODE_INTERVAL_OP BasicInterval inverse() const {
    // 1/[l, h] = [1/h, 1/l] for an interval of one sign; -1/nlo is 1/l rounded up.
    return raw(-1 / hi, -1 / nlo);
  }

  // -1, 0 or +1 when the interval decides it; throws UncertainSign otherwise.
  // A degenerate interval [0, 0] came from exact inputs and is exactly zero.
  int sign() const {
    bool undecided = false;
    const int s = sign(undecided);
    if (undecided) throw UncertainSign();
    return s;
  }
  // The same without the exception, for the predicates' filters: when the
  // interval does not decide, sets `undecided` and returns 0.
  int sign(bool& undecided) const {
    if (hi < 0) return -1;
    if (nlo < 0) return 1;
    if (hi == 0 && nlo == 0) return 0;
    undecided = true;
    return 0;
  }
};

using Interval = BasicInterval<double>;
// The predicates' second filter: 11 more bits where doubles lose the digits of
// points far from their curves' centres.
using LongInterval = BasicInterval<long double>;

template<class F> int sign(BasicInterval<F> x) { return x.sign(); }
template<class F> GEODE_INTERVAL_OP BasicInterval<F> sqr(BasicInterval<F> x) {
  // Tighter than x * x for intervals that contain 0.
  if (x.nlo <= 0 || x.hi <= 0) return x * x;  // one sign
  return BasicInterval<F>::raw(0, BasicInterval<F>::larger(x.nlo * x.nlo, x.hi * x.hi));
}
// Square root of a quantity known to be non-negative; a lower bound below 0
// comes from rounding and is clamped.
template<class F> GEODE_INTERVAL_OP BasicInterval<F> sqrt_nonnegative(BasicInterval<F> x) {
  const F hi = std::sqrt(std::fmax(x.hi, F(0)));
  const F l = -x.nlo;
  if (l <= 0) return BasicInterval<F>::raw(0, hi);
  const F s = std::sqrt(l);  // rounded up: exact when s * s is, else one step down is below
  return BasicInterval<F>::raw(s * s == l ? -s : -std::nextafter(s, F(0)), hi);
}
// The double interval around a long double one.
GEODE_INTERVAL_OP Interval narrow(BasicInterval<long double> x) {
  return Interval::raw(double(x.nlo), double(x.hi));  // both rounded up
}

}  // namespace geode
