/*
 * Picks both screens in one pass over the widths: 1920, 720, 2560, 720 give main 2 and control 3.
 */
#include "shell/ScreenChoice.h"

ScreenChoice chooseScreens(const QList<int>& widths) {
  constexpr int kControlScreenWidth = 720;
  ScreenChoice choice;
  int widest = 0;
  for (int i = 0; i < widths.size(); ++i) {
    if (widths[i] == kControlScreenWidth) choice.controlIndex = i;
    if (widths[i] > widest) {
      widest = widths[i];
      choice.mainIndex = i;
    }
  }
  return choice;
}
