/*
 * Checks rigid frames, rotations and small matrices mainly through identities they must satisfy: a
 * product acts like its factors in turn, an inverse undoes its map, and a decomposition multiplies
 * back to its input. A few hand-worked values fix the conventions that identities leave open, such
 * as which way a positive quarter turn goes.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "geode/core/constants.h"
#include "geode/math/frame.h"
#include "geode/math/matrix.h"
#include "plan/geode/vector_checks.h"

namespace geode {
namespace {

using test::expect_near;

TEST(FrameTest, PlanarComposeAndInverse) {
  const Frame2 a(Vec2(1, 2), Rotation<Vec2>::from_angle(geode::pi / 2));
  const Frame2 b(Vec2(-3, 0.5), Rotation<Vec2>::from_angle(-geode::pi / 6));
  const Vec2 points[] = {{0, 0}, {1, 0}, {2.5, -4}};
  for (const Vec2& p : points) {
    SCOPED_TRACE(::testing::PrintToString(p));
    // In a product the right-hand frame acts first, so b moves the point before a does.
    expect_near((a * b) * p, a * (b * p));
    expect_near(a.inverse() * (a * p), p);
    expect_near(a.inverse_times(a * p), p);
  }
  // A quarter turn then a shift.
  expect_near(a * Vec2(1, 0), Vec2(1, 3));
  EXPECT_EQ(Frame2(), Frame2(Vec2(0, 0), Rotation<Vec2>()));
  // The planar rotation is held as a unit complex number, and no turn is 1 + 0i.
  EXPECT_EQ(Frame2().r.complex(), Vec2(1, 0));
}

TEST(FrameTest, SpatialComposeAndInverse) {
  const Frame3 a(Vec3(1, 2, 3), Rotation<Vec3>::from_angle_axis(0.7, Vec3(1, 1, 0)));
  const Frame3 b(Vec3(0, -1, 4), Rotation<Vec3>::about_z(geode::pi / 3));
  const Vec3 p(0.3, -2, 5);
  expect_near((a * b) * p, a * (b * p));
  expect_near(a.inverse() * (a * p), p);
  expect_near((a * a.inverse()).t, Vec3());
  // A quarter turn about z carries x to y.
  expect_near(Rotation<Vec3>::about_z(geode::pi / 2) * Vec3(1, 0, 0), Vec3(0, 1, 0));
  expect_near(a.matrix().homogeneous_times(p), a * p);
}

TEST(RotationTest, SpatialMatrixRoundTrip) {
  // A half turn about x has a zero scalar part in its quaternion, and the turn about y nearly so.
  // A conversion that divides by the scalar part breaks down there.
  const Rotation<Vec3> rotations[] = {
      Rotation<Vec3>(),
      Rotation<Vec3>::from_angle_axis(2.5, Vec3(0.2, -1, 0.4)),
      Rotation<Vec3>::about_x(geode::pi),
      Rotation<Vec3>::about_y(-geode::pi + 1e-3),
  };
  for (const auto& r : rotations) {
    SCOPED_TRACE(::testing::PrintToString(r));
    const auto back = Rotation<Vec3>::from_matrix(r.matrix());
    // A quaternion and its negative describe the same rotation, so the signs are aligned before
    // comparing components.
    const real sign = dot(back.quaternion(), r.quaternion()) < 0 ? -1 : 1;
    expect_near(back.quaternion() * sign, r.quaternion());
  }
}

TEST(RotationTest, ShortestArcCarriesOneDirectionOntoAnother) {
  // The inputs need not have unit length. The last pair points in opposite directions, where the
  // cross product vanishes and gives no rotation axis.
  const Vec3 pairs[][2] = {{{0, 0, 1}, {1, 0, 0}}, {{1, 2, 3}, {-2, 0.5, 1}}, {{0, 0, 2}, {0, 0, -1}}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(::testing::PrintToString(pair[1]));
    expect_near(Rotation<Vec3>::from_rotated_vector(pair[0], pair[1]) * normalized(pair[0]),
                normalized(pair[1]));
  }
}

TEST(MatrixTest, SingularValuesOfPlanarMaps) {
  struct Case {
    const char* name;
    Matrix<real, 2> a;
    Vec2 singular_values;
  };
  // Singular values are never negative and come largest first, so the reflection diag(2, -5) gives
  // 5 and 2. The two values of the shear multiply to 1, its determinant.
  const Case kCases[] = {
      {"identity", Matrix<real, 2>::identity(), {1, 1}},
      {"scale", Matrix<real, 2>(3, 0, 0, 2), {3, 2}},
      {"reflection with scale", Matrix<real, 2>(2, 0, 0, -5), {5, 2}},
      {"rotation scaled by 2", Matrix<real, 2>(0, -2, 2, 0), {2, 2}},
      {"shear", Matrix<real, 2>(1, 1, 0, 1), {(1 + std::sqrt(5.)) / 2, (std::sqrt(5.) - 1) / 2}},
      {"general", Matrix<real, 2>(1, 2, 3, 4), {5.4649857042190426, 0.36596619062625746}},
      {"singular", Matrix<real, 2>(1, 2, 2, 4), {5, 0}},
      {"zero", Matrix<real, 2>(), {0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto [u, s, v] = c.a.fast_singular_value_decomposition();
    expect_near(s, c.singular_values);
    const Matrix<real, 2> rebuilt = u * Matrix<real, 2>(s.x, 0, 0, s.y) * v.transposed();
    for (int k = 0; k < 4; k++) EXPECT_NEAR(rebuilt.data()[k], c.a.data()[k], 1e-12);
    // The first factor is a proper rotation even for a reflection. A negative determinant
    // therefore shows up in v, which is why only the absolute value is checked there.
    EXPECT_NEAR(u.determinant(), 1, 1e-12);
    EXPECT_NEAR(std::abs(v.determinant()), 1, 1e-12);
  }
}

TEST(MatrixTest, InverseAndDeterminant) {
  // Arguments run row by row. The last row is (0, 0, 0, 1), so the determinant is that of the
  // upper left block, 2 · 3 · 1 = 6.
  const Matrix<real, 4> a(2, 0, 0, 1, 0, 3, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1);
  EXPECT_NEAR(a.determinant(), 6, 1e-12);
  const Matrix<real, 4> product = a * a.inverse();
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(product(i, j), i == j ? 1 : 0, 1e-12);
  EXPECT_THROW((Matrix<real, 3>().inverse()), ValueError);
  const Matrix<real, 3> b(1, 2, 3, 0, 1, 4, 5, 6, 0);
  EXPECT_NEAR(b.determinant(), 1, 1e-12);
  // Multiplying by ones gives the row sums, 1 + 2 + 3 = 6 first; column sums would start with 6 as
  // well but go on with 9 and 7.
  expect_near(b * Vec3(1, 1, 1), Vec3(6, 5, 11));
}

}  // namespace
}  // namespace geode
