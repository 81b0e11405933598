#pragma once

#include <QList>

// Which screen shows the main window and which the touch-sized control
// window.
struct ScreenChoice {
  int mainIndex = 0;
  int controlIndex = 0;
};

// From the screens' widths in pixels, in the system's order: a screen exactly
// 720 wide is the control screen (the last such wins); the widest screen is
// the main screen (the first of equally wide ones wins). Both default to 0.
ScreenChoice chooseScreens(const QList<int>& widths);
