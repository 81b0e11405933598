// The face tree against brute force over every face: first hits and all hits
// of random rays, inside/outside of random points, nearest points.
#include <cmath>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "mesh_test_support.h"
#include "openmesh/tri_mesh.h"

namespace geode {
namespace {

using FaceHandle = OpenMesh::FaceHandle;

// A ray's crossing of a closed triangle by plane and edge signs (not the
// method under test); NaN when it misses. Near tells whether the crossing
// lies within 1e-7 of the triangle's border, where both answers are fair.
double oracle_crossing(const Triangle<Vec3>& t, const Vec3& start, const Vec3& direction, bool& near) {
  const Vec3 n = cross(t.x1 - t.x0, t.x2 - t.x0);
  const double denominator = dot(n, direction);
  if (denominator == 0) return NAN;
  const double s = dot(n, t.x0 - start) / denominator;
  if (s < 0) return NAN;
  const Vec3 p = start + direction * s;
  const Vec3 corners[3] = {t.x0, t.x1, t.x2};
  bool inside = true;
  for (int i = 0; i < 3; i++) {
    const Vec3 a = corners[i], b = corners[(i + 1) % 3];
    const double side = dot(cross(b - a, p - a), n) / magnitude(n) / magnitude(b - a);
    if (std::abs(side) < 1e-7) near = true;
    if (side < 0) inside = false;
  }
  return inside ? s : NAN;
}

// Winding number by solid angles (van Oosterom and Strackee).
double winding_number(const TriMesh& mesh, const Vec3& p) {
  double sum = 0;
  for (int f = 0; f < int(mesh.n_faces()); f++) {
    const Triangle<Vec3> t = mesh.triangle(FaceHandle(f));
    const Vec3 a = t.x0 - p, b = t.x1 - p, c = t.x2 - p;
    const double la = magnitude(a), lb = magnitude(b), lc = magnitude(c);
    sum += 2 * std::atan2(dot(a, cross(b, c)),
                          la * lb * lc + dot(a, b) * lc + dot(b, c) * la + dot(c, a) * lb);
  }
  return sum / (4 * M_PI);
}

struct Shape {
  const char* name;
  std::function<void(TriMesh&)> build;
};

const Shape kShapes[] = {
    {"sphere", [](TriMesh& m) { m.add_sphere(Vec3(0.1, -0.2, 0.3), 1.5, 24); }},
    {"torus", [](TriMesh& m) { test::add_torus(m, Vec3(0, 0, 0), 1.5, 0.5, 32, 16); }},
    {"box", [](TriMesh& m) { m.add_box(Vec3(-1, -1.5, -0.5), Vec3(1, 1.5, 0.5)); }},
    {"box, sphere and torus apart", [](TriMesh& m) {
       m.add_box(Vec3(-4, -1, -1), Vec3(-2.5, 1, 1));
       m.add_sphere(Vec3(0, 0, 0), 1, 16);
       test::add_torus(m, Vec3(4, 0, 0), 1.2, 0.4, 24, 12);
     }},
};

TEST(TriMeshFaceTreeTest, RayHitsAgreeWithBruteForce) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-6, 6), unit(-1, 1);
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    TriMesh mesh;
    shape.build(mesh);
    const auto tree = mesh.face_tree();
    int hit_rays = 0;
    for (int i = 0; i < 400; i++) {
      const Vec3 start(coordinate(random), coordinate(random) / 2, coordinate(random) / 3);
      // Half the rays aim at the middle, so that most of them hit.
      const Vec3 direction = i % 2 ? Vec3(unit(random), unit(random), unit(random))
                                   : -start + Vec3(unit(random), unit(random), unit(random));
      const Ray<Vec3> ray(start, direction);
      bool near = false;
      std::vector<Tuple<double, int>> expected;
      for (int f = 0; f < int(mesh.n_faces()); f++) {
        const double s = oracle_crossing(mesh.triangle(FaceHandle(f)), ray.start, ray.direction, near);
        if (!std::isnan(s)) expected.push_back(Tuple<double, int>(s, f));
      }
      if (near) continue;  // grazes an edge: either answer is fair
      std::sort(expected.begin(), expected.end(),
                [](const auto& a, const auto& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
      const auto all = tree->intersections(ray, 0);
      ASSERT_EQ(all.size(), int(expected.size())) << "ray " << i;
      for (int k = 0; k < all.size(); k++) {
        EXPECT_EQ(all[k].y, expected[k].y);
        EXPECT_NEAR(all[k].x, expected[k].x, 1e-9);
      }
      const auto first = tree->first_intersection(ray);
      if (expected.empty()) {
        EXPECT_EQ(first.y, -1);
        continue;
      }
      hit_rays++;
      EXPECT_EQ(first.y, expected[0].y);
      EXPECT_NEAR(first.x, expected[0].x, 1e-9);
      // A shorter ray ends before the first hit.
      EXPECT_EQ(tree->first_intersection(Ray<Vec3>(start, direction, expected[0].x * 0.999)).y, -1);
    }
    EXPECT_GT(hit_rays, 100);
  }
}

TEST(TriMeshFaceTreeTest, InsideAgreesWithTheWindingNumber) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(-5.5, 5.5);
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    TriMesh mesh;
    shape.build(mesh);
    const auto tree = mesh.face_tree();
    int inside = 0;
    for (int i = 0; i < 400; i++) {
      const Vec3 p(coordinate(random), coordinate(random) / 3, coordinate(random) / 4);
      if (tree->closest_point(p).x == p || magnitude(tree->closest_point(p).x - p) < 1e-6) continue;
      const bool expected = std::abs(winding_number(mesh, p)) > 0.5;
      EXPECT_EQ(tree->inside(p), expected) << p;
      inside += expected;
    }
    EXPECT_GT(inside, 5);
  }
  // Points on the axis planes of a box meet its edges and corners head on.
  TriMesh box;
  box.add_box(Vec3(0, 0, 0), Vec3(2, 2, 2));
  const auto tree = box.face_tree();
  EXPECT_TRUE(tree->inside(Vec3(1, 1, 1)));
  EXPECT_FALSE(tree->inside(Vec3(3, 1, 1)));
  EXPECT_FALSE(tree->inside(Vec3(-1, 0, 0)));
  EXPECT_TRUE(tree->inside(Vec3(1, 1, 1.999)));
}

