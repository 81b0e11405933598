// A board plan whose reader returns given regions, the built-in tools and
// laminates it maps and suggests, and small boards to plan.
#pragma once

#include <QString>
#include <stdexcept>
#include <string>

#include "plan/geometry/geometry_test_support.h"
#include "plans/OPCBPlan.h"

class OMillTool;

// The sample boards of the board tests.
inline const QString kBoards = QStringLiteral(PROJECT_SOURCE_DIR) + "/tests/plan/operations/boards/";
// How long planning a whole sample board may take on a loaded machine.
constexpr int kBoardPlanWaitMs = 120000;

class TestBoardPlan : public OPCBPlan {
 public:
  using OPCBPlan::OPCBPlan;
  using OPCBPlan::toolForNumber;

  // What the next load reads; a non-empty failure is thrown instead.
  BoardRegions next;
  std::string failure;

  OPCBPlanner* boardPlanner() { return static_cast<OPCBPlanner*>(planner()); }

 protected:
  BoardRegions loadBoard() override {
    if (!failure.empty())
      throw std::runtime_error(failure);
    return next;
  }
};

// The application's tool and laminate libraries with their built-in files,
// loaded once per process.
void loadBuiltInLibraries();
// A built-in tool by name (the libraries loaded first); fails the test when
// there is none.
OMillTool* builtInTool(const QString& name);

// A 20 x 12 mm board at the origin: two pads joined by a trace and a lone
// pad on top, a pad on the bottom when asked, and two 1 mm holes.
OPCBPlan::BoardRegions smallBoard(bool withBottomCopper);
