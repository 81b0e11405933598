/*
 * Runs the relief engine from an STL file on disk to the finished regions. An engine is built on a
 * path, loadModel reads the mesh and takes the settings, and computeRoughing and computeFinishing
 * then fill a shared list of regions. Besides the results, the tests fix which state copies of an
 * engine share and at which stage each bad input is reported, down to the wording of the message.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "relief/relief_engine.h"
#include "stl_fixtures.h"
#include "support/temp_dir.h"

namespace qvd {
namespace {

using namespace CT_Geometry;

const std::array<float, 9> kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

class ReliefEngineTest : public testing::Test {
 protected:
  ReliefEngineTest() : path(dir.file("dome.stl")) {
    relief_test::writeBinaryStl(path, relief_test::hemisphereFacets({0, 0, 0}, 10, 12, 24));
  }
  Status load(ReliefEngine& engine, const std::array<float, 9>& rotation = kIdentity, double stepDown = 2,
              double alongX = 0) {
    // The arguments are told apart by position alone: the fifth is the step-down, the eighth the
    // model's scale, the ninth the finishing direction, and the last three the offsets.
    return engine.loadModel(30, 30, 15, 2, stepDown, 1, 1, 1, alongX, rotation, 5, 5, 0);
  }
  // Must stay declared before path: members are initialised in this order, and path is made from
  // dir.
  test_support::TempDir dir;
  std::string path;
};

TEST_F(ReliefEngineTest, TransformIsTheTransposedRotation) {
  ReliefEngine engine(path);
  ASSERT_TRUE(load(engine).ok());
  EXPECT_TRUE(engine.buildTransform().isIdentity());
  std::array<float, 9> turn{};
  turn[1] = 1;  // c1: x onto y
  // Changing the settings is enough: buildTransform reads the rotation afresh, without another
  // load. The 1 at index 1 sits in row 0, column 1, and moves to row 1, column 0 when transposed,
  // which carries x onto y.
  engine.settings()->setRotation(turn);
  EXPECT_TRUE(transformPoint(Point3(1, 0, 0), engine.buildTransform()) == Point3(0, 1, 0));
  ASSERT_TRUE(load(engine, std::array<float, 9>{}).ok());
  EXPECT_EQ(engine.mesh()->vertices().size(), 1u);  // all zero: collapsed to the origin
}

TEST_F(ReliefEngineTest, FinishingDirectionFlagIsSetUnlessExactlyZero) {
  ReliefEngine engine(path);
  // NAN differs from every number, zero included, so it sets the flag, while -0.0 compares equal
  // to 0.0 and does not.
  const double kValues[] = {0.0, 1.0, NAN, -0.0};
  const bool kExpected[] = {false, true, true, false};
  for (int i = 0; i < 4; i++) {
    load(engine, kIdentity, 2, kValues[i]);
    EXPECT_EQ(engine.settings()->finishingAlongX(), kExpected[i]) << i;
  }
}

TEST_F(ReliefEngineTest, CopiesShareMeshAndSettingsButNotResults) {
  ReliefEngine engine(path);
  ASSERT_TRUE(load(engine).ok());
  ReliefEngine copy = engine;
  auto regions = std::make_shared<ReliefRegions>();
  ASSERT_TRUE(copy.computeRoughing(regions).ok());
  EXPECT_EQ(copy.mesh(), engine.mesh());
  EXPECT_EQ(copy.settings(), engine.settings());
  EXPECT_TRUE(engine.roughingResult().layers.empty());
  EXPECT_FALSE(copy.roughingResult().layers.empty());
  // The list of regions holds one entry more than resultCount reports.
  EXPECT_EQ(int(regions->size()), copy.resultCount() + 1);
  // A height of 10 at a step-down of 2 makes five levels, and the 0.004 held back makes each
  // slightly less than 2: 1.9992.
  EXPECT_NEAR(copy.roughingStep(), (10 - 0.004) / 5, 1e-6);
  // The mesh outlives the engine that read it.
  const Triangulation* mesh = engine.mesh();
  // Drops the first engine's share of the mesh, leaving the copy to keep it alive.
  engine = ReliefEngine();
  EXPECT_EQ(copy.mesh(), mesh);
  EXPECT_EQ(copy.mesh()->triangles().size(), 24u + 11u * 48u + 24u);

  auto passes = std::make_shared<ReliefRegions>();
  ASSERT_TRUE(copy.computeFinishing(passes).ok());
  EXPECT_FALSE(passes->empty());
  // The dome is 20 wide, so a spacing of 2 gives ten passes of 1.9996.
  EXPECT_NEAR(copy.finishingStep(), (20 - 0.004) / 10, 1e-6);
}

TEST_F(ReliefEngineTest, EverySolidOfATextFileIsMachined) {
  const std::string twoSolids = dir.file("two.stl");
  relief_test::writeText(twoSolids, relief_test::asciiStl(relief_test::boxFacets({0, 0, 0}, {5, 5, 5}), "a") +
                                        relief_test::asciiStl(relief_test::boxFacets({10, 0, 0}, {15, 5, 3}), "b"));
  ReliefEngine engine(twoSolids);
  const Status status = load(engine);
  ASSERT_TRUE(status.ok()) << status.message;
  // Reading more than one solid must not even leave a warning in the message.
  EXPECT_EQ(status.message, "");
  // Each box has 12 triangles, so 24 means both solids were read; the x limit of 15 belongs to the
  // second one.
  EXPECT_EQ(engine.mesh()->triangles().size(), 24u);
  EXPECT_EQ(engine.mesh()->boundingBox().max.x, 15);
  auto regions = std::make_shared<ReliefRegions>();
  ASSERT_TRUE(engine.computeRoughing(regions).ok());
  EXPECT_FALSE(regions->empty());
}

TEST_F(ReliefEngineTest, AModelTooSmallToFinishIsASentence) {
  const std::string tooSmall =
      "The model is too small to finish: no finishing pass fits on it. Scale it up or turn finishing off.";
  struct Case {
    const char* name;
    relief_test::Corner size;
    double alongX;
    double scale;
    bool finished;
  };
  // Only the size in the direction in which passes are spaced decides: x when alongX is 1, y when
  // it is 0. The scale counts before the limit, so 0.005 at 10 is as much too small as 0.05 at 1,
  // while 0.05 in the other direction is no obstacle.
  const Case kCases[] = {
      {"0.05 across passes along x", {0.05f, 10, 2}, 1, 1, false},
      {"0.02 across passes along x", {0.02f, 10, 2}, 1, 1, false},
      {"0.05 across passes along y", {10, 0.05f, 2}, 0, 1, false},
      {"tiny cube", {0.02f, 0.02f, 0.02f}, 0, 1, false},
      {"0.005 scaled by 10", {0.005f, 10, 2}, 1, 10, false},
      {"0.5 across passes along x", {0.5f, 10, 2}, 1, 1, true},
      {"0.05 along the passes", {0.05f, 10, 2}, 0, 1, true},
  };
  const std::string small = dir.file("small.stl");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    relief_test::writeBinaryStl(small, relief_test::boxFacets({0, 0, 0}, c.size));
    ReliefEngine engine(small);
    ASSERT_TRUE(engine.loadModel(30, 30, 15, 2, 2, 1, 1, c.scale, c.alongX, kIdentity, 5, 5, 0).ok());
    auto passes = std::make_shared<ReliefRegions>();
    const Status status = engine.computeFinishing(passes);
    EXPECT_EQ(status.ok(), c.finished) << status.message;
    EXPECT_EQ(status.message, c.finished ? "" : tooSmall);
    EXPECT_EQ(passes->empty(), !c.finished);
    // Roughing still clears around the model.
    auto levels = std::make_shared<ReliefRegions>();
    EXPECT_TRUE(engine.computeRoughing(levels).ok());
  }
}

TEST_F(ReliefEngineTest, ProblemsAreReportedAndGiveNoRegions) {
  // One list serves all the failing calls, so the check at the end shows that none of them left
  // anything in it.
  auto regions = std::make_shared<ReliefRegions>();
  ReliefEngine missing(dir.file("absent.stl"));
  const Status read = load(missing);
  EXPECT_EQ(read.message, "Error in file opening");
  EXPECT_EQ(missing.mesh(), nullptr);
  EXPECT_EQ(missing.computeRoughing(regions).message, "No model is loaded for relief machining.");

  ReliefEngine flatStep(path);
  // Loading accepts a step-down of 0; it is refused only when the levels are computed.
  load(flatStep, kIdentity, 0);
  EXPECT_EQ(flatStep.computeRoughing(regions).message, "The step-down must be a positive length.");

  const std::string huge = dir.file("huge.stl");
  relief_test::writeBinaryStl(huge, relief_test::boxFacets({0, 0, 0}, {20000, 10, 10}));
  ReliefEngine large(huge);
  // Size is no reason to refuse a load: the limit is checked by the computation.
  ASSERT_TRUE(load(large).ok());
  EXPECT_EQ(large.computeFinishing(regions).message,
            "The model is too large for relief machining: its coordinates must stay below 10000.");

  // Far below the origin the integer coordinates overflow: an error, not a crash.
  const std::string deep = dir.file("deep.stl");
  relief_test::writeBinaryStl(deep, relief_test::boxFacets({-30000, 0, 0}, {5, 5, 5}));
  ReliefEngine overflow(deep);
  ASSERT_TRUE(load(overflow).ok());
  EXPECT_EQ(overflow.computeRoughing(regions).message,
            "The model is too large for relief machining at this precision.");
  EXPECT_TRUE(regions->empty());
}

}  // namespace
}  // namespace qvd
