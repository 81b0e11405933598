/*
 * Checks how the stock nodes mirror a stock: its size becomes a pick mesh and its laminate a
 * material kind. Setting a stock connects the node to it and drops the one before. A change in the
 * stock only invalidates the node; mesh and kind are brought up to date by the next
 * synchronisation, so the tests change, synchronise and then look. Sizes that cannot be drawn must
 * settle instead of invalidating the node at each pass.
 */
#include <QSignalSpy>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "libraries/OLaminate.h"
#include "machine/OCylindricalStock.h"
#include "machine/OMillStock.h"
#include "scene/OCylindricalStockNode.h"
#include "scene/OMeshModel.h"
#include "scene/OMillScene.h"
#include "scene/ORenderNode.h"
#include "scene/OSceneOptions.h"
#include "scene/OStockNode.h"
#include "support/not_a_number.h"

namespace {

using geode::Vec3;

using test_support::kNaN;

class StockNodeTest : public ::testing::Test {
protected:
  // What the renderer does at a synchronisation.
  template<class Node> void synchronise(Node& node) { node.updateRenderNode(m_renderNode, m_options); }

  OMillScene m_scene;
  // Kept between calls, so a second synchronisation meets the render node that the first one left.
  std::shared_ptr<ORenderNode> m_renderNode;
  OSceneOptions m_options;
};

TEST_F(StockNodeTest, MaterialKindFollowsTheLaminateName) {
  struct Case {
    const char* name;  // null: no laminate
    int kind;
  };
  // The name must match exactly, including case: the lower-case spelling gets kind 0, just like an
  // unknown name or no laminate.
  const Case kCases[] = {{"Single-Sided FR-1", 8}, {"Double-Sided FR-1", 9}, {"single-sided fr-1", 0},
                         {"Aluminium", 0}, {nullptr, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name ? c.name : "none");
    // Declared before the stock, so it outlives the stock that points to it.
    OLaminate laminate;
    if (c.name) laminate.setName(QString::fromLatin1(c.name));
    OMillStock stock;
    stock.setLaminate(c.name ? &laminate : nullptr);
    auto node = std::make_shared<OStockNode>(&m_scene, "Stock");
    node->setStock(&stock);
    synchronise(*node);
    EXPECT_EQ(node->materialKind(), c.kind);
    // The static function must give the same answer as the node does after a synchronisation.
    EXPECT_EQ(OStockNode::materialKindForLaminate(c.name ? &laminate : nullptr), c.kind);
  }
}

TEST_F(StockNodeTest, ALaminateChangeAloneKeepsTheMesh) {
  OLaminate single, other;
  single.setName("Single-Sided FR-1");
  other.setName("Double-Sided FR-1");
  OMillStock stock;
  stock.setSize(Vec3(100, 50, 10));
  stock.setLaminate(&single);
  auto node = std::make_shared<OStockNode>(&m_scene, "Stock");
  node->setStock(&stock);
  synchronise(*node);
  // The address serves as the mesh's identity: the same pointer later on means that no new mesh
  // was built.
  const OMeshModel* mesh = node->pickMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->bounds().max, Vec3(100, 50, 10));

  QSignalSpy spy(node.get(), &OSceneNode::invalidated);
  stock.setLaminate(&other);
  EXPECT_EQ(spy.count(), 1);
  synchronise(*node);
  EXPECT_EQ(node->pickMesh(), mesh);
  EXPECT_EQ(node->materialKind(), 9);

  stock.setSize(Vec3(100, 50, 12));
  synchronise(*node);
  EXPECT_NE(node->pickMesh(), mesh);
  EXPECT_EQ(node->pickMesh()->bounds().max, Vec3(100, 50, 12));
  EXPECT_EQ(node->stockSize(), Vec3(100, 50, 12));
}

TEST_F(StockNodeTest, TheSameStockTwiceDoesNothingAndAnotherOfEqualSizeInvalidates) {
  OMillStock first, second;
  auto node = std::make_shared<OStockNode>(&m_scene, "Stock");
  QSignalSpy spy(node.get(), &OSceneNode::invalidated);
  node->setStock(&first);
  node->setStock(&first);
  EXPECT_EQ(spy.count(), 1);
  // With equal sizes a comparison by size would see no difference, so the node has to notice that
  // the stock itself is another one.
  ASSERT_EQ(first.size(), second.size());
  node->setStock(&second);
  EXPECT_EQ(spy.count(), 2);
  // The first stock no longer reaches the node.
  first.setSize(Vec3(1, 2, 3));
  EXPECT_EQ(spy.count(), 2);
}

