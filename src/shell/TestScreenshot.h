#pragma once

class QQuickWindow;

// Test hook: when the environment variable ZENTRALOQ_TEST_SCREENSHOT names a
// file, the window is grabbed into it (PNG) shortly after it has shown its
// first frame, and the application then quits with exit code 0. Used by the
// start-up test, which cannot close the window otherwise. When
// ZENTRALOQ_TEST_SCREENSHOT_SHOW names an object, it is shown first (see
// showQmlObject) and the picture is taken of the window it is in.
void screenshotAndQuitIfRequested(QQuickWindow* window);
