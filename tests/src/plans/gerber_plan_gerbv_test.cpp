// The Gerber plan's board against gerbv's renders of the same files: the
// two-layer fixture with an outline written here, and without it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <locale>
#include <sstream>

#include "board_plan_support.h"
#include "gerber_files.h"
#include "geometry/arc_transforms.h"
#include "plans/OGerberFileListModel.h"
#include "plans/OGerberPlan.h"
#include "support/command_output.h"

namespace {

using geode::Box2;
using geode::Vec2;

// An absolute path built at compile time, so the test finds the script from whatever directory it
// is run in.
const std::string kScript = std::string(PROJECT_SOURCE_DIR) + "/tests/src/plans/gerbv_extent.py";
// Pixels of 0.00635 mm: extents within 0.01 mm.
constexpr int kDpi = 4000;

struct Render {
  // Stays -1 when the script prints nothing at all, a value that no real render can agree with.
  double area = -1;
  Box2 box;
};

// gerbv's render of a file in a window around the fixture board.
Render gerbvRender(const QString& path) {
  // The "2>&1" folds the script's error output into the string, so a failed run shows its own
  // message where pixel is checked below.
  const std::string output = test_support::command_output("/usr/bin/python3 '" + kScript + "' '" +
                                                          path.toStdString() + "' " + std::to_string(kDpi) +
                                                          " -3 -3 26 18 2>&1");
  std::istringstream in(output);
  // The numbers are printed with a decimal point; the classic locale reads them so even where the
  // global locale expects a comma.
  in.imbue(std::locale::classic());
  Render render;
  // The last of the six numbers read. A stream that has failed leaves later values alone, so this
  // stays 0 when any earlier number is lacking and one check covers them all.
  double pixel = 0;
  in >> render.area >> render.box.min.x >> render.box.min.y >> render.box.max.x >> render.box.max.y >> pixel;
  // EXPECT, not ASSERT: the ASSERT macros return without a value, which a function returning
  // Render cannot do.
  EXPECT_GT(pixel, 0) << output;
  return render;
}

void expectBoxNear(const Box2& ours, const Box2& theirs, double tolerance) {
  EXPECT_NEAR(ours.min.x, theirs.min.x, tolerance);
  EXPECT_NEAR(ours.min.y, theirs.min.y, tolerance);
  EXPECT_NEAR(ours.max.x, theirs.max.x, tolerance);
  EXPECT_NEAR(ours.max.y, theirs.max.y, tolerance);
}

Box2 shifted(Box2 box, Vec2 by) { return Box2(box.min + by, box.max + by); }

class GerberPlanGerbvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::program_installed("gerbv"))
      GTEST_SKIP() << "gerbv is not installed";
    if (!test_support::python_module_installed("numpy"))
      GTEST_SKIP() << "python3-numpy is not installed";
    loadBuiltInLibraries();
    // The copies all get the base name "two_layer" in one folder, where the plan looks for the
    // companions of its top file.
    ASSERT_TRUE(QFile::copy(kBoards + "two_layer.top.gtl", path("two_layer.gtl")));
    ASSERT_TRUE(QFile::copy(kBoards + "two_layer.bottom.gbl", path("two_layer.gbl")));
    ASSERT_TRUE(QFile::copy(kBoards + "two_layer.drl", path("two_layer.drl")));
  }
  QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
  // Call this only once every layer file is in the folder: setFileUrl guesses the companions at
  // that moment, so an outline written later would not be found.
  OGerberPlan& loaded() {
    plan.setFileUrl(QUrl::fromLocalFile(path("two_layer.gtl")));
    EXPECT_TRUE(plan.load());
    return plan;
  }

  QTemporaryDir dir;
  OGerberPlan plan;
};

TEST_F(GerberPlanGerbvTest, LayersAgreeWithGerbvRenders) {
  // The outline's box before the move to the origin: 0.01 inside the file's.
  writeFile(QDir(dir.path()), "two_layer.gko", gerberRects({{0.5, 0.5, 19.5, 11.5}}));
  const OPCBPlan::BoardRegions& board = loaded().board();
  // The outline file starts at 0.5 and the board 0.01 further in, at 0.51, which load() moves to
  // 0. The right edge follows: 19.5 - 0.01 - 0.51 = 18.98.
  const Vec2 toOrigin(-0.51, -0.51);
  EXPECT_NEAR(qvd::arcs_bounding_box(board.outline).max.x, 18.98, 1e-6);

  const struct {
    const char* file;
    const geode::Nested<geode::CircleArc>& ours;
    // Holes run clockwise, so their signed area is negative; -1 turns it into the positive area a
    // render has.
    double sign;
  } layers[] = {{"two_layer.gtl", board.topTraces, 1}, {"two_layer.gbl", board.bottomTraces, 1},
                {"two_layer.drl", board.holes, -1}};
  for (const auto& layer : layers) {
    SCOPED_TRACE(layer.file);
    const Render render = gerbvRender(path(layer.file));
    const double area = layer.sign * geode::circle_arc_area(layer.ours);
    EXPECT_NEAR(area, render.area, 0.01 * render.area);
    expectBoxNear(qvd::arcs_bounding_box(layer.ours), shifted(render.box, toOrigin), 0.01);
  }
}

TEST_F(GerberPlanGerbvTest, WithoutAnOutlineTheBoardIsGerbvsExtentGrown) {
  const Box2 top = gerbvRender(path("two_layer.gtl")).box;
  Box2 extent = top;
  extent.enlarge(gerbvRender(path("two_layer.gbl")).box);
  // Each side moves out by 0.254 mm, the margin used around the copper when no outline is chosen.
  const Box2 expected = extent.thickened(0.254);
  const OPCBPlan::BoardRegions& board = loaded().board();
  // Guards the premise: with an outline file found, the checks below would compare something else.
  ASSERT_TRUE(plan.extraFileUrls()->url(OGerberPlan::Outline).isEmpty());
  // Moved to the origin: the size is gerbv's.
  expectBoxNear(qvd::arcs_bounding_box(board.outline), shifted(expected, -expected.min), 0.01);
  expectBoxNear(plan.designBounds(), shifted(expected, -expected.min), 0.01);
  // Where it was: every copper layer moved by the same amount.
  expectBoxNear(qvd::arcs_bounding_box(board.topTraces), shifted(top, -expected.min), 0.01);
}

}  // namespace
