/*
 * Checks on a live GL context that geometry objects fill vertex buffers of the right size and that
 * the drawn result has the right colour. Geometry makes a vertex state, the state must be
 * initialised before upload, and a bound material is needed while it draws. The early tests read
 * buffer sizes and counts back from the state. The last one renders a cube and compares one pixel
 * with the Phong formula evaluated on the CPU.
 */
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "openmesh/tri_mesh.h"
#include "scene/OCamera.h"
#include "scene/ORenderGeometryWithNormals.h"
#include "scene/ORenderMaterial.h"
#include "scene/PhongMaterial.h"
#include "support/gl_test_context.h"
#include "phong_reference.h"

namespace {

using geode::Vec3;

class RenderGeometryGlTest : public GlTest {};

// A vertex of another layout: a state made for it refuses normal vertices.
struct PointVertex {
  float position[4];
  // Four floats make a stride of 16 bytes, with the position at offset 0.
  static OVertexAttributes attributes() { return {{"position", 4, GL_FLOAT, false, 16, 0}}; }
};

// GL answers the size of the bound buffer only.
int boundSize(QOpenGLBuffer& buffer) {
  // A failed bind gives -1, which keeps it apart from the 0 of a buffer that exists but is empty.
  if (!buffer.bind()) return -1;
  const int size = buffer.size();
  buffer.release();
  return size;
}

// Narrows the entries to float in the order data() holds them; nothing is transposed here.
std::array<float, 16> rowMajor(const OMatrix4& m) {
  std::array<float, 16> values;
  for (int k = 0; k < 16; k++) values[k] = float(m.data()[k]);
  return values;
}

TEST_F(RenderGeometryGlTest, EmptyGeometryUploadsNothingAndDraws) {
  ORenderGeometryWithNormals geometry;
  const auto state = geometry.createVertexState();
  ASSERT_TRUE(state->initialize());
  ASSERT_TRUE(geometry.upload(*state));
  // The cast is unchecked. It holds because this state came from geometry whose vertex type is
  // OVertexWithNormal.
  auto& buffers = static_cast<OVertexStateOverride<qvd::OVertexWithNormal>&>(*state).buffers();
  EXPECT_EQ(buffers.vertexCount, 0);
  EXPECT_EQ(boundSize(buffers.vertexBuffer), 0);
  const auto material = phongMaterial(4);
  material->prepare();
  ASSERT_TRUE(material->bind());
  EXPECT_TRUE(state->draw(GL_TRIANGLES));
  material->release();
}

TEST_F(RenderGeometryGlTest, UploadNeedsAStateOfItsVertexType) {
  ORenderGeometry<PointVertex> points;
  points.setVertices({{{0, 0, 0, 1}}, {{1, 0, 0, 1}}});
  ORenderGeometryWithNormals normals;
  const auto pointState = points.createVertexState();
  ASSERT_TRUE(pointState->initialize());
  EXPECT_FALSE(normals.upload(*pointState));
  EXPECT_TRUE(points.upload(*pointState));
  // Two vertices of 16 bytes each.
  EXPECT_EQ(points.byteSize(), 32);
  EXPECT_EQ(pointState->attributes().size(), 1u);
}

TEST_F(RenderGeometryGlTest, IndexedBuffersDrawOncePerCallableAndClear) {
  geode::TriMesh cube;
  cube.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  ORenderGeometryWithNormals geometry;
  geometry.setMesh(cube, ORenderGeometryWithNormals::FlatNormals);
  const auto state = geometry.createVertexState();
  ASSERT_TRUE(state->initialize());
  ASSERT_TRUE(geometry.upload(*state));
  auto& buffers = static_cast<OVertexStateOverride<qvd::OVertexWithNormal>&>(*state).buffers();
  // Flat normals share no corners: 6 faces of 2 triangles with 3 corners each give 36 vertices, at
  // 32 bytes apiece.
  EXPECT_EQ(buffers.vertexCount, 36);
  EXPECT_EQ(boundSize(buffers.vertexBuffer), 36 * 32);
  const std::uint32_t indices[] = {0, 1, 2, 3, 4, 5};
  ASSERT_TRUE(buffers.uploadIndices(indices, 6));
  EXPECT_EQ(buffers.indexCount, 6);

  const auto material = phongMaterial(4);
  material->prepare();
  ASSERT_TRUE(material->bind());
  int calls = 0;
  EXPECT_TRUE(state->drawEach(GL_TRIANGLES, {[&] { calls++; }, [&] { calls++; }}));
  EXPECT_EQ(calls, 2);
  material->release();

  state->clear();
  EXPECT_EQ(buffers.vertexCount, 0);
  // No indices is -1, not 0. The buffer itself survives clear() with size 0; only release() ends
  // the initialised state, after which draw() reports failure.
  EXPECT_EQ(buffers.indexCount, -1);
  EXPECT_EQ(boundSize(buffers.vertexBuffer), 0);
  state->release();
  EXPECT_FALSE(buffers.initialized);
  EXPECT_FALSE(state->draw(GL_TRIANGLES));
}

TEST_F(RenderGeometryGlTest, FlatCubeShowsThePhongColourAtTheCentre) {
  GlTestContext& target = glContext();
  OCamera camera(0, 0, 0, 0, 0, 40);
  camera.setViewport(0, 0, 64, 64);
  geode::TriMesh cube;
  cube.add_box(Vec3(-10, -10, -10), Vec3(10, 10, 10));
  ORenderGeometryWithNormals geometry;
  geometry.setMesh(cube, ORenderGeometryWithNormals::FlatNormals);
  const auto state = geometry.createVertexState();
  ASSERT_TRUE(state->initialize());
  ASSERT_TRUE(geometry.upload(*state));

  const Vec3 light(30, -20, 60), eye = camera.eyePosition();
  const auto material = phongMaterial(4);
  material->prepare();
  ASSERT_TRUE(material->bind());
  // With an identity here the shader works in world coordinates, so light and eye go in
  // untransformed and the view matrix is folded into pMtx.
  material->setUniform("mvMtx", OUniformValue::mat4(rowMajor(OMatrix4::identity())));
  material->setUniform("pMtx", OUniformValue::mat4(rowMajor(camera.projectionMatrix() * camera.viewMatrix())));
  material->setUniform("lightPosWorld", OUniformValue::vec3(float(light.x), float(light.y), float(light.z)));
  material->setUniform("eyePosWorld", OUniformValue::vec3(float(eye.x), float(eye.y), float(eye.z)));
  material->setUniform("opacity", OUniformValue::scalar(1));
  auto& gl = target.gl();
  gl.glClearColor(0, 0, 0, 0);
  gl.glClearDepthf(1);
  gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.glEnable(GL_DEPTH_TEST);
  gl.glDepthFunc(GL_LESS);
  ASSERT_TRUE(state->draw(GL_TRIANGLES));
  material->release();

  // Framebuffer rows count from the bottom, window rows from the top.
  const auto rgba = target.pixel(32, 32);
  // Pixel 32 has its centre at 32.5, and flipping the row gives 64 - 32.5 = 31.5 in window
  // coordinates.
  const Vec3 onNearPlane = camera.unproject(Vec3(32.5, 64 - 32.5, 0));
  // Keeping x and y while setting z to the top face relies on sight lines parallel to the z axis.
  const Vec3 onTopFace(onNearPlane.x, onNearPlane.y, 10);
  const Vec3 expected = phongColour(materialPreset(4), onTopFace, Vec3(0, 0, 1), light, eye);
  for (int c = 0; c < 3; c++)
    EXPECT_NEAR(rgba[c], std::clamp(expected[c], 0.0, 1.0) * 255, 2.0) << "channel " << c;
  // Opacity 1 gives full alpha, whereas the clear colour has alpha 0.
  EXPECT_EQ(rgba[3], 255);
  // Outside the cube nothing was drawn.
  EXPECT_EQ(target.pixel(0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  state->release();
}

}  // namespace
