// The document controller keeps the listed plans fitted to the machine.
#include "documents/ODocumentController.h"

#include <QVariantMap>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "documents/ODocument.h"
#include "libraries/LibraryResources.h"
#include "libraries/OMillConfigurationManager.h"
#include "libraries/OMillToolLibrary.h"
#include "libraries/UserDataWords.h"
#include "link/OTinyG.h"
#include "link/OTinyGCoord.h"
#include "machine/OMillSetup.h"
#include "recording_plan.h"
#include "support/user_folders.h"
#include "src/documents/document_test_inputs.h"

namespace {

// Marks a plan as not updated since markStale. It must differ from the null UUID and from
// kEndMill, both of which a real update can put in a plan, or isStale could not tell old info from
// new.
const QUuid kSentinelTool("11111111-2222-3333-4444-555555555555");

// Compares exactly, with no tolerance, so the limits have to reach a plan unaltered.
bool sameBox(const OPosLimits& a, const OPosLimits& b) {
  return a.min.xyz == b.min.xyz && a.min.abc == b.min.abc && a.max.xyz == b.max.xyz && a.max.abc == b.max.abc;
}

// Two unknown offsets count as the same here.
bool sameOffset(const OToolOffset& a, const OToolOffset& b) {
  // The order matters: value() is read only once both offsets are known to be valid.
  return a.valid() == b.valid() && (!a.valid() || a.value() == b.value());
}

// A setup that tells how many connections its signals have.
class CountedSetup : public OMillSetup {
 public:
  // QObject::receivers is protected, so only a subclass can publish it. The signal has to be given
  // in the SIGNAL() form.
  int receiversOf(const char* signal) const { return receivers(signal); }
};

class DocumentControllerTest : public ::testing::Test {
 protected:
  // The tools are read from a ":/" resource path, so the resources are set up before the load.
  DocumentControllerTest() {
    initLibraryResources();
    OMillToolLibrary::instance()->loadTools(QStringLiteral(":/settings/default-tools.json"), false);
  }

  RecordingPlan* addPlan() {
    auto* plan = new RecordingPlan(&document);
    EXPECT_TRUE(document.importPlan(plan));
    return plan;
  }
  // Each test makes its own controller instead of the fixture, because some must first add a plan
  // or change the stock to see what the controller does on construction.
  std::unique_ptr<ODocumentController> makeController() {
    return std::make_unique<ODocumentController>(&setup, &document, configuration);
  }
  // Start info that no update would give, to see which plans got new info.
  static void markStale(OPlan* plan) {
    plan->setExpectedStartInfo(qvd::MachineCoordinates(), OTouchoffRelativePoint{1, 2, 3}, kSentinelTool,
                               OToolOffset(12345), OToolOffset(12345));
  }
  // The tool alone is enough to judge by, since setExpectedStartInfo sets the position, tool and
  // offsets in one call.
  static bool isStale(const OPlan* plan) { return plan->loadedTool() == kSentinelTool; }
  void loadToolInSpindle(const QUuid& uuid, double storedOffset) {
    const QString digits = toolUuidDigits(uuid);
    QVariantMap uda;
    // Cuts the digits into four words of eight under the keys "0" to "3": word 0 takes digits 0 to
    // 7, word 3 takes digits 24 to 31, each with a "0x" prefix.
    for (int word = 0; word < 4; ++word) uda.insert(QString::number(word), "0x" + digits.mid(word * 8, 8));
    configuration->loadToolFromUda(uda);
    configuration->loadToolOffsetFromG55(OTinyGCoord(0, 0, 0, 0, 0, storedOffset));
  }

