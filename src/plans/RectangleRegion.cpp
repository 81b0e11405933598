/*
 * Builds a box's outline as a region of arcs.
 */
#include "plans/RectangleRegion.h"

geode::Nested<geode::CircleArc> rectangleRegion(const geode::Box2& box) {
  geode::Nested<geode::CircleArc> rectangle;
  // append_to_back extends the last contour, so one must exist first.
  rectangle.append_empty();
  for (const geode::Vec2& corner : {box.min, geode::Vec2(box.max.x, box.min.y), box.max,
                                    geode::Vec2(box.min.x, box.max.y)})
    rectangle.append_to_back(geode::CircleArc(corner, 0));
  return rectangle;
}
