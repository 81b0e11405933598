#include "relief/triangle_intersection.h"

#include <cmath>
#include <utility>

namespace qvd::CT_Geometry {

namespace {

constexpr double kOnPlane = 1e-16;  // unnormalised plane distance counted as zero

struct Distances {
  double s[3];
};

// Signed distances (unnormalised) of a, b, c to the plane of t0 t1 t2, and
// that plane's normal.
Distances planeDistances(const Point3& t0, const Point3& t1, const Point3& t2, const Point3& a, const Point3& b,
                         const Point3& c, Vector3& normal) {
  normal = cross(t1 - t0, t2 - t0);
  const double k = -dot(normal, t0);
  Distances d{{dot(normal, a) + k, dot(normal, b) + k, dot(normal, c) + k}};
  for (double& s : d.s)
    if (std::abs(s) < kOnPlane) s = 0;
  return d;
}

bool allOnOneSide(const Distances& d) { return d.s[0] * d.s[1] > 0 && d.s[0] * d.s[2] > 0; }

// The axis of the largest component of the intersection line's direction.
int projectionAxis(const Vector3& n1, const Vector3& n2) {
  const Vector3 line = cross(n1, n2);
  const double ax = std::abs(line.x), ay = std::abs(line.y), az = std::abs(line.z);
  int axis = 0;
  double largest = ax;
  if (ay > largest) {
    axis = 1;
    largest = ay;
  }
  if (az > largest) axis = 2;
  return axis;
}

// The vertex alone on its side of the other plane (a) and the other two in
// index order; false when the triangle lies in the other plane.
bool loneVertex(const Distances& d, int& a, int& b, int& c) {
  const double s0 = d.s[0], s1 = d.s[1], s2 = d.s[2];
  if (s0 * s1 > 0) a = 2;
  else if (s0 * s2 > 0) a = 1;
  else if (s1 * s2 > 0 || s0 != 0) a = 0;
  else if (s1 != 0) a = 1;
  else if (s2 != 0) a = 2;
  else return false;
  b = a == 0 ? 1 : 0;
  c = a == 2 ? 1 : 2;
  return true;
}

// 2-D edge test of the coplanar case: does edge (a0, a1) meet edge (b0, b1)?
bool edgesMeet(double a0x, double a0y, double a1x, double a1y, double b0x, double b0y, double b1x, double b1y) {
  const double Ax = a1x - a0x, Ay = a1y - a0y;
  const double Bx = b0x - b1x, By = b0y - b1y;
  const double Cx = a0x - b0x, Cy = a0y - b0y;
  const double e1 = Ay * Bx - Ax * By;
  const double e2 = By * Cx - Bx * Cy;
  if ((e1 > 0 && e2 >= 0 && e2 <= e1) || (e1 < 0 && e2 <= 0 && e2 >= e1)) {
    const double e3 = Ax * Cy - Ay * Cx;
    if (e1 > 0) return e3 >= 0 && e3 <= e1;
    return e3 <= 0 && e3 >= e1;
  }
  return false;
}

// Is point p inside the triangle t (2-D)?
bool pointInTriangle(const double p[2], const double t[3][2]) {
  double value[3];
  for (int i = 0; i < 3; i++) {
    const double* s = t[i];
    const double* e = t[(i + 1) % 3];
    const double a = e[1] - s[1], b = -(e[0] - s[0]), c = -a * s[0] - b * s[1];
    value[i] = a * p[0] + b * p[1] + c;
  }
  return value[0] * value[1] > 0 && value[0] * value[2] > 0;
}

bool coplanarTrianglesMeet(const Vector3& n, const Point3 (&f)[3], const Point3 (&g)[3]) {
  const double ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
  int i0, i1;  // kept coordinates
  if (ax > ay) {
    if (ax > az) { i0 = 1; i1 = 2; } else { i0 = 0; i1 = 1; }
  } else {
    if (az > ay) { i0 = 0; i1 = 1; } else { i0 = 0; i1 = 2; }
  }
  double f2[3][2], g2[3][2];
  for (int k = 0; k < 3; k++) {
    f2[k][0] = f[k][i0];
    f2[k][1] = f[k][i1];
    g2[k][0] = g[k][i0];
    g2[k][1] = g[k][i1];
  }
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      if (edgesMeet(f2[i][0], f2[i][1], f2[(i + 1) % 3][0], f2[(i + 1) % 3][1], g2[j][0], g2[j][1],
                    g2[(j + 1) % 3][0], g2[(j + 1) % 3][1]))
        return true;
  return pointInTriangle(f2[0], g2) || pointInTriangle(g2[0], f2);
}

// One triangle's interval on the line without dividing: ends over a shared
// denominator x0 * x1 (see Moeller 1997).
struct FractionInterval {
  double a, b, c, x0, x1;
};

bool fractionInterval(const double q[3], const Distances& d, FractionInterval& out) {
  int a, b, c;
  if (!loneVertex(d, a, b, c)) return false;
  const double sa = d.s[a], sb = d.s[b], sc = d.s[c];
  out = {q[a], (q[b] - q[a]) * sa, (q[c] - q[a]) * sa, sa - sb, sa - sc};
  return true;
}

}  // namespace

bool intersectTriangles(const Point3& f0, const Point3& f1, const Point3& f2, const Point3& g0, const Point3& g1,
                        const Point3& g2) {
  Vector3 n1, n2;
  const Distances sG = planeDistances(f0, f1, f2, g0, g1, g2, n1);
  if (allOnOneSide(sG)) return false;
  const Distances sF = planeDistances(g0, g1, g2, f0, f1, f2, n2);
  if (allOnOneSide(sF)) return false;
  const int axis = projectionAxis(n1, n2);
  const double qf[3] = {f0[axis], f1[axis], f2[axis]}, qg[3] = {g0[axis], g1[axis], g2[axis]};
  FractionInterval i1, i2;
  if (!fractionInterval(qf, sF, i1) || !fractionInterval(qg, sG, i2)) {
    const Point3 f[3] = {f0, f1, f2}, g[3] = {g0, g1, g2};
    return coplanarTrianglesMeet(n1, f, g);
  }
  const double xx = i1.x0 * i1.x1, yy = i2.x0 * i2.x1, xxyy = xx * yy;
  double e1[2] = {i1.a * xxyy + i1.b * i1.x1 * yy, i1.a * xxyy + i1.c * i1.x0 * yy};
  double e2[2] = {i2.a * xxyy + i2.b * xx * i2.x1, i2.a * xxyy + i2.c * xx * i2.x0};
  if (e1[0] > e1[1]) std::swap(e1[0], e1[1]);
  if (e2[0] > e2[1]) std::swap(e2[0], e2[1]);
  return !(e1[1] < e2[0] || e2[1] < e1[0]);
}

namespace {

// One triangle's interval on the line with the matching points in space,
// sorted so that it runs from its smaller to its larger end.
struct PointInterval {
  double lo, hi;
  Point3 atLo, atHi;
};

bool pointInterval(const Point3 (&v)[3], const double q[3], const Distances& d, PointInterval& out) {
  int a, b, c;
  if (!loneVertex(d, a, b, c)) return false;
  const double tb = d.s[a] / (d.s[a] - d.s[b]), tc = d.s[a] / (d.s[a] - d.s[c]);
  out = {q[a] + (q[b] - q[a]) * tb, q[a] + (q[c] - q[a]) * tc, v[a] + (v[b] - v[a]) * tb,
         v[a] + (v[c] - v[a]) * tc};
  if (out.lo > out.hi) {
    std::swap(out.lo, out.hi);
    std::swap(out.atLo, out.atHi);
  }
  return true;
}

}  // namespace

bool intersectTriangles(const Point3& f0, const Point3& f1, const Point3& f2, const Point3& g0, const Point3& g1,
                        const Point3& g2, Point3& p, Point3& q) {
  Vector3 n1, n2;
  const Distances sG = planeDistances(f0, f1, f2, g0, g1, g2, n1);
  if (allOnOneSide(sG)) return false;
  const Distances sF = planeDistances(g0, g1, g2, f0, f1, f2, n2);
  if (allOnOneSide(sF)) return false;
  if (std::abs(sF.s[0]) < 1e-13 && std::abs(sF.s[1]) < 1e-13 && std::abs(sF.s[2]) < 1e-13) return false;
  const int axis = projectionAxis(n1, n2);
  const Point3 f[3] = {f0, f1, f2}, g[3] = {g0, g1, g2};
  const double qf[3] = {f0[axis], f1[axis], f2[axis]}, qg[3] = {g0[axis], g1[axis], g2[axis]};
  PointInterval first, second;
  if (!pointInterval(f, qf, sF, first) || !pointInterval(g, qg, sG, second)) return false;
  if (second.lo > first.hi || first.lo > second.hi) return false;
  if (second.lo < first.lo) {
    p = first.atLo;
    q = second.hi < first.hi ? second.atHi : first.atHi;
  } else {
    p = second.atLo;
    q = second.hi > first.hi ? first.atHi : second.atHi;
  }
  return true;
}

}  // namespace qvd::CT_Geometry