  // Members are built in this order and destroyed in reverse, so the user folders outlast the
  // others, and the driver exists before its address goes to the configuration manager.
  UserFolders userFolders;
  CountedSetup setup;
  ODocument document;
  OTinyG driver;
  OMillConfigurationManager* configuration = new OMillConfigurationManager(&driver);
};

TEST_F(DocumentControllerTest, TheBracketMovesOnlyPlansThatNeitherTheUserNorTheStockHasMoved) {
  auto controller = makeController();
  // Offsets of 1e-12 show that the check for a moved plan or stock is exact in x and y, while the
  // z case has both at non-zero heights and still expects an adjustment.
  const struct {
    const char* name;
    bool bracket;
    geode::Vec3 planOffset;
    geode::Vec3 stockOffset;
    int expected;
  } kCases[] = {
      {"untouched", true, {0, 0, 0}, {0, 0, 0}, 1},
      {"z is not looked at", true, {0, 0, 4}, {0, 0, 2}, 1},
      {"plan moved in x", true, {5, 0, 0}, {0, 0, 0}, 0},
      {"plan moved a hair in y", true, {0, 1e-12, 0}, {0, 0, 0}, 0},
      {"stock moved in x", true, {0, 0, 0}, {-1e-12, 0, 0}, 0},
      {"stock moved in y", true, {0, 0, 0}, {0, 3, 0}, 0},
      {"no bracket", false, {0, 0, 0}, {0, 0, 0}, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Bracket, stock and plan are all put in place before the import, since the count expected is
    // that of the import alone.
    setup.bracket()->setAttached(c.bracket);
    document.stock()->placement()->setOffset(c.stockOffset);
    RecordingPlan plan;
    plan.placement()->setOffset(c.planOffset);
    ASSERT_TRUE(document.importPlan(&plan));
    EXPECT_EQ(plan.fixtureAdjustments, c.expected);
    // The plan lives on the stack, so it has to leave the document before the end of this pass,
    // and before the next case changes the bracket.
    document.removePlan(&plan);
  }
}

TEST_F(DocumentControllerTest, AttachingTheBracketAsksEveryPlanButTheAAxisAloneAsksNone) {
  auto controller = makeController();
  RecordingPlan* first = addPlan();
  RecordingPlan* moved = addPlan();
  // Moved only after its import and before the bracket is attached, so the test covers a plan's
  // offset at the time of the change. The plan after it shows that skipping one does not stop the
  // rest.
  moved->placement()->setOffset(geode::Vec3(2, 0, 0));
  RecordingPlan* last = addPlan();
  setup.aaxis()->setAttached(true);
  setup.aaxis()->setAttached(false);
  EXPECT_EQ(first->fixtureAdjustments + moved->fixtureAdjustments + last->fixtureAdjustments, 0);

  setup.bracket()->setAttached(true);
  EXPECT_EQ(first->fixtureAdjustments, 1);
  EXPECT_EQ(moved->fixtureAdjustments, 0);
  EXPECT_EQ(last->fixtureAdjustments, 1);
}

TEST_F(DocumentControllerTest, EverySetupAndSpindleChangeGivesEveryPlanNewStartInfo) {
  auto controller = makeController();
  const OMillTool* endMill = OMillToolLibrary::instance()->toolForUuid(kEndMill);
  ASSERT_NE(endMill, nullptr);
  // The changes build on each other, as nothing is reset between cases: the tool loaded with
  // offset -5 is still there when the last case changes the offset to -7.
  const struct {
    const char* name;
    std::function<void()> change;
  } kCases[] = {
      {"travel limits", [&] { setup.setPosLimits(OMillSetup::posLimitsForVersion(3)); }},
      {"root origin", [&] { emit setup.rootOrigin()->referenceFromLocalChanged(geode::Frame3()); }},
      {"touch-off origin", [&] { setup.touchoffOrigin()->setOffset(geode::Vec3(1, 2, 3)); }},
      {"initial position", [&] { setup.setInitialMPos(qvd::MachineCoordinates(geode::Vec3(1, 2, 3), geode::Vec3())); }},
      {"default tool offset", [&] { setup.setMillVersion(setup.millVersion() == 6 ? 9 : 6); }},
      {"loaded tool", [&] { loadToolInSpindle(kEndMill, -5); }},
      {"tool offset", [&] { configuration->loadToolOffsetFromG55(OTinyGCoord(0, 0, 0, 0, 0, -7)); }},
  };
  std::vector<OPlan*> plans{addPlan(), addPlan()};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (OPlan* plan : plans) markStale(plan);
    c.change();
    // The expected values are read from the setup and configuration after the change, so a plan
    // must hold the new state and not merely have lost the sentinel. Without a tool in the spindle
    // the null UUID is expected.
    for (OPlan* plan : plans) {
      EXPECT_FALSE(isStale(plan));
      EXPECT_EQ(plan->expectedStartPosition().xyz, setup.initialMPos().xyz);
      EXPECT_EQ(plan->loadedTool(), configuration->tool() ? configuration->tool()->uuid() : QUuid());
      EXPECT_TRUE(sameOffset(plan->loadedToolOffset(), configuration->toolOffset()));
      EXPECT_TRUE(sameOffset(plan->defaultToolOffset(), setup.optimisticToolOffset()));
    }
  }
  // The last case changed only the offset, so the tool from the case before it must still be
  // listed.
  EXPECT_EQ(plans[0]->loadedTool(), endMill->uuid());
}

TEST_F(DocumentControllerTest, WithNoToolLoadedTheLoadedToolIsTheNullUuid) {
  auto controller = makeController();
  RecordingPlan* plan = addPlan();
  EXPECT_TRUE(plan->loadedTool().isNull());
  const OTouchoffRelativePoint origin = setup.touchoffRelativePoint(plan->origin());
  EXPECT_EQ(plan->previewOrigin().x, origin.x);
  EXPECT_EQ(plan->previewOrigin().z, origin.z);
}

TEST_F(DocumentControllerTest, AMachineModelChangeReplansEveryAddedPlan) {
  auto controller = makeController();
  RecordingPlan* first = addPlan();
  RecordingPlan* second = addPlan();
  const OMillVersion initial = setup.millVersion();
  EXPECT_EQ(first->replans, std::vector<OMillVersion>{initial});
  // Picks a version that surely differs from the current one: 6 becomes 9, and anything else
  // becomes 6.
  const OMillVersion other = initial == 6 ? 9 : 6;
  setup.setMillVersion(other);
  EXPECT_EQ(first->replans, (std::vector<OMillVersion>{initial, other}));
  EXPECT_EQ(second->replans, (std::vector<OMillVersion>{initial, other}));
  // The single entry comes from the import; a new machine model adds a replan but no second
  // cylindrical mode.
  EXPECT_EQ(first->cylindricalModes, std::vector<bool>{false});
}

TEST_F(DocumentControllerTest, ChoosingAToolInOnePlanUpdatesThatPlanOnly) {
  auto controller = makeController();
  RecordingPlan* chosen = addPlan();
  RecordingPlan* other = addPlan();
  // Tool 0 needs a key before it can be mapped. This is done before markStale, so that only the
  // mapping can account for the fresh info.
  chosen->tools()->setKeys({{0, QString(), nullptr, false}});
  markStale(chosen);
  markStale(other);
  ASSERT_TRUE(chosen->tools()->setMapping(0, OMillToolLibrary::instance()->toolForUuid(kEndMill)));
  EXPECT_FALSE(isStale(chosen));
  EXPECT_TRUE(isStale(other));
}

TEST_F(DocumentControllerTest, PlansListedBeforeTheControllerGetBoundsAndStartInfoOnly) {
  RecordingPlan* plan = addPlan();
  markStale(plan);
  auto controller = makeController();
  EXPECT_FALSE(isStale(plan));
  EXPECT_TRUE(sameBox(plan->allowedBounds(), setup.posLimits()));
  // An imported plan would have one entry in each list by now. A plan that was already listed gets
  // none, and the model change below does not replan it either.
  EXPECT_TRUE(plan->replans.empty());
  EXPECT_TRUE(plan->cylindricalModes.empty());
  setup.setMillVersion(setup.millVersion() == 6 ? 9 : 6);
  EXPECT_TRUE(plan->replans.empty());
}

// A stock kept centred on the rotary axis while the setup has no axis (as
// one saved so comes back after the axis was lost) would put the plans'
// zero on an axis the job does not cut on: the stock follows the setup, from
// the start and whenever the setup changes.
TEST_F(DocumentControllerTest, TheStockIsCentredOnTheRotaryAxisExactlyWhileTheSetupUsesRoundStock) {
  OLocatablePlacement* placement = document.stock()->placement();
  // Sets up the mismatch before the controller exists, so its constructor has to correct it.
  placement->setAnchorCenterYZ(true);
  ASSERT_FALSE(setup.isUsingCylindricalStock());
  auto controller = makeController();
  RecordingPlan* plan = addPlan();
  EXPECT_FALSE(placement->anchorCenterYZ());
  EXPECT_FALSE(plan->onCylinder());
  setup.setUsingCylindricalStock(true);
  EXPECT_TRUE(placement->anchorCenterYZ());
  EXPECT_TRUE(plan->onCylinder());
  setup.setUsingCylindricalStock(false);
  EXPECT_FALSE(placement->anchorCenterYZ());
}

TEST_F(DocumentControllerTest, TravelLimitsBecomeEveryPlansAllowedBounds) {
  auto controller = makeController();
  RecordingPlan* plan = addPlan();
  // The limits change after the import, so the plan can only get them through the controller's
  // reaction to the change.
  const OPosLimits limits = OMillSetup::posLimitsForVersion(3);
  setup.setPosLimits(limits);
  EXPECT_TRUE(sameBox(plan->allowedBounds(), limits));
}

TEST_F(DocumentControllerTest, APlanLeavingTheDocumentKeepsNoConnection) {
  auto controller = makeController();
  const char* const kSignals[] = {SIGNAL(isUsingCylindricalStockChanged(bool)),
                                  SIGNAL(millVersionChanged(OMillVersion)), SIGNAL(posLimitsChanged(OPosLimits))};
  // The baseline is taken with the controller alive and no plan listed, so the controller's own
  // connections are not mistaken for leftovers.
  std::vector<int> before;
  for (const char* signal : kSignals) before.push_back(setup.receiversOf(signal));
  // Repeating makes a leftover plain: one connection left per plan would put the count 100 above
  // the baseline.
  for (int i = 0; i < 100; ++i) {
    RecordingPlan plan;
    ASSERT_TRUE(document.importPlan(&plan));
    document.removePlan(&plan);
  }
  // This plan is still alive when the connections are counted. Qt drops connections when an object
  // at either end is destroyed, which could hide leftovers of the plans in the loop.
  RecordingPlan kept;
  ASSERT_TRUE(document.importPlan(&kept));
  document.removePlan(&kept);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(setup.receiversOf(kSignals[i]), before[i]) << kSignals[i];

  setup.setMillVersion(setup.millVersion() == 6 ? 9 : 6);
  // The one replan is from the import; the model change after the removal must not add another.
  EXPECT_EQ(kept.replans.size(), 1u);
  markStale(&kept);
  // Checks the other direction: a change in the removed plan itself must no longer bring it new
  // start info.
  kept.origin()->setOffset(geode::Vec3(4, 0, 0));
  EXPECT_TRUE(isStale(&kept));
}

}  // namespace
