#include "geode/exact/exact_algebraic.h"

#include <algorithm>
#include <cmath>

namespace geode {
namespace {

// The radicands of the evaluation running on this thread.
thread_local std::vector<Algebraic>* radicands = nullptr;

const Algebraic& radicand(int i) {
  GEODE_ASSERT(radicands && i < int(radicands->size()), "square root outside its AlgebraicScope");
  return (*radicands)[size_t(i)];
}

}  // namespace

AlgebraicScope::AlgebraicScope() {
  GEODE_ASSERT(!radicands, "nested AlgebraicScope");
  radicands = new std::vector<Algebraic>;
}

AlgebraicScope::~AlgebraicScope() {
  delete radicands;
  radicands = nullptr;
}

Algebraic Algebraic::of(ExactWide v) {
  const bool negative = v < 0;
  unsigned __int128 m = negative ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  mpz_class z(static_cast<unsigned long>(m >> 64));
  z <<= 64;
  z += mpz_class(static_cast<unsigned long>(m & ~0ul));
  if (negative) z = -z;
  return Algebraic(mpq_class(z));
}

Algebraic Algebraic::monomial(unsigned mask, const mpq_class& coefficient) {
  Algebraic r;
  size_t n = 1;
  while (n <= mask) n *= 2;
  r.c_.assign(n, mpq_class(0));
  r.c_[mask] = coefficient;
  return r;
}

// Drops the upper half while it is all zero, so sizes stay minimal.
void Algebraic::trim() {
  while (c_.size() > 1) {
    const size_t half = c_.size() / 2;
    if (std::any_of(c_.begin() + long(half), c_.end(), [](const mpq_class& q) { return sgn(q) != 0; }))
      break;
    c_.resize(half);
  }
}

Algebraic operator+(const Algebraic& a, const Algebraic& b) {
  Algebraic r = a.c_.size() >= b.c_.size() ? a : b;
  const Algebraic& o = a.c_.size() >= b.c_.size() ? b : a;
  for (size_t i = 0; i < o.c_.size(); i++) r.c_[i] += o.c_[i];
  r.trim();
  return r;
}

Algebraic Algebraic::operator-() const {
  Algebraic r = *this;
  for (auto& q : r.c_) q = -q;
  return r;
}

Algebraic operator-(const Algebraic& a, const Algebraic& b) { return a + -b; }

// s_S s_T = s_(S xor T) times the radicands of the symbols in S and T. The
// product accumulates at full size and is trimmed once at the end.
Algebraic operator*(const Algebraic& a, const Algebraic& b) {
  Algebraic r;
  r.c_.assign(std::max(a.c_.size(), b.c_.size()), mpq_class(0));
  for (unsigned s = 0; s < a.c_.size(); s++) {
    if (sgn(a.c_[s]) == 0) continue;
    for (unsigned t = 0; t < b.c_.size(); t++) {
      if (sgn(b.c_[t]) == 0) continue;
      const mpq_class p = a.c_[s] * b.c_[t];
      const unsigned common = s & t, mono = s ^ t;
      if (!common) {
        r.c_[mono] += p;
        continue;
      }
      Algebraic f(p);
      for (int i = 0; (1u << i) <= common; i++)
        if (common & (1u << i)) f = f * radicand(i);
      f = f * Algebraic::monomial(mono, mpq_class(1));
      if (f.c_.size() > r.c_.size()) r.c_.resize(f.c_.size(), mpq_class(0));
      for (size_t k = 0; k < f.c_.size(); k++) r.c_[k] += f.c_[k];
    }
  }
  r.trim();
  return r;
}

Algebraic operator/(const Algebraic& a, const Algebraic& b) {
  GEODE_ASSERT(b.is_rational() && sgn(b.c_[0]) != 0, "division by an irrational or zero number");
  Algebraic r = a;
  for (auto& q : r.c_) q /= b.c_[0];
  return r;
}

// With a + b s the split at the highest symbol s = sqrt(d): the signs of a
// and b decide unless they differ, and then a^2 - b^2 d decides.
int sign(const Algebraic& x) {
  if (x.is_rational()) return sgn(x.c_[0]);
  if (x.c_.size() == 2 && radicand(0).is_rational()) {
    // One rational radicand (every crossing's coordinate): a^2 - b^2 d over
    // a common positive denominator, in integers without reducing fractions.
    const mpq_class &a = x.c_[0], &b = x.c_[1], &d = radicand(0).c_[0];
    const int sa = sgn(a), sb = sgn(b);
    if (sb == 0) return sa;
    if (sa == 0 || sa == sb) return sb;
    thread_local mpz_class l, r, t;
    l = a.get_num() * a.get_num();
    t = b.get_den() * b.get_den();
    l *= t;
    l *= d.get_den();
    r = b.get_num() * b.get_num();
    r *= d.get_num();
    t = a.get_den() * a.get_den();
    r *= t;
    const int c = cmp(l, r);
    return sa * ((c > 0) - (c < 0));
  }
  const size_t half = x.c_.size() / 2;
  int top = 0;
  while ((size_t(2) << top) <= half) top++;
  Algebraic a, b;
  a.c_.assign(x.c_.begin(), x.c_.begin() + long(half));
  b.c_.assign(x.c_.begin() + long(half), x.c_.end());
  a.trim();
  b.trim();
  const int sa = sign(a), sb = sign(b);
  if (sb == 0) return sa;
  if (sa == 0 || sa == sb) return sb;
  return sa * sign(a * a - b * b * radicand(top));
}

Algebraic sqrt_nonnegative(const Algebraic& x) {
  const int s = sign(x);
  GEODE_ASSERT(s >= 0, "square root of a negative number");
  if (s == 0) return Algebraic();
  if (x.is_rational() && mpz_perfect_square_p(x.c_[0].get_num_mpz_t()) &&
      mpz_perfect_square_p(x.c_[0].get_den_mpz_t())) {
    mpz_class n, d;
    mpz_sqrt(n.get_mpz_t(), x.c_[0].get_num_mpz_t());
    mpz_sqrt(d.get_mpz_t(), x.c_[0].get_den_mpz_t());
    return Algebraic(mpq_class(n, d));
  }
  GEODE_ASSERT(radicands, "square root outside an AlgebraicScope");
  radicands->push_back(x);
  return Algebraic::monomial(1u << (radicands->size() - 1), mpq_class(1));
}

mpf_class Algebraic::approximate() const {
  constexpr int kBits = 256;
  mpf_class v(0, kBits);
  for (unsigned m = 0; m < c_.size(); m++) {
    if (sgn(c_[m]) == 0) continue;
    mpf_class term(c_[m], kBits);
    for (int i = 0; (1u << i) <= m; i++) {
      if (!(m & (1u << i))) continue;
      mpf_class d = radicand(i).approximate();
      if (sgn(d) < 0) d = 0;
      term *= mpf_class(sqrt(d), kBits);
    }
    v += term;
  }
  return v;
}

// Brackets the number tightly around a 256-bit estimate (ill-conditioned
// values, such as crossings of huge circles, need more than doubles) and
// widens the bracket until exact sign tests confirm it.
Interval enclose(const mpq_class& q) {
  const double d = q.get_d();  // truncates toward zero
  const mpq_class exact_d(d);
  if (exact_d == q) return Interval::exact(d);
  return exact_d < q ? Interval::bounds(d, std::nextafter(d, HUGE_VAL)) : Interval::bounds(std::nextafter(d, -HUGE_VAL), d);
}

Interval enclose(const Algebraic& x) {
  if (x.is_rational()) return enclose(x.c_[0]);
  const double estimate = x.approximate().get_d();
  double lo = std::nextafter(estimate, -HUGE_VAL), hi = std::nextafter(estimate, HUGE_VAL);
  for (;;) {
    if (sign(x - Algebraic(mpq_class(lo))) >= 0 && sign(Algebraic(mpq_class(hi)) - x) >= 0)
      return Interval::bounds(lo, hi);
    const double widen = std::max(hi - lo, std::abs(estimate) * 1e-15);
    lo -= widen;
    hi += widen;
  }
}

}  // namespace geode
