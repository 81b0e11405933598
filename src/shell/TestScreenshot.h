#pragma once

class QQuickWindow;

// Test hook: when the environment variable ZENTRALOQ_TEST_SCREENSHOT names a
// file, the window is grabbed into it (PNG) shortly after it has shown its
// first frame, and the application then quits with exit code 0. Used by the
// start-up test, which cannot close the window otherwise.
void screenshotAndQuitIfRequested(QQuickWindow* window);
