#pragma once

#include <QString>

class QObject;
class QQuickWindow;

// Test-only driving of the running application by objectName, for the tests
// that start the real binary. Nothing here runs unless a test environment
// variable asks for it.

// The first object called name below root: QObject children, child items,
// window content and popups; null when there is none.
QObject* findQmlObject(QObject* root, const QString& name);

// Brings the object to the screen: a dialog or popup opens, a window shows,
// a tab or button is clicked, any other item becomes visible. The window the
// object lives in (or is) comes back; null when the object cannot be shown,
// also for an item that what holds it keeps hidden (a closed dialog).
QQuickWindow* showQmlObject(QObject* object);

// When ZENTRALOQ_TEST_DRIVER names a script file, runs its commands one
// after another once the window has shown its first frame (see README).
// A failing command logs "Test driver: ..." and quits with exit code 3.
void runTestDriverIfRequested(QQuickWindow* window);
