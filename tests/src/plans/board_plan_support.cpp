/*
 * Gives board tests their shared fixtures: libraries filled on first use, tools looked up by name,
 * and a small board built from simple outlines.
 */
#include "board_plan_support.h"

#include <gtest/gtest.h>

#include "libraries/LibraryResources.h"
#include "libraries/OLaminateLibrary.h"
#include "libraries/OMillToolLibrary.h"

using qvd::testing::disc;
using qvd::testing::nested;
using qvd::testing::reversed;
using qvd::testing::square;

void loadBuiltInLibraries() {
  // The static's initializer runs once per process. Resources are set up first because both paths
  // below name Qt resources.
  static const bool loaded = [] {
    initLibraryResources();
    OMillToolLibrary::instance()->loadTools(QStringLiteral(":/settings/default-tools.json"), false);
    OLaminateLibrary::instance()->loadFromFile(QStringLiteral(":/settings/default-laminates.json"));
    return true;
  }();
  (void)loaded;
}

OMillTool* builtInTool(const QString& name) {
  loadBuiltInLibraries();
  OMillTool* tool = OMillToolLibrary::instance()->toolForName(name);
  // EXPECT doesn't stop the test, so a missing tool is still returned as null.
  EXPECT_NE(tool, nullptr) << name.toStdString();
  return tool;
}

OPCBPlan::BoardRegions smallBoard(bool withBottomCopper) {
  OPCBPlan::BoardRegions board;
  board.outline = nested({square(0, 0, 20, 12)});
  board.topTraces = nested({disc(geode::Vec2(4, 6), 1), disc(geode::Vec2(16, 6), 1), square(4, 5.6, 16, 6.4),
                            disc(geode::Vec2(10, 10), 1)});
  if (withBottomCopper)
    board.bottomTraces = nested({disc(geode::Vec2(10, 2), 1.5)});
  board.hasBottomTraces = withBottomCopper;
  // Holes wind opposite to the copper discs; radius 0.5 inside a pad of radius 1 leaves a 0.5 mm
  // ring.
  board.holes = nested({reversed(disc(geode::Vec2(4, 6), 0.5)), reversed(disc(geode::Vec2(16, 6), 0.5))});
  return board;
}
