// A 4 x 4 matrix, row-major, acting on column vectors (translation in column 3).
#pragma once

#include <array>

#include "relief/point3.h"

namespace qvd::CT_Geometry {

class Matrix4 {
 public:
  Matrix4() { m_.fill(0); }  // the zero matrix
  static Matrix4 identity();
  // Rotation by angle about a unit axis (the axis is used unchanged).
  static Matrix4 rotation(const Vector3& axis, double angle);
  static Matrix4 translation(double tx, double ty, double tz);

  double operator()(int row, int column) const { return m_[4 * row + column]; }
  // False and no change when row or column is above 3.
  bool setElement(int row, int column, double value);

  bool isZero(const Tolerance& t = Tolerance()) const;
  bool isIdentity(const Tolerance& t = Tolerance()) const;
  // (-1)^(i + j) times the minor left after removing row i and column j.
  double cofactor(int i, int j) const;
  double determinant() const;
  // Adjugate over determinant; the zero matrix when the determinant is below the tolerance.
  Matrix4 inverse(const Tolerance& t = Tolerance()) const;
  // In place; unchanged when singular. Returns whether it inverted.
  bool invert(const Tolerance& t = Tolerance());
  void transpose();
  Matrix4 transposed() const;

 private:
  std::array<double, 16> m_;
};

Matrix4 multiply(const Matrix4& a, const Matrix4& b);
inline Matrix4 operator*(const Matrix4& a, const Matrix4& b) { return multiply(a, b); }
// All sixteen elements differ by less than epsilon.
bool equalWithin(const Matrix4& a, const Matrix4& b, double epsilon);
inline bool operator==(const Matrix4& a, const Matrix4& b) { return equalWithin(a, b, 1e-13); }
inline bool operator!=(const Matrix4& a, const Matrix4& b) { return !(a == b); }
inline bool equal(const Matrix4& a, const Matrix4& b, const Tolerance& t) { return equalWithin(a, b, t.active()); }

// M times (x, y, z, 1) without dividing by the fourth component.
Point3 transformPoint(const Point3& p, const Matrix4& m);

}  // namespace qvd::CT_Geometry
