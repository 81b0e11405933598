/*
 * Builds, inverts, multiplies and applies 4 x 4 matrices held as sixteen row-major doubles, with
 * element (r, c) at index 4 * r + c. Inversion goes through determinant() and cofactor(), and
 * products, inverses and transposes are built in a fresh matrix, so an operand may also receive
 * the result. The tolerance tests are negated comparisons, so a NaN fails them.
 */
#include "relief/matrix4.h"

#include <cmath>

namespace qvd::CT_Geometry {

Matrix4 Matrix4::identity() {
  Matrix4 m;
  // Step 5 walks the diagonal: indices 0, 5, 10 and 15.
  for (int i = 0; i < 4; i++) m.m_[5 * i] = 1;
  return m;
}

Matrix4 Matrix4::rotation(const Vector3& axis, double angle) {
  const double c = std::cos(angle), s = std::sin(angle), C = 1 - c;
  const double x = axis.x, y = axis.y, z = axis.z;
  Matrix4 m;
  // Rodrigues' formula: a quarter turn about (0, 0, 1) has c = 0 and s = 1, and sends (1, 0, 0) to
  // (0, 1, 0).
  m.m_ = {x * x * C + c,     x * y * C - z * s, x * z * C + y * s, 0,
          x * y * C + z * s, y * y * C + c,     y * z * C - x * s, 0,
          x * z * C - y * s, y * z * C + x * s, z * z * C + c,     0,
          0,                 0,                 0,                 1};
  return m;
}

Matrix4 Matrix4::translation(double tx, double ty, double tz) {
  Matrix4 m = identity();
  m.m_[3] = tx;
  m.m_[7] = ty;
  m.m_[11] = tz;
  return m;
}

bool Matrix4::setElement(int row, int column, double value) {
  if (row < 0 || row > 3 || column < 0 || column > 3) return false;
  m_[4 * row + column] = value;
  return true;
}

bool Matrix4::isZero(const Tolerance& t) const {
  for (double v : m_)
    if (!(std::abs(v) < t.active())) return false;
  return true;
}

bool Matrix4::isIdentity(const Tolerance& t) const {
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      if (!(std::abs(m_[4 * r + c] - (r == c ? 1 : 0)) < t.active())) return false;
  return true;
}

double Matrix4::cofactor(int i, int j) const {
  double minor[9];
  int k = 0;
  // Collecting in row-major order gives minor the 3 x 3 layout that the expansion below reads.
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      if (r != i && c != j) minor[k++] = m_[4 * r + c];
  const double det = minor[0] * (minor[4] * minor[8] - minor[5] * minor[7]) -
                     minor[1] * (minor[3] * minor[8] - minor[5] * minor[6]) +
                     minor[2] * (minor[3] * minor[7] - minor[4] * minor[6]);
  return (i + j) % 2 ? -det : det;
}

double Matrix4::determinant() const {
  double det = 0;
  for (int j = 0; j < 4; j++) det += m_[j] * cofactor(0, j);
  return det;
}

Matrix4 Matrix4::inverse(const Tolerance& t) const {
  Matrix4 result;
  const double det = determinant();
  if (!(std::abs(det) >= t.active())) return result;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) result.m_[4 * r + c] = cofactor(c, r) / det;  // adjugate: transposed cofactors
  return result;
}

bool Matrix4::invert(const Tolerance& t) {
  // Tested here because inverse() reports failure only as a zero matrix; passing it the same t
  // makes both tests agree.
  if (!(std::abs(determinant()) >= t.active())) return false;
  *this = inverse(t);
  return true;
}

void Matrix4::transpose() { *this = transposed(); }

Matrix4 Matrix4::transposed() const {
  Matrix4 result;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) result.m_[4 * c + r] = m_[4 * r + c];
  return result;
}

// The product applies b first: translation * rotation turns a point and then moves it.
Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 result;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) {
      double sum = 0;
      for (int k = 0; k < 4; k++) sum += a(r, k) * b(k, c);
      result.setElement(r, c, sum);
    }
  return result;
}

bool equalWithin(const Matrix4& a, const Matrix4& b, double epsilon) {
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      if (!(std::abs(a(r, c) - b(r, c)) < epsilon)) return false;
  return true;
}

// Row 3 of m is not read, so only affine matrices take full effect.
Point3 transformPoint(const Point3& p, const Matrix4& m) {
  return Point3(m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3),
                m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3),
                m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3));
}

}  // namespace qvd::CT_Geometry