TEST(TriMeshFaceTreeTest, ClosestPointAgreesWithBruteForce) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> coordinate(-5, 5);
  TriMesh mesh;
  kShapes[3].build(mesh);
  const auto tree = mesh.face_tree();
  for (int i = 0; i < 200; i++) {
    const Vec3 p(coordinate(random), coordinate(random), coordinate(random));
    double best = INFINITY;
    for (int f = 0; f < int(mesh.n_faces()); f++) best = std::min(best, mesh.triangle(FaceHandle(f)).distance(p));
    const auto [point, face] = tree->closest_point(p);
    ASSERT_GE(face, 0);
    EXPECT_NEAR(magnitude(point - p), best, 1e-12);
    EXPECT_NEAR(mesh.triangle(FaceHandle(face)).distance(point), 0, 1e-12);
  }
  EXPECT_EQ(tree->closest_point(Vec3(0, 0, 10), 1).y, -1);
}

TEST(TriMeshFaceTreeTest, ThicknessCatchesRaysPassingNearAnEdge) {
  TriMesh box;
  box.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  const auto tree = box.face_tree();
  // Passes 5e-7 beyond the edge x = 1, z = 1, along y.
  const Ray<Vec3> ray(Vec3(1 + 5e-7, -1, 1 + 1e-7), Vec3(0, 1, 0));
  EXPECT_TRUE(tree->intersections(ray, 0).empty());
  const auto hits = tree->intersections(ray, 1e-6);
  ASSERT_FALSE(hits.empty());
  EXPECT_NEAR(hits[0].x, 1, 1e-6);  // nearest the corner where the edge starts
  EXPECT_EQ(tree->first_intersection(ray, 1e-6).y, hits[0].y);
  // A ray that starts on a face hits it at once.
  EXPECT_NEAR(tree->first_intersection(Ray<Vec3>(Vec3(0.5, 0.5, 1), Vec3(0, 0, 1)), 1e-9).x, 0, 1e-12);
}

TEST(TriMeshFaceTreeTest, EdgeTreeFindsTheNearestEdge) {
  TriMesh box;
  box.add_box(Vec3(0, 0, 0), Vec3(1, 2, 3));
  const auto [point, edge] = box.edge_tree()->closest_point(Vec3(1.5, -0.5, 1.5));
  EXPECT_EQ(point, Vec3(1, 0, 1.5));
  const auto ends = box.edge_elements()[edge];
  EXPECT_EQ(box.X()[ends.x].x, 1);
  EXPECT_EQ(box.X()[ends.x].y, 0);
}

}  // namespace
}  // namespace geode
