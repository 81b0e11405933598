/*
 * Tests the building blocks of the relief meshes: entities with ids, colours and owners, the set
 * that holds entities, status codes, bounding boxes, triangles and the triangles that share an
 * edge. Ownership passes in through unique pointers, and the raw pointers handed back are borrowed
 * until the entity is removed. A box carries an empty flag beside its corners, and the union and
 * extension tests settle how the two interact. Without a tolerance argument the box comparisons
 * are exact.
 */
#include <memory>

#include <gtest/gtest.h>

#include "relief/bounding_box.h"
#include "relief/entity.h"
#include "relief/triangle.h"
#include "relief/triangulation.h"

namespace qvd::CT_Geometry {
namespace {

TEST(EntityTest, IdsCountUpAndNamesCarryTheClassWord) {
  Entity first;
  Entity second;
  Triangulation mesh;
  // One counter serves the base and the derived class. Entities made by other tests move it on, so
  // differences are compared and not fixed values.
  EXPECT_EQ(second.id(), first.id() + 1);
  EXPECT_EQ(mesh.id(), first.id() + 2);
  EXPECT_EQ(first.name(), "Entity_" + std::to_string(first.id()));
  EXPECT_EQ(mesh.name(), "Triangulation_" + std::to_string(mesh.id()));
  EXPECT_EQ(first.entityType(), 7);
  EXPECT_EQ(mesh.entityType(), 0);
  mesh.setName("part");
  EXPECT_EQ(mesh.name(), "part");
}

TEST(EntityTest, ColourIsKeptWhileTheElementsCarryTheirOwn) {
  Entity entity;
  EXPECT_EQ(entity.colour(), (std::array<int, 4>{127, 127, 127, 255}));
  entity.setColour(1, 2, 3, 4);
  EXPECT_EQ(entity.colour(), (std::array<int, 4>{1, 2, 3, 4}));
  entity.setElementColours(true);
  entity.setColour(9, 9, 9, 9);
  EXPECT_EQ(entity.colour(), (std::array<int, 4>{1, 2, 3, 4}));
}

TEST(EntityTest, ChildrenGrowTheBoxAndAreDeletedThroughTheirOwner) {
  Entity parent;
  auto mesh = std::make_unique<Triangulation>();
  mesh->addVertex(Point3(1, 2, 3));
  mesh->addVertex(Point3(-1, 0, 5));
  // The parent takes ownership and child is borrowed. The two vertices span x from -1 to 1 and z
  // from 3 to 5, which the parent's box takes over.
  Entity* child = parent.addChild(std::move(mesh));
  EXPECT_EQ(child->owner(), &parent);
  EXPECT_EQ(parent.boundingBox().min.x, -1);
  EXPECT_EQ(parent.boundingBox().max.z, 5);
  EXPECT_EQ(parent.childCount(), 1u);

  EntitySet set;
  // The set never held child; the owner deletes it, so child must not be used from here on.
  set.remove(child);  // goes through the owner
  EXPECT_EQ(parent.childCount(), 0u);
  Entity stranger;
  parent.removeChild(&stranger);  // not a child: nothing happens
  EXPECT_EQ(stranger.owner(), nullptr);
}

TEST(EntitySetTest, HoldsEntitiesOnceInAddressOrder) {
  EntitySet set;
  EXPECT_EQ(set.insert(nullptr), nullptr);
  EXPECT_EQ(set.size(), 0u);
  EXPECT_EQ(set.first(), nullptr);
  Entity* a = set.insert(std::make_unique<Entity>());
  Entity* b = set.insert(std::make_unique<Triangulation>());
  ASSERT_EQ(set.size(), 2u);
  // The order follows the addresses, so either entity may come first. std::less gives a total
  // order even for unrelated pointers, which < does not promise.
  EXPECT_EQ(set.first(), std::min(a, b, std::less<Entity*>()));
  set.remove(a);
  EXPECT_EQ(set.entities(), std::vector<Entity*>{b});
  set.clear();
  EXPECT_EQ(set.size(), 0u);
}

TEST(StatusTest, CodeNamesAndSuccess) {
  const char* kNames[] = {"NON", "UNKNOWN", "API FAIL", "BAD IN ARGUMENT", "FILE_NOT_OPEN", "FILE_INVALID", ""};
  for (int code = 0; code < 7; code++) {
    SCOPED_TRACE(code);
    EXPECT_EQ(statusCodeName(code), kNames[code]);
    // Codes 0 and 1 both count as success, although the second is named UNKNOWN.
    EXPECT_EQ(Status(code, 0, "").ok(), code < 2);
  }
  EXPECT_EQ(statusCodeName(-1), "");
}

TEST(BoundingBoxTest, ConstructionSortsCorners) {
  const BoundingBox box(Point3(3, -1, 2), Point3(1, 4, -2));
  EXPECT_FALSE(box.empty);
  EXPECT_EQ(box.min.x, 1);
  EXPECT_EQ(box.min.y, -1);
  EXPECT_EQ(box.min.z, -2);
  EXPECT_EQ(box.max.x, 3);
  // The six numbers are two corners, (5, 0, 0) and (1, 2, 3), and are sorted in the same way.
  const BoundingBox six(5, 0, 0, 1, 2, 3);
  EXPECT_EQ(six.min.x, 1);
  EXPECT_EQ(six.max.x, 5);
  EXPECT_TRUE(BoundingBox().empty);
}

TEST(BoundingBoxTest, UnionWithAnEmptyBoxIsTheOtherBox) {
  BoundingBox empty;
  BoundingBox emptyElsewhere(Point3(5, 5, 5));
  // Sets the flag but leaves the corners at 5, which tells below which of the two empty boxes the
  // union returned.
  emptyElsewhere.setEmpty();
  const BoundingBox u = BoundingBox::unite(empty, emptyElsewhere);
  EXPECT_TRUE(u.empty);
  EXPECT_EQ(u.min.x, 5);  // the other box as it stands
  const BoundingBox a(Point3(0, 0, 0), Point3(1, 1, 1)), b(Point3(-1, 2, 0), Point3(0, 3, 4));
  const BoundingBox ab = BoundingBox::unite(a, b);
  EXPECT_EQ(ab.min.x, -1);
  EXPECT_EQ(ab.max.y, 3);
  EXPECT_EQ(ab.max.z, 4);
  EXPECT_EQ(BoundingBox::unite(a, empty).max.x, 1);
}

TEST(BoundingBoxTest, ExtendingAnEmptyBoxGivesAPointBox) {
  BoundingBox box;
  box.extend(Point3(2, 3, 4));
  EXPECT_FALSE(box.empty);
  EXPECT_EQ(box.min.x, 2);
  EXPECT_EQ(box.max.x, 2);
  box.extend(Point3(-1, 5, 4));
  EXPECT_EQ(box.min.x, -1);
  EXPECT_EQ(box.max.y, 5);
}

TEST(BoundingBoxTest, CornersPickMinimumForSetBits) {
  const BoundingBox box(Point3(0, 0, 0), Point3(1, 2, 3));
  // In the index, the bit worth 4 picks the minimum of x, 2 that of y and 1 that of z: 5 = 4 + 1
  // gives (0, 2, 0).
  const Point3 kCorners[] = {{1, 2, 3}, {1, 2, 0}, {1, 0, 3}, {1, 0, 0}, {0, 2, 3}, {0, 2, 0}, {0, 0, 3}, {0, 0, 0}};
  for (int i = 0; i < 8; i++) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(box.corner(i) == kCorners[i]);
  }
  EXPECT_TRUE(box.corner(8) == Point3(0, 0, 0));
  // An index out of range gives the origin, which is no corner of this box and so cannot be
  // mistaken for one.
  EXPECT_TRUE(BoundingBox(Point3(5, 5, 5), Point3(6, 6, 6)).corner(-1) == Point3(0, 0, 0));
}

TEST(BoundingBoxTest, ContainsAndOverlapsWithinTheTolerance) {
  const BoundingBox box(Point3(0, 0, 0), Point3(1, 1, 1));
  EXPECT_TRUE(box.containsPoint(Point3(1, 0.5, 0)));
  EXPECT_FALSE(box.containsPoint(Point3(1 + 1e-9, 0.5, 0)));
  // A point 1e-9 outside fails the exact test above but passes within 1e-7.
  EXPECT_TRUE(box.containsPoint(Point3(1 + 1e-9, 0.5, 0), Tolerance{true, 1e-7, 0}));
  EXPECT_TRUE(box.overlaps(BoundingBox(Point3(1, 1, 1), Point3(2, 2, 2))));  // touching
  EXPECT_FALSE(box.overlaps(BoundingBox(Point3(1.5, 0, 0), Point3(2, 1, 1))));
  EXPECT_FALSE(box.overlaps(Point3(-2, -2, -2), Point3(-1, 0.5, 0.5)));
  EXPECT_TRUE(box.overlaps(Point3(-2, -2, -2), Point3(-1e-9, 0.5, 0.5), Tolerance{true, 1e-7, 0}));
}

TEST(TriangleTest, InitClearsTheColourAndEdgesAreIndexed) {
  Triangle t;
  t.setColour(0.5f, 0, 0, 1);
  ASSERT_TRUE(t.colour());
  EdgeTriangles edge;
  // The triangle keeps the pointer and not a copy, so edge has to live as long as it is used.
  t.setEdge(1, &edge);
  t.init({4, 5, 6});
  EXPECT_FALSE(t.colour());
  EXPECT_EQ(t.vertex(0), 4u);
  EXPECT_EQ(t.vertex(2), 6u);
  EXPECT_EQ(t.edge(1), &edge);  // edges are kept
  EXPECT_EQ(t.edge(3), nullptr);
}

TEST(EdgeTrianglesTest, OtherTriangleWalksTheSetInOrder) {
  EdgeTriangles edge;
  edge.insert(7);
  EXPECT_FALSE(edge.otherTriangle(7));
  edge.insert(3);
  edge.insert(7);
  EXPECT_EQ(edge.size(), 2u);
  EXPECT_EQ(edge.otherTriangle(3), 7u);
  EXPECT_EQ(edge.otherTriangle(7), 3u);
  EXPECT_FALSE(edge.otherTriangle(5));
  edge.insert(5);
  // The ids run in ascending order and wrap round: 3, 5, 7 and back to 3. A lone id, or one
  // outside the set, has no other triangle.
  EXPECT_EQ(edge.otherTriangle(3), 5u);
  EXPECT_EQ(edge.otherTriangle(5), 7u);
  EXPECT_EQ(edge.otherTriangle(7), 3u);
  edge.erase(5);
  edge.erase(42);
  EXPECT_EQ(edge.triangles(), (std::vector<TriangleId>{3, 7}));
}

}  // namespace
}  // namespace qvd::CT_Geometry