TEST_F(StockNodeTest, WithoutStockOnlyTheLossInvalidates) {
  OMillStock stock;
  auto node = std::make_shared<OStockNode>(&m_scene, "Stock");
  node->setStock(&stock);
  synchronise(*node);
  ASSERT_NE(node->pickMesh(), nullptr);
  node->setStock(nullptr);
  // The spy starts after the stock is taken away, so the one signal it counts comes from the
  // synchronisation that finds the loss.
  QSignalSpy spy(node.get(), &OSceneNode::invalidated);
  synchronise(*node);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(node->pickMesh(), nullptr);
  EXPECT_TRUE(std::isnan(node->stockSize().x));
  EXPECT_TRUE(node->worldBoundingBox().empty());
  // Further passes without a stock find nothing new. A signal from each of them would keep asking
  // for another redraw.
  synchronise(*node);
  synchronise(*node);
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(StockNodeTest, SizesWithAZeroOrNaNDrawNothingAndSettle) {
  const Vec3 kSizes[] = {Vec3(0, 50, 10), Vec3(100, 0, 10), Vec3(100, 50, 0), Vec3(kNaN, 50, 10),
                         Vec3(100, 50, kNaN)};
  for (const Vec3& size : kSizes) {
    SCOPED_TRACE(size);
    OMillStock stock;
    stock.setSize(size);
    auto node = std::make_shared<OStockNode>(&m_scene, "Stock");
    node->setStock(&stock);
    synchronise(*node);
    EXPECT_FALSE(node->hasValidSize());
    // The first pass may invalidate, so counting starts after it. NaN is unequal to itself, and a
    // plain comparison of old and new size would report a change at every pass.
    QSignalSpy spy(node.get(), &OSceneNode::invalidated);
    synchronise(*node);
    EXPECT_EQ(spy.count(), 0) << "an unchanged size rebuilds nothing";
  }
  // A valid size as the counterpart, so that a node which rejects everything cannot pass.
  OMillStock good;
  good.setSize(Vec3(100, 50, 10));
  auto node = std::make_shared<OStockNode>(&m_scene, "Stock");
  node->setStock(&good);
  synchronise(*node);
  EXPECT_TRUE(node->hasValidSize());
}

TEST_F(StockNodeTest, SignalsFromAnotherThreadReachTheNodeOnItsOwnThread) {
  OMillStock stock;
  QThread renderThread;
  renderThread.start();
  auto node = std::make_shared<OStockNode>(&m_scene, "Stock");
  node->setStock(&stock);
  // The node moves after it was connected to the stock. Qt's automatic connections pick the thread
  // when a signal is emitted, so the slot still runs on the render thread.
  node->moveToThread(&renderThread);
  QThread* invalidatedOn = nullptr;
  // A direct connection runs in whichever thread emits, so the lambda records where the node sent
  // its signal. A queued one would show only the node's own thread.
  QObject::connect(node.get(), &OSceneNode::invalidated, node.get(),
                   [&invalidatedOn] { invalidatedOn = QThread::currentThread(); }, Qt::DirectConnection);
  QSignalSpy spy(node.get(), &OSceneNode::invalidated);
  stock.setSize(Vec3(10, 20, 30));
  // The signal may have arrived before the wait begins, so the count is checked first; otherwise
  // the wait would run its full ten seconds.
  const bool arrived = spy.count() > 0 || spy.wait(10000);
  renderThread.quit();
  // The thread is joined before anything is asserted. A failed ASSERT would otherwise destroy a
  // running QThread, and the join also makes the recorded pointer safe to read.
  renderThread.wait();
  ASSERT_TRUE(arrived);
  EXPECT_EQ(invalidatedOn, &renderThread);
}

TEST_F(StockNodeTest, CylinderRunsAlongXFromTheOrigin) {
  OCylindricalStock stock;
  // The first value is the radius and the second the length: x runs from 0 to 100, y and z from
  // -20 to 20.
  stock.setSize(geode::Vec2(20, 100));
  auto node = std::make_shared<OCylindricalStockNode>(&m_scene, "CylindricalStock");
  node->setCylindricalStock(&stock);
  synchronise(*node);
  ASSERT_NE(node->pickMesh(), nullptr);
  const geode::Box3 bounds = node->pickMesh()->bounds();
  EXPECT_NEAR(bounds.min.x, 0, 1e-9);
  EXPECT_NEAR(bounds.max.x, 100, 1e-9);
  for (int k = 1; k < 3; k++) {
    EXPECT_NEAR(bounds.min[k], -20, 1e-9);
    EXPECT_NEAR(bounds.max[k], 20, 1e-9);
  }
  EXPECT_TRUE(node->hasValidSize());

  QSignalSpy spy(node.get(), &OSceneNode::invalidated);
  stock.setSize(geode::Vec2(kNaN, 100));
  synchronise(*node);
  EXPECT_FALSE(node->hasValidSize());
  EXPECT_EQ(node->pickMesh(), nullptr);
  // How many signals the change to NaN takes is left open; only the pass after it must add none.
  const int afterNaN = spy.count();
  synchronise(*node);
  EXPECT_EQ(spy.count(), afterNaN);

  node->setCylindricalStock(nullptr);
  synchronise(*node);
  EXPECT_FALSE(node->hasValidSize());
}

}  // namespace
