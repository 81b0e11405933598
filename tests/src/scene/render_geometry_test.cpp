#include "scene/ORenderGeometryWithNormals.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <gtest/gtest.h>
#include <vector>

#include "openmesh/tri_mesh.h"

namespace {

using geode::Vec3;
using geode::Vec3i;

Vec3 normalOf(const qvd::OVertexWithNormal& v) { return Vec3(v.normal[0], v.normal[1], v.normal[2]); }
Vec3 positionOf(const qvd::OVertexWithNormal& v) { return Vec3(v.position[0], v.position[1], v.position[2]); }

TEST(RenderGeometryTest, CubeKeepsItsFaceNormalsWhenSmoothed) {
  geode::TriMesh cube;
  cube.add_box(Vec3(0, 0, 0), Vec3(2, 3, 4));
  ASSERT_EQ(cube.n_faces(), 12u);
  for (int mode : {ORenderGeometryWithNormals::SmoothNormals, ORenderGeometryWithNormals::FlatNormals}) {
    SCOPED_TRACE(mode);
    ORenderGeometryWithNormals geometry;
    geometry.setMesh(cube, mode);
    ASSERT_EQ(geometry.vertexCount(), 36);
    const auto& vertices = geometry.vertices();
    for (int f = 0; f < 12; f++) {
      const Vec3 a = positionOf(vertices[3 * f]), b = positionOf(vertices[3 * f + 1]),
                 c = positionOf(vertices[3 * f + 2]);
      const Vec3 faceNormal = normalized(cross(b - a, c - a));
      for (int k = 0; k < 3; k++) {
        const auto& v = vertices[3 * f + k];
        EXPECT_LT(magnitude(normalOf(v) - faceNormal), 1e-7) << "face " << f << " corner " << k;
        EXPECT_EQ(v.position[3], 1.0f);
        EXPECT_EQ(v.normal[3], 0.0f);
      }
    }
  }
}

// A unit icosahedron split `levels` times, its points pushed onto the sphere:
// 20 * 4^levels evenly sized triangles sharing their corners.
void icosphere(int levels, std::vector<Vec3i>& triangles, std::vector<Vec3>& points) {
  const double t = (1 + std::sqrt(5.0)) / 2;
  points = {Vec3(-1, t, 0), Vec3(1, t, 0), Vec3(-1, -t, 0), Vec3(1, -t, 0),
            Vec3(0, -1, t), Vec3(0, 1, t), Vec3(0, -1, -t), Vec3(0, 1, -t),
            Vec3(t, 0, -1), Vec3(t, 0, 1), Vec3(-t, 0, -1), Vec3(-t, 0, 1)};
  for (Vec3& p : points) p = normalized(p);
  triangles = {Vec3i(0, 11, 5), Vec3i(0, 5, 1),  Vec3i(0, 1, 7),   Vec3i(0, 7, 10), Vec3i(0, 10, 11),
               Vec3i(1, 5, 9),  Vec3i(5, 11, 4), Vec3i(11, 10, 2), Vec3i(10, 7, 6), Vec3i(7, 1, 8),
               Vec3i(3, 9, 4),  Vec3i(3, 4, 2),  Vec3i(3, 2, 6),   Vec3i(3, 6, 8),  Vec3i(3, 8, 9),
               Vec3i(4, 9, 5),  Vec3i(2, 4, 11), Vec3i(6, 2, 10),  Vec3i(8, 6, 7),  Vec3i(9, 8, 1)};
  for (int level = 0; level < levels; level++) {
    std::map<std::pair<int, int>, int> midpoints;
    const auto midpoint = [&](int a, int b) {
      const auto key = std::minmax(a, b);
      const auto it = midpoints.find(key);
      if (it != midpoints.end()) return it->second;
      points.push_back(normalized(points[a] + points[b]));
      return midpoints[key] = int(points.size()) - 1;
    };
    std::vector<Vec3i> finer;
    for (const Vec3i& f : triangles) {
      const int ab = midpoint(f.x, f.y), bc = midpoint(f.y, f.z), ca = midpoint(f.z, f.x);
      finer.insert(finer.end(), {Vec3i(f.x, ab, ca), Vec3i(f.y, bc, ab), Vec3i(f.z, ca, bc), Vec3i(ab, bc, ca)});
    }
    triangles = std::move(finer);
  }
}

// Corner-angle weights on an irregular tessellation are accurate to first
// order in the edge length: 1.3e-3 at 20480 triangles, half that at 81920.
TEST(RenderGeometryTest, FineSphereGetsRadialNormals) {
  const Vec3 centre(1, 2, 3);
  for (auto [levels, tolerance] : {std::pair(5, 1.5e-3), std::pair(6, 1e-3)}) {
    SCOPED_TRACE(levels);
    std::vector<Vec3i> triangles;
    std::vector<Vec3> points;
    icosphere(levels, triangles, points);
    for (Vec3& p : points) p = centre + 10 * p;
    ORenderGeometryWithNormals geometry;
    geometry.setTriangles(triangles, points, ORenderGeometryWithNormals::SmoothNormals);
    ASSERT_EQ(geometry.vertexCount(), 3 * int(triangles.size()));
    double worst = 0;
    for (const auto& v : geometry.vertices())
      worst = std::max(worst, magnitude(normalOf(v) - normalized(positionOf(v) - centre)));
    EXPECT_LT(worst, tolerance);
  }
}

TEST(RenderGeometryTest, DegenerateTrianglesGetTheFirstAxis) {
  const std::vector<Vec3> points = {Vec3(0, 0, 0), Vec3(1, 1, 1), Vec3(2, 2, 2), Vec3(5, 0, 0)};
  const std::vector<Vec3i> triangles = {Vec3i(0, 1, 2), Vec3i(0, 3, 3)};
  for (int mode : {ORenderGeometryWithNormals::SmoothNormals, ORenderGeometryWithNormals::FlatNormals}) {
    SCOPED_TRACE(mode);
    ORenderGeometryWithNormals geometry;
    geometry.setTriangles(triangles, points, mode);
    ASSERT_EQ(geometry.vertexCount(), 6);
    for (const auto& v : geometry.vertices()) EXPECT_EQ(normalOf(v), Vec3(1, 0, 0));
  }
}

TEST(RenderGeometryTest, SmoothingStopsAtCreasesButCrossesGentleFolds) {
  // Two triangles sharing the edge (0, 1), folded by the given angle.
  for (double fold : {0.3, 0.9}) {
    SCOPED_TRACE(fold);
    const std::vector<Vec3> points = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0.5, 1, 0),
                                      Vec3(0.5, -std::cos(fold), -std::sin(fold))};
    const std::vector<Vec3i> triangles = {Vec3i(0, 1, 2), Vec3i(1, 0, 3)};
    ORenderGeometryWithNormals geometry;
    geometry.setTriangles(triangles, points, ORenderGeometryWithNormals::SmoothNormals);
    const Vec3 first = normalOf(geometry.vertices()[0]);  // corner at point 0, face 0
    const double fromFace = std::acos(std::min(1.0, first.z));
    if (fold < 0.6) EXPECT_GT(fromFace, 0.05);  // bent towards the other face
    else EXPECT_LT(fromFace, 1e-7);             // a crease keeps the face's own
  }
}

