/*
 * Checks the splitting of a rotation into a turn about Z, the twist, followed by a swing that
 * tilts Z. Known rotations are compared with hand-written parts, then a range of general ones is
 * split and put together again.
 */
#include "motion/rotation_about_z.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qvd {
namespace {

using Rotation3 = geode::Rotation<geode::Vec3>;

void expect_same_turn(const Rotation3& a, const Rotation3& b) {
  // The images of the three unit vectors determine a rotation, so this accepts equal turns even if
  // their stored components differ in sign.
  for (const geode::Vec3& v : {geode::Vec3(1, 0, 0), geode::Vec3(0, 1, 0), geode::Vec3(0, 0, 1)}) {
    const geode::Vec3 d = a * v - b * v;
    EXPECT_LT(geode::magnitude(d), 1e-12) << a << " vs " << b;
  }
}

TEST(RotationAboutZTest, SplitsKnownRotations) {
  struct Case {
    const char* name;
    Rotation3 q;
    Rotation3 swing;
    double twist_cos, twist_sin;
  };
  // A half turn about X sends Z to -Z, where the shortest arc is not unique. That row fixes the
  // choice: all swing, no twist.
  const Case kCases[] = {
      {"identity", Rotation3(), Rotation3(), 1, 0},
      {"quarter turn about Z", Rotation3::about_z(M_PI / 2), Rotation3(), 0, 1},
      {"negative turn about Z", Rotation3::about_z(-2.0), Rotation3(), std::cos(-2.0),
       std::sin(-2.0)},
      {"half turn about X", Rotation3::about_x(M_PI), Rotation3::about_x(M_PI), 1, 0},
      {"tilt about Y", Rotation3::about_y(0.3), Rotation3::about_y(0.3), 1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto [swing, twist] = rotation_about_z(c.q);
    expect_same_turn(swing, c.swing);
    EXPECT_NEAR(twist.cos(), c.twist_cos, 1e-12);
    EXPECT_NEAR(twist.sin(), c.twist_sin, 1e-12);
  }
}

TEST(RotationAboutZTest, SwingAfterTwistGivesBackTheRotation) {
  for (int i = 0; i < 50; i++) {
    SCOPED_TRACE(i);
    const geode::Vec3 axis(std::sin(i), std::cos(3 * i), 0.2 * i - 4);
    // The angles run from -9 to about 9.1 radians, beyond a full turn both ways.
    const Rotation3 q = Rotation3::from_angle_axis(0.37 * i - 9, axis);
    const auto [swing, twist] = rotation_about_z(q);
    // The right-hand factor acts first, so the twist comes before the swing.
    expect_same_turn(swing * Rotation3::about_z(twist.angle()), q);
    // The swing moves Z along the shortest arc: it has no turn about Z itself.
    const geode::Vec3 z = swing * geode::Vec3(0, 0, 1);
    expect_same_turn(swing, Rotation3::from_rotated_vector(geode::Vec3(0, 0, 1), z));
  }
}

}  // namespace
}  // namespace qvd
