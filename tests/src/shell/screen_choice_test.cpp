/*
 * Checks chooseScreens() against a table of screen widths with the main and control index expected
 * for each list.
 */
#include <gtest/gtest.h>

#include "shell/ScreenChoice.h"

TEST(ScreenChoiceTest, ControlScreenIsTheLast720AndMainTheFirstWidest) {
  struct Case {
    QList<int> widths;
    int mainIndex;
    int controlIndex;
  };
  // Only a width of exactly 720 selects the control screen: {720, 1280, 720} expects index 2, the
  // later match, while 721 or 719 leaves it at 0.
  const Case kCases[] = {
      {{}, 0, 0},
      {{720}, 0, 0},
      {{1920, 720}, 0, 1},
      {{720, 1920}, 1, 0},
      {{1920, 1920}, 0, 0},
      {{720, 1280, 720}, 1, 2},
      {{1280, 2560, 2560, 721}, 1, 0},
      {{719, 721}, 1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<int>(c.widths.begin(), c.widths.end())));
    const ScreenChoice choice = chooseScreens(c.widths);
    EXPECT_EQ(choice.mainIndex, c.mainIndex);
    EXPECT_EQ(choice.controlIndex, c.controlIndex);
  }
}
