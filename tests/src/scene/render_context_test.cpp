// The render context: what it passes through from the machine object and
// when it announces changes.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "frame/OPowerBackend.h"
#include "machine/mill/OQuarvelin.h"
#include "scene/ORenderContext.h"
#include "support/fake_usb_bus.h"
#include "support/user_folders.h"

namespace {

class NoPowerManagement : public OPowerBackend {
public:
  int inhibitSleep(const QString&) override { return -1; }
  void releaseInhibitor(int) override {}
};

class RenderContextTest : public ::testing::Test {
protected:
  UserFolders folders;
  NoPowerManagement power;
  FakeUsbBus bus;
  OQuarvelin mill{power, nullptr, bus.factory()};
  ORenderContext* ctx = new ORenderContext(&mill);
};

TEST_F(RenderContextTest, ShowsTheMachineObjectsParts) {
  EXPECT_EQ(ctx->parent(), &mill);
  EXPECT_EQ(ctx->gcode(), mill.gcodeState());
  EXPECT_EQ(ctx->machine(), mill.machineState());
  EXPECT_EQ(ctx->millSetup(), mill.millSetup());
  EXPECT_EQ(ctx->origin()->parentOrigin(), mill.millSetup()->rootOrigin());
  EXPECT_TRUE(ctx->isRenderEnabled());
  EXPECT_EQ(ctx->stock(), nullptr);
  EXPECT_EQ(ctx->cylindricalStock(), nullptr);
}

TEST_F(RenderContextTest, RenderSwitchAnnouncesEverySet) {
  QSignalSpy toggled(ctx, &ORenderContext::renderToggled);
  ctx->setRenderEnabled(true);
  ctx->setRenderEnabled(true);
  ctx->setRenderEnabled(false);
  EXPECT_EQ(toggled.count(), 3);
  EXPECT_FALSE(ctx->isRenderEnabled());
}

TEST_F(RenderContextTest, SameStockTwiceAnnouncesOnce) {
  OMillStock stock;
  OCylindricalStock cylinder;
  QSignalSpy stockChanged(ctx, &ORenderContext::stockChanged);
  QSignalSpy cylinderChanged(ctx, &ORenderContext::cylindricalStockChanged);
  ctx->setStock(&stock);
  ctx->setStock(&stock);
  ctx->setCylindricalStock(&cylinder);
  ctx->setCylindricalStock(&cylinder);
  EXPECT_EQ(stockChanged.count(), 1);
  EXPECT_EQ(cylinderChanged.count(), 1);
  EXPECT_EQ(ctx->stock(), &stock);
  ctx->setStock(nullptr);
  EXPECT_EQ(stockChanged.count(), 2);
}

TEST_F(RenderContextTest, ToolAndBothToolOffsetsAreForwarded) {
  QSignalSpy toolChanged(ctx, &ORenderContext::toolChanged);
  QSignalSpy offsetChanged(ctx, &ORenderContext::toolOffsetChanged);
  mill.gcodeState()->setToolOffset(OToolOffset(12.5));
  EXPECT_EQ(offsetChanged.count(), 1);
  // New travel limits give a new optimistic offset: reported the same way.
  geode::Box3 limits = mill.millSetup()->posLimitsXYZ();
  limits.min.z -= 7;
  mill.millSetup()->setPosLimitsXYZ(limits);
  EXPECT_EQ(offsetChanged.count(), 2);
  ctx->setTool(nullptr);
  EXPECT_EQ(ctx->tool(), mill.gcodeState()->tool());
  EXPECT_LE(toolChanged.count(), 1);
}

}  // namespace
