#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

#include "scene/OMeshModel.h"
#include "scene/OSceneOptions.h"
#include "scene_test_nodes.h"
#include "scene_test_support.h"

namespace {

using geode::Frame3;
using geode::Rotation;
using geode::Vec3;

std::shared_ptr<CallbackSceneNode> node(const char* name = "node") {
  return std::make_shared<CallbackSceneNode>(CallbackSceneNode::Update(), QString::fromLatin1(name));
}

TEST(SceneNodeTest, FramesComposeAndPropagateThroughThreeLevels) {
  const auto root = node("root"), middle = node("middle"), leaf = node("leaf");
  root->addChild(middle);
  middle->addChild(leaf);
  middle->setLocalTranslation(Vec3(1, 0, 0));
  leaf->setLocalFrame(Frame3(Vec3(0, 2, 0), Rotation<Vec3>::about_x(kPi / 2)));
  QSignalSpy rootSpy(root.get(), &OSceneNode::cumulativeTransformChanged);
  QSignalSpy middleSpy(middle.get(), &OSceneNode::cumulativeTransformChanged);
  QSignalSpy leafSpy(leaf.get(), &OSceneNode::cumulativeTransformChanged);

  root->setLocalFrame(Frame3(Vec3(10, 0, 0), Rotation<Vec3>::about_z(kPi / 2)));
  EXPECT_EQ(rootSpy.count(), 1);
  EXPECT_EQ(middleSpy.count(), 1);
  EXPECT_EQ(leafSpy.count(), 1);
  // Root turns x into y: the middle sits at (10, 1, 0), the leaf 2 along -x from it.
  expectNear(middle->cachedCumulativeFrame().t, Vec3(10, 1, 0));
  expectNear(leaf->cachedCumulativeFrame().t, Vec3(8, 1, 0));
  const Frame3 fresh = leaf->cumulativeFrame();
  expectNear(fresh.t, leaf->cachedCumulativeFrame().t);
  EXPECT_TRUE(isSameFrame(fresh, leaf->cachedCumulativeFrame()));
  // The leaf's own x axis turns with the root only; its y axis goes to +z, then stays.
  expectNear(leaf->cumulativeFrame().rotate(Vec3(1, 0, 0)), Vec3(0, 1, 0));
  expectNear(leaf->cumulativeFrame().rotate(Vec3(0, 1, 0)), Vec3(0, 0, 1));

  // An equal frame stops at once.
  root->setLocalFrame(Frame3(Vec3(10, 0, 0), Rotation<Vec3>::about_z(kPi / 2)));
  EXPECT_EQ(leafSpy.count(), 1);
}

TEST(SceneNodeTest, MinusQIsTheSameRotationAndEmitsNothing) {
  const auto n = node();
  const auto q = Rotation<Vec3>::from_quaternion(geode::Vector<double, 4>(0.5, 0.5, -0.5, 0.5));
  n->setLocalRotation(q);
  QSignalSpy transformSpy(n.get(), &OSceneNode::cumulativeTransformChanged);
  QSignalSpy invalidatedSpy(n.get(), &OSceneNode::invalidated);
  n->setLocalRotation(Rotation<Vec3>::from_quaternion(-q.quaternion()));
  EXPECT_EQ(transformSpy.count(), 0);
  EXPECT_EQ(invalidatedSpy.count(), 0);
  EXPECT_EQ(n->localFrame().r, q);
}

TEST(SceneNodeTest, OnlyAChangedOpacityInvalidates) {
  const auto n = node();
  QSignalSpy spy(n.get(), &OSceneNode::invalidated);
  n->setHidden(true);
  EXPECT_TRUE(n->isHidden());
  n->setHidden(false);
  n->setOpacity(1.0f);
  EXPECT_EQ(spy.count(), 0);
  n->setOpacity(0.5f);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_FALSE(n->isOpaque());
  n->setOpacity(std::nanf(""));
  n->setOpacity(std::nanf(""));
  EXPECT_EQ(spy.count(), 3);
}

// A 10 mm cube at the origin as pick mesh.
std::shared_ptr<CallbackSceneNode> cubeNode() {
  const auto n = node("cube");
  n->setPickMesh(std::make_unique<OMeshModel>(Vec3(0, 0, 0), Vec3(10, 10, 10)));
  return n;
}

TEST(SceneNodeTest, ZeroOpacityHidesAndStopsPicking) {
  const auto n = cubeNode();
  const geode::Ray<Vec3> down(Vec3(5, 5, 100), Vec3(0, 0, -1));
  expectNear(n->intersectRay(down), Vec3(5, 5, 10));
  n->setOpacity(0.0f);
  EXPECT_TRUE(n->isHidden());
  EXPECT_TRUE(std::isnan(n->intersectRay(down).x));
  n->setOpacity(1.0f);
  n->setHidden(true);
  EXPECT_TRUE(std::isnan(n->intersectRay(down).x));
  n->setHidden(false);
  EXPECT_TRUE(std::isnan(n->intersectRay(geode::Ray<Vec3>(Vec3(50, 5, 100), Vec3(0, 0, -1))).x));
}

TEST(SceneNodeTest, RayHitsComeBackInSceneCoordinatesUnderARotatedFrame) {
  const auto parent = node("parent"), cube = cubeNode();
  parent->addChild(cube);
  parent->setLocalFrame(Frame3(Vec3(100, 0, 0), Rotation<Vec3>::about_z(kPi / 2)));
  cube->setLocalTranslation(Vec3(0, 0, 5));
  // In the scene the cube spans x 90..100, y 0..10, z 5..15.
  expectNear(cube->intersectRay(geode::Ray<Vec3>(Vec3(95, 3, 100), Vec3(0, 0, -1))), Vec3(95, 3, 15));
  expectNear(cube->intersectRay(geode::Ray<Vec3>(Vec3(50, 3, 10), Vec3(1, 0, 0))), Vec3(90, 3, 10));
  EXPECT_TRUE(std::isnan(cube->intersectRay(geode::Ray<Vec3>(Vec3(105, 3, 100), Vec3(0, 0, -1))).x));
  EXPECT_TRUE(std::isnan(node()->intersectRay(geode::Ray<Vec3>(Vec3(0, 0, 0), Vec3(1, 0, 0))).y));
}

TEST(SceneNodeTest, ReparentingMovesTheTransformConnection) {
  const auto first = node("first"), second = node("second"), child = node("child");
  first->addChild(child);
  first->removeChild(child);
  second->addChild(child);
  first->setLocalTranslation(Vec3(5, 0, 0));
  expectNear(child->cachedCumulativeFrame().t, Vec3(0, 0, 0));
  second->setLocalTranslation(Vec3(0, 7, 0));
  expectNear(child->cachedCumulativeFrame().t, Vec3(0, 7, 0));
  EXPECT_EQ(child->parentNode(), second);

  // Moved straight on, without removeChild.
  child->setParentNode(first);
  expectNear(child->cachedCumulativeFrame().t, Vec3(5, 0, 0));
  second->setLocalTranslation(Vec3(0, 8, 0));
  expectNear(child->cachedCumulativeFrame().t, Vec3(5, 0, 0));
}

TEST(SceneNodeTest, RemoveChildClearsTheParentOfANodeThatIsNoChild) {
  const auto parent = node("parent"), other = node("other"), stranger = node("stranger");
  other->addChild(stranger);
  QSignalSpy spy(parent.get(), &OSceneNode::structureInvalidated);
  parent->removeChild(stranger);
  EXPECT_EQ(stranger->parentNode(), nullptr);
  EXPECT_EQ(spy.count(), 1);
  // Without a live parent the cumulative frame is the local one.
  stranger->setLocalTranslation(Vec3(1, 2, 3));
  EXPECT_TRUE(isSameFrame(stranger->cumulativeFrame(), stranger->localFrame()));
}

TEST(SceneNodeTest, AddChildOnAnUnownedParentThrowsBeforeAnyChange) {
  CallbackSceneNode unowned;
  const auto child = node("child");
  EXPECT_THROW(unowned.addChild(child), std::bad_weak_ptr);
  EXPECT_TRUE(unowned.children().isEmpty());
  EXPECT_EQ(child->parentNode(), nullptr);
}

TEST(SceneNodeTest, WorldBoundingBoxesThroughTheLocalFrame) {
  const auto n = node();
  n->setLocalTranslation(Vec3(1, 2, 3));
  EXPECT_TRUE(n->worldBoundingBox().empty());
  n->setBoundingBox(geode::Box3(Vec3(0, 0, 0), Vec3(10, 20, 30)));
  n->setLocalFrame(Frame3(Vec3(1, 2, 3), Rotation<Vec3>::about_z(kPi / 2)));
  const geode::Box3 world = n->worldBoundingBox();
  expectNear(world.min, Vec3(-19, 2, 3));
  expectNear(world.max, Vec3(1, 12, 33));
}

TEST(SceneNodeTest, CameraMatricesFollowTheCachedFrame) {
  const auto n = node();
  n->setLocalTranslation(Vec3(3, 4, 5));
  OSceneOptions options;
  options.camera = std::make_shared<OCamera>(0, 0, 30, 0, 10, 200);
  n->updateCameraMatrices(options);
  const OMatrix4 expected = options.camera->viewMatrix() * n->cachedCumulativeFrame().matrix();
  for (int k = 0; k < 16; k++) EXPECT_DOUBLE_EQ(n->modelViewMatrix().data()[k], expected.data()[k]);
  for (int k = 0; k < 16; k++)
    EXPECT_DOUBLE_EQ(n->projectionMatrix().data()[k], options.camera->projectionMatrix().data()[k]);
}

}  // namespace
