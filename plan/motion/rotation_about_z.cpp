#include "motion/rotation_about_z.h"

#include <algorithm>
#include <cmath>

namespace qvd {

std::pair<geode::Rotation<geode::Vec3>, geode::Rotation<geode::Vec2>> rotation_about_z(
    const geode::Rotation<geode::Vec3>& q) {
  using geode::Vec3;
  using geode::Vec4;
  using Rotation3 = geode::Rotation<Vec3>;
  const double s = q.s(), x = q.v().x, y = q.v().y, z = q.v().z;

  // q's image of the Z axis.
  Vec3 v(2 * (x * z + s * y), 2 * (y * z - s * x), 1 - 2 * (x * x + y * y));
  v = geode::magnitude(v) == 0 ? Vec3(1, 0, 0) : geode::normalized(v);

  // The swing that carries v back onto Z; about X when v is +Z or -Z.
  const double c = std::clamp(v.z, -1.0, 1.0);
  Vec3 axis(v.y, -v.x, 0);
  axis = geode::magnitude(axis) == 0 ? Vec3(1, 0, 0) : geode::normalized(axis);
  const Vec3 half_sine = axis * std::sqrt((1 - c) / 2);
  const Rotation3 unswing = Rotation3::from_quaternion(
      Vec4(std::sqrt((1 + c) / 2), half_sine.x, half_sine.y, half_sine.z));

  // What is left turns about Z only.
  Vec4 t = (unswing * q).quaternion();
  if (t.x < 0) t = -t;
  const double sine_length = geode::magnitude(Vec3(t.y, t.z, t.w));
  double angle = 0;
  if (sine_length != 0) {
    angle = 2 * std::atan2(sine_length, t.x);
    if (t.w / sine_length < 0) angle = -angle;
  }
  return {unswing.inverse(), geode::Rotation<geode::Vec2>::from_angle(angle)};
}

}  // namespace qvd
