/*
 * Tests the vector and matrix arithmetic used for relief machining on inputs whose results can be
 * worked out by hand. Many functions report failure through their return value and hand the result
 * back through a reference, so the tests also pin down what happens to that output when there is
 * no answer. Vectors are mostly compared with a tolerance, since angles and roots bring rounding.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "relief/matrix4.h"
#include "relief/point3.h"

namespace qvd::CT_Geometry {
namespace {

// Does not use the vectors' own ==, which lets differences such as 5e-11 pass and is itself tested
// below.
void expectNear(const Vector3& a, const Vector3& b, double epsilon = 1e-12) {
  EXPECT_NEAR(a.x, b.x, epsilon);
  EXPECT_NEAR(a.y, b.y, epsilon);
  EXPECT_NEAR(a.z, b.z, epsilon);
}

TEST(Point3Test, NormalizedGivesZeroBelowTheToleranceAndUnitAbove) {
  expectNear(normalized(0, 0, 1e-14), Vector3(0, 0, 0));
  expectNear(normalized(0, 0, 3), Vector3(0, 0, 1));
  // The two forms treat a vector that is too short differently: normalized returns zero, while
  // normalize returns false and keeps the input, so its caller has to check the result.
  Vector3 tiny(1e-14, 0, 0);
  EXPECT_FALSE(normalize(tiny));
  EXPECT_EQ(tiny.x, 1e-14);  // left unchanged
  Vector3 v(3, 4, 0);
  EXPECT_TRUE(normalize(v));
  expectNear(v, Vector3(0.6, 0.8, 0));
  // The first tolerance of the pair is used when its flag is set.
  expectNear(normalized(0, 0, 1e-8, Tolerance{true, 1e-7, 1e-13}), Vector3(0, 0, 0));
}

TEST(Point3Test, EqualityHoldsWithinTheGivenEpsilonOnEveryComponent) {
  EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1 + 5e-11, 2, 3));
  EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2 + 2e-10, 3));
  // The same difference of 5e-8 is accepted at 1e-7 and refused by the default tolerance.
  EXPECT_TRUE(equal(Vector3(1, 2, 3), Vector3(1 + 5e-8, 2, 3), Tolerance{true, 1e-7, 1e-13}));
  EXPECT_FALSE(equal(Vector3(1, 2, 3), Vector3(1 + 5e-8, 2, 3), Tolerance()));
}

TEST(Point3Test, TriangleAreaIsHalfTheCrossProductWithItsUnitNormal) {
  Vector3 normal;
  EXPECT_DOUBLE_EQ(triangleArea(Point3(0, 0, 0), Point3(2, 0, 0), Point3(0, 3, 0), normal), 3);
  expectNear(normal, Vector3(0, 0, 1));
  // Swapping two corners turns the normal round, but the area stays positive.
  EXPECT_DOUBLE_EQ(triangleArea(Point3(0, 0, 0), Point3(0, 3, 0), Point3(2, 0, 0), normal), 3);
  expectNear(normal, Vector3(0, 0, -1));
}

TEST(Point3Test, SegmentDistanceClampsToTheEndsOnlyWhenAsked) {
  const Point3 a(0, 0, 0), b(10, 0, 0);
  struct Case {
    Point3 p;
    bool clamp;
    double expected;
  };
  // Expected values are squared distances written as sums of squared offsets: (12, 3) is 2 past b
  // and 3 to the side, so 4 + 9 when clamped and 9 to the endless line.
  const Case kCases[] = {
      {{12, 3, 0}, true, 4 + 9},   // beyond b: distance to b
      {{12, 3, 0}, false, 9},      // to the line
      {{-2, 1, 0}, true, 4 + 1},   // behind a
      {{5, 2, 0}, true, 4},        // beside the segment
      {{5, 0, 0}, false, 0},       // on it
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " clamp " << c.clamp);
    EXPECT_NEAR(segmentDistanceSquared(c.p, a, b, c.clamp), c.expected, 1e-12);
  }
}

TEST(Point3Test, LineParameterIsSignedAndOnlyForPointsOnTheLine) {
  const Point3 a(0, 0, 0), b(4, 0, 0);
  struct Case {
    Point3 p;
    bool onLine;
    double parameter;
  };
  // The parameter is the position in units of the segment's length from a: 8 on a length of 4
  // gives 2, and -2 gives -0.5.
  const Case kCases[] = {
      {{0, 0, 0}, true, 0}, {{4, 0, 0}, true, 1}, {{2, 0, 0}, true, 0.5},
      {{8, 0, 0}, true, 2}, {{-2, 0, 0}, true, -0.5}, {{2, 1, 0}, false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.p.x);
    // Starting from a value that no case expects exposes a call that returns true without setting
    // its output.
    double parameter = 99;
    EXPECT_EQ(lineParameter(c.p, a, b, parameter), c.onLine);
    if (c.onLine) {
      EXPECT_NEAR(parameter, c.parameter, 1e-12);
    }
  }
}

TEST(Point3Test, ClosestSegmentPointsOfCrossingSkewAndParallelSegments) {
  double s = -1, t = -1;
  ASSERT_TRUE(closestSegmentPoints(Point3(0, 0, 0), Point3(2, 0, 0), Point3(1, -1, 1), Point3(1, 1, 1), true, s, t));
  EXPECT_NEAR(s, 0.5, 1e-12);
  EXPECT_NEAR(t, 0.5, 1e-12);
  // The lines meet beyond the second segment's end: clamping moves both.
  ASSERT_TRUE(closestSegmentPoints(Point3(0, 0, 0), Point3(2, 0, 0), Point3(1, 1, 0), Point3(1, 3, 0), true, s, t));
  EXPECT_NEAR(s, 0.5, 1e-12);
  EXPECT_NEAR(t, 0, 1e-12);
  // The unclamped t solves 1 + 2t = 0, the height at which the second line meets the first.
  ASSERT_TRUE(closestSegmentPoints(Point3(0, 0, 0), Point3(2, 0, 0), Point3(1, 1, 0), Point3(1, 3, 0), false, s, t));
  EXPECT_NEAR(t, -0.5, 1e-12);
  // Parallel segments have no single closest pair, so there is no answer to give.
  EXPECT_FALSE(closestSegmentPoints(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(3, 1, 0), true, s, t));
  // A degenerate first segment projects onto the second.
  ASSERT_TRUE(closestSegmentPoints(Point3(1, 5, 0), Point3(1, 5, 0), Point3(0, 0, 0), Point3(4, 0, 0), true, s, t));
  // Each parameter fits a point segment, so s is fixed at 0; x = 1 on a length of 4 gives t =
  // 0.25.
  EXPECT_EQ(s, 0);
  EXPECT_NEAR(t, 0.25, 1e-12);
}

TEST(Point3Test, AngleBetweenGivesTheAngleAndTheRotationAxis) {
  Vector3 axis(7, 7, 7);
  EXPECT_NEAR(angleBetween(Vector3(1, 0, 0), Vector3(0, 1, 0), axis), M_PI / 2, 1e-12);
  expectNear(axis, Vector3(0, 0, 1));
  // The axis is left unchecked because every direction perpendicular to opposite vectors would do.
  EXPECT_NEAR(angleBetween(Vector3(1, 0, 0), Vector3(-1, 0, 0), axis), M_PI, 1e-12);
  EXPECT_EQ(angleBetween(Vector3(1, 0, 0), Vector3(2, 0, 0), axis), 0);
  axis = Vector3(7, 7, 7);
  // A vector without length has no angle; -1 cannot be mistaken for one, and the axis keeps its
  // earlier value.
  EXPECT_EQ(angleBetween(Vector3(0, 0, 0), Vector3(0, 1, 0), axis), -1);
  expectNear(axis, Vector3(7, 7, 7));
}

TEST(Matrix4Test, TranslationAndRotationMovePoints) {
  expectNear(transformPoint(Point3(0, 0, 0), Matrix4::translation(1, 2, 3)), Point3(1, 2, 3));
  expectNear(transformPoint(Point3(1, 0, 0), Matrix4::rotation(Vector3(0, 0, 1), M_PI / 2)), Point3(0, 1, 0));
  // The right-hand factor acts first: (1, 0, 0) turns to (0, 1, 0) and then moves to (1, 3, 3).
  // The other order would give (-2, 2, 3).
  const Matrix4 both = Matrix4::translation(1, 2, 3) * Matrix4::rotation(Vector3(0, 0, 1), M_PI / 2);
  expectNear(transformPoint(Point3(1, 0, 0), both), Point3(1, 3, 3));
}

TEST(Matrix4Test, SetElementRefusesIndicesAboveThree) {
  // A new matrix is all zeros, not the identity. Once the one accepted element is cleared, isZero
  // also shows that the refused calls wrote nothing.
  Matrix4 m;
  EXPECT_TRUE(m.setElement(3, 3, 5));
  EXPECT_EQ(m(3, 3), 5);
  EXPECT_FALSE(m.setElement(4, 0, 1));
  EXPECT_FALSE(m.setElement(0, 4, 1));
  EXPECT_TRUE(Matrix4().isZero());
  m.setElement(3, 3, 0);
  EXPECT_TRUE(m.isZero());
}

TEST(Matrix4Test, InverseUndoesAGeneralMatrixAndSingularOnesStay) {
  Matrix4 m = Matrix4::translation(3, -2, 7) * Matrix4::rotation(normalized(1, 2, 3), 0.7);
  m.setElement(0, 0, 2.5);  // no longer a rigid motion
  EXPECT_TRUE((m * m.inverse()).isIdentity(Tolerance{true, 1e-12, 1e-13}));
  EXPECT_NEAR(m.determinant() * m.inverse().determinant(), 1, 1e-12);
  Matrix4 copy = m;
  ASSERT_TRUE(copy.invert());
  EXPECT_TRUE(equal(copy, m.inverse(), Tolerance{true, 1e-12, 1e-13}));

  EXPECT_TRUE(Matrix4().inverse().isZero());
  Matrix4 zero;
  EXPECT_FALSE(zero.invert());
  EXPECT_TRUE(zero.isZero());
  // Only one diagonal element is missing, so most of the matrix looks invertible. invert must
  // still leave all of it as it was, with no half-finished result.
  Matrix4 singular = Matrix4::identity();
  singular.setElement(2, 2, 0);
  Matrix4 before = singular;
  EXPECT_FALSE(singular.invert());
  EXPECT_TRUE(singular == before);
}

TEST(Matrix4Test, CofactorsDeterminantAndTranspose) {
  Matrix4 m = Matrix4::identity();
  m.setElement(0, 0, 2);
  m.setElement(1, 1, 3);
  m.setElement(2, 2, 4);
  EXPECT_DOUBLE_EQ(m.determinant(), 24);
  // Striking out row 0 and column 0 leaves the diagonal 3, 4, 1, whose product is 12.
  EXPECT_DOUBLE_EQ(m.cofactor(0, 0), 12);
  m.setElement(0, 1, 5);
  EXPECT_DOUBLE_EQ(m.cofactor(1, 0), -20);  // minor 5 * 4 * 1, sign (-1)^(1+0)
  // transposed returns a new matrix and leaves m alone, whereas transpose changes m itself; both
  // must agree.
  const Matrix4 t = m.transposed();
  EXPECT_EQ(t(1, 0), 5);
  EXPECT_EQ(t(0, 1), 0);
  m.transpose();
  EXPECT_TRUE(m == t);
  EXPECT_TRUE(Matrix4::identity().isIdentity());
  EXPECT_FALSE(m.isIdentity());
}

}  // namespace
}  // namespace qvd::CT_Geometry