TEST(RenderGeometryTest, OnlyLiveMeshFacesAndKnownModesAreBuilt) {
  geode::TriMesh cube;
  cube.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  cube.delete_faces({geode::TriMesh::FaceHandle(0), geode::TriMesh::FaceHandle(5)});
  ORenderGeometryWithNormals geometry;
  int changes = 0;
  QObject::connect(&geometry, &OBaseRenderGeometry::dataChanged, [&] { changes++; });
  geometry.setMesh(cube, ORenderGeometryWithNormals::FlatNormals);
  EXPECT_EQ(geometry.vertexCount(), 30);
  EXPECT_EQ(changes, 1);
  geometry.setMesh(cube, 2);
  EXPECT_EQ(geometry.vertexCount(), 30);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(geometry.vertexSize(), 32);
  EXPECT_EQ(geometry.byteSize(), 30 * 32);
}

TEST(RenderGeometryTest, TrianglesOutsideThePointsAreLeftOut) {
  const std::vector<Vec3> points = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
  const std::vector<Vec3i> triangles = {Vec3i(0, 1, 2), Vec3i(0, 1, 7), Vec3i(-1, 1, 2)};
  ORenderGeometryWithNormals geometry;
  geometry.setTriangles(triangles, points, ORenderGeometryWithNormals::SmoothNormals);
  ASSERT_EQ(geometry.vertexCount(), 3);
  EXPECT_EQ(normalOf(geometry.vertices()[2]), Vec3(0, 0, 1));
}

TEST(RenderGeometryTest, VertexLayoutIsPositionThenNormal) {
  const OVertexAttributes layout = qvd::OVertexWithNormal::attributes();
  ASSERT_EQ(layout.size(), 2u);
  EXPECT_STREQ(layout[0].name, "position");
  EXPECT_EQ(layout[0].tupleSize, 4);
  EXPECT_EQ(layout[0].type, GLenum(GL_FLOAT));
  EXPECT_FALSE(layout[0].normalized);
  EXPECT_EQ(layout[0].stride, 32u);
  EXPECT_EQ(layout[0].offset, 0u);
  EXPECT_STREQ(layout[1].name, "normal");
  EXPECT_EQ(layout[1].stride, 32u);
  EXPECT_EQ(layout[1].offset, 16u);
}

}  // namespace
