// Small dense matrices, stored row by row.
#pragma once

#include <cmath>
#include <ostream>

#include "geode/core/error.h"
#include "geode/math/tuple.h"
#include "geode/math/vector.h"

namespace geode {

template<class T, int m, int n> struct Matrix {
  static_assert(m > 0 && n > 0, "matrix dimensions must be positive");
  // Element (i, j) is x[i][j].
  T x[m][n];

  // The zero matrix.
  Matrix() : x{} {}
  // m * n values, row by row.
  template<class... Ts, std::enable_if_t<sizeof...(Ts) == m * n && (m * n > 1), int> = 0>
  explicit Matrix(Ts... values) {
    const T v[] = {T(values)...};
    for (int k = 0; k < m * n; k++) x[k / n][k % n] = v[k];
  }

  static Matrix identity() {
    static_assert(m == n, "identity needs a square matrix");
    Matrix r;
    for (int i = 0; i < m; i++) r.x[i][i] = T(1);
    return r;
  }

  T& operator()(int i, int j) { return x[i][j]; }
  const T& operator()(int i, int j) const { return x[i][j]; }
  T* data() { return &x[0][0]; }
  const T* data() const { return &x[0][0]; }

  Vector<T, n> row(int i) const {
    Vector<T, n> r;
    for (int j = 0; j < n; j++) r[j] = x[i][j];
    return r;
  }
  Vector<T, m> column(int j) const {
    Vector<T, m> r;
    for (int i = 0; i < m; i++) r[i] = x[i][j];
    return r;
  }

  Matrix<T, n, m> transposed() const {
    Matrix<T, n, m> r;
    for (int i = 0; i < m; i++)
      for (int j = 0; j < n; j++) r.x[j][i] = x[i][j];
    return r;
  }

  T determinant() const;
  // Inverse of a square matrix of size 2 to 4; throws ValueError when singular.
  Matrix inverse() const;

  // For 2x2: A = U diag(s) V^T with U a rotation, V orthogonal and the
  // singular values s non-negative in decreasing order. Returns (U, s, V).
  Tuple<Matrix, Vector<T, 2>, Matrix> fast_singular_value_decomposition() const;

  // For 4x4: the point (p, 1) multiplied by the matrix, divided by its w.
  Vector<T, 3> homogeneous_times(const Vector<T, 3>& p) const {
    static_assert(m == 4 && n == 4, "homogeneous_times needs a 4x4 matrix");
    const Vector<T, 4> r = *this * Vector<T, 4>(p, T(1));
    return r.xyz() / r.w;
  }
};

template<class T, int m, int n, int p>
inline Matrix<T, m, p> operator*(const Matrix<T, m, n>& a, const Matrix<T, n, p>& b) {
  Matrix<T, m, p> r;
  for (int i = 0; i < m; i++)
    for (int j = 0; j < p; j++) {
      T s = T();
      for (int k = 0; k < n; k++) s += a.x[i][k] * b.x[k][j];
      r.x[i][j] = s;
    }
  return r;
}
template<class T, int m, int n>
inline Vector<T, m> operator*(const Matrix<T, m, n>& a, const Vector<T, n>& v) {
  Vector<T, m> r;
  for (int i = 0; i < m; i++) r[i] = dot(a.row(i), v);
  return r;
}
template<class T, int m, int n> inline Matrix<T, m, n> operator*(const Matrix<T, m, n>& a, detail::Scalar<T> s) {
  Matrix<T, m, n> r = a;
  for (int k = 0; k < m * n; k++) r.data()[k] *= s;
  return r;
}
template<class T, int m, int n> inline Matrix<T, m, n> operator*(detail::Scalar<T> s, const Matrix<T, m, n>& a) { return a * s; }
template<class T, int m, int n>
inline Matrix<T, m, n> operator+(const Matrix<T, m, n>& a, const Matrix<T, m, n>& b) {
  Matrix<T, m, n> r = a;
  for (int k = 0; k < m * n; k++) r.data()[k] += b.data()[k];
  return r;
}
template<class T, int m, int n>
inline Matrix<T, m, n> operator-(const Matrix<T, m, n>& a, const Matrix<T, m, n>& b) {
  return a + b * T(-1);
}
template<class T, int m, int n> inline bool operator==(const Matrix<T, m, n>& a, const Matrix<T, m, n>& b) {
  for (int k = 0; k < m * n; k++)
    if (!(a.data()[k] == b.data()[k])) return false;
  return true;
}
template<class T, int m, int n> inline bool operator!=(const Matrix<T, m, n>& a, const Matrix<T, m, n>& b) { return !(a == b); }

template<class T, int m, int n> inline std::ostream& operator<<(std::ostream& out, const Matrix<T, m, n>& a) {
  out << '[';
  for (int i = 0; i < m; i++) out << (i ? "," : "") << a.row(i);
  return out << ']';
}

namespace detail {
// Determinant of the square matrix with row r and column c removed.
template<class T, int d> inline T minor_determinant(const Matrix<T, d, d>& a, int r, int c) {
  Matrix<T, d - 1, d - 1> b;
  for (int i = 0, bi = 0; i < d; i++) {
    if (i == r) continue;
    for (int j = 0, bj = 0; j < d; j++)
      if (j != c) b.x[bi][bj++] = a.x[i][j];
    bi++;
  }
  return b.determinant();
}
}  // namespace detail

template<class T, int m, int n> T Matrix<T, m, n>::determinant() const {
  static_assert(m == n, "determinant needs a square matrix");
  if constexpr (m == 1) {
    return x[0][0];
  } else if constexpr (m == 2) {
    return x[0][0] * x[1][1] - x[0][1] * x[1][0];
  } else {
    T r = T();
    for (int j = 0; j < n; j++)
      r += (j % 2 ? -1 : 1) * x[0][j] * detail::minor_determinant(*this, 0, j);
    return r;
  }
}

// Cofactor inverse: exact enough for the small, well-conditioned matrices
// of transforms and cameras.
template<class T, int m, int n> Matrix<T, m, n> Matrix<T, m, n>::inverse() const {
  static_assert(m == n && m >= 2 && m <= 4, "inverse needs a square matrix of size 2 to 4");
  const T det = determinant();
  if (!(det != 0) || !std::isfinite(double(det))) throw ValueError("Matrix::inverse: singular matrix");
  Matrix r;
  for (int i = 0; i < m; i++)
    for (int j = 0; j < n; j++)
      r.x[j][i] = ((i + j) % 2 ? -1 : 1) * detail::minor_determinant(*this, i, j) / det;
  return r;
}

// A = Rot(phi) diag(s1, s2) Rot(theta) with the angles and values below; a
// negative s2 (a reflection) moves its sign into V.
template<class T, int m, int n>
Tuple<Matrix<T, m, n>, Vector<T, 2>, Matrix<T, m, n>> Matrix<T, m, n>::fast_singular_value_decomposition() const {
  static_assert(m == 2 && n == 2, "fast_singular_value_decomposition needs a 2x2 matrix");
  const T a = x[0][0], b = x[0][1], c = x[1][0], d = x[1][1];
  const T e = (a + d) / 2, f = (a - d) / 2, g = (c + b) / 2, h = (c - b) / 2;
  const T q = std::hypot(e, h), r = std::hypot(f, g);
  const T s1 = q + r, s2 = q - r;
  const T a1 = std::atan2(g, f), a2 = std::atan2(h, e);
  const T phi = (a2 + a1) / 2, theta = (a2 - a1) / 2;
  const Matrix u(std::cos(phi), -std::sin(phi), std::sin(phi), std::cos(phi));
  // V = Rot(theta)^T = Rot(-theta).
  Matrix v(std::cos(theta), std::sin(theta), -std::sin(theta), std::cos(theta));
  if (s2 < 0) {
    v.x[0][1] = -v.x[0][1];
    v.x[1][1] = -v.x[1][1];
  }
  return Tuple<Matrix, Vector<T, 2>, Matrix>(u, Vector<T, 2>(s1, std::abs(s2)), v);
}

}  // namespace geode
