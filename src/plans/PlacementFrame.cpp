/*
 * Builds plane frames that turn a design about its own centre.
 */
#include "plans/PlacementFrame.h"

#include <cmath>

#include "motion/rotation_about_z.h"
#include "plans/OPlan.h"

geode::Frame2 rotationAboutCenter(const geode::Box2& extent, double degrees) {
  const geode::Rotation<geode::Vec2> r = geode::Rotation<geode::Vec2>::from_angle(degrees * M_PI / 180);
  const geode::Vec2 c = extent.empty() ? geode::Vec2(0, 0) : extent.center();
  // With c = (10, 0) and 90 degrees, r * c is (0, 10) and the translation (10, -10), so the centre
  // lands on itself.
  return geode::Frame2(c - r * c, r);
}

geode::Frame2 originFrameOnStock(OPlan& plan, const geode::Box2& extent, double degrees) {
  geode::Frame2 frame = rotationAboutCenter(extent, degrees);
  if (plan.parentStock())
    frame.r = frame.r * qvd::rotation_about_z(plan.origin()->referenceFromLocal().r).second;
  return frame;
}
