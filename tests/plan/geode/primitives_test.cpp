/*
 * Checks basic geometry and ownership helpers on values small enough to work out by hand: segment
 * distances, signed polygon areas, reference-counted handles and tuples. The handle tests use
 * Counted, which tracks its live instances in an int owned by the test.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "geode/shapes/polygon.h"
#include "geode/core/ref.h"
#include "geode/shapes/segment.h"
#include "geode/math/tuple.h"

namespace geode {
namespace {

TEST(SegmentTest, ClosestPointAndDistance) {
  struct Case {
    const char* name;
    Segment<Vec2> segment;
    Vec2 point, closest;
    real distance;
  };
  // Distances of 5 come from 3-4-5 triangles: from (7, -4) the nearest point is the end (4, 0), an
  // offset of (3, -4).
  const Case kCases[] = {
      {"beside the interior", {{0, 0}, {4, 0}}, {1, 3}, {1, 0}, 3},
      {"beyond the start", {{0, 0}, {4, 0}}, {-3, 4}, {0, 0}, 5},
      {"beyond the end", {{0, 0}, {4, 0}}, {7, -4}, {4, 0}, 5},
      {"degenerate segment", {{1, 1}, {1, 1}}, {4, 5}, {1, 1}, 5},
      {"on the segment", {{0, 0}, {2, 2}}, {1, 1}, {1, 1}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(segment_closest_point(c.segment, c.point).x, c.closest);
    EXPECT_DOUBLE_EQ(segment_point_distance(c.segment, c.point), c.distance);
  }
}

TEST(PolygonTest, SignedAreaAndIndexLists) {
  const Array<Vec2> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  EXPECT_EQ(polygon_area(square), 4);
  // Reading the corners backwards turns the square clockwise, which makes its area negative.
  const Array<Vec2> reversed = polygon_from_index_list(square, Array<int>{3, 2, 1, 0});
  EXPECT_EQ(reversed.front(), Vec2(0, 2));
  EXPECT_EQ(polygon_area(reversed), -4);
  EXPECT_EQ(polygon_area(Array<Vec2>{{0, 0}, {1, 1}}), 0);
  // The outer square counts +4 and the clockwise unit hole -1, which leaves 3.
  EXPECT_EQ(polygon_area(Nested<Vec2>{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}}), 3);
}

class Counted : public Object {
 public:
  // The int is held by reference and must outlive the object, whose destructor writes to it.
  explicit Counted(int& alive) : alive_(alive) { alive_++; }
  ~Counted() override { alive_--; }

 private:
  int& alive_;
};

TEST(RefTest, LastHandleDeletesTheObject) {
  int alive = 0;
  {
    Ref<Counted> a = new_<Counted>(alive);
    EXPECT_EQ(alive, 1);
    // A handle to the base class shares ownership: when `b` goes, `a` and `p` still hold the
    // object.
    Ptr<Object> p = a;
    {
      const Ref<Counted> b = a;
      EXPECT_EQ(a, b);
    }
    EXPECT_EQ(alive, 1);
    const Ptr<Counted> down = dynamic_cast_ptr<Counted>(p);
    EXPECT_EQ(down.get(), a.get());
  }
  EXPECT_EQ(alive, 0);
}

TEST(RefTest, NullPtrAndTypeNames) {
  Ptr<Counted> p;
  EXPECT_FALSE(p);
  // A Ref cannot be made from a null Ptr, so the conversion throws.
  EXPECT_THROW(ref(p), AssertionError);
  int alive = 0;
  const Ref<Object> object = new_<Counted>(alive);
  // Asked through a Ref<Object>, the name is still that of the real class.
  EXPECT_STREQ(object->type_name(), typeid(Counted).name());
  EXPECT_STREQ(type_name<Counted>(), typeid(Counted).name());
}

TEST(TupleTest, NamedMembersAndStructuredBindings) {
  Tuple<Array<int>, double> t(Array<int>{1, 2}, 0.5);
  // The bindings are references, so the changes below land in t.x and t.y.
  auto& [list, value] = t;
  list.append(3);
  value = 2;
  EXPECT_EQ(t.x.size(), 3);
  EXPECT_EQ(t.y, 2);
  EXPECT_EQ(get<1>(t), 2);
  EXPECT_EQ(tuple(1, 2.5), (Tuple<int, double>(1, 2.5)));
}

}  // namespace
}  // namespace geode
