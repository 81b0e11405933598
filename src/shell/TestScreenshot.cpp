#include "shell/TestScreenshot.h"

#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QQuickWindow>
#include <QTimer>

void screenshotAndQuitIfRequested(QQuickWindow* window) {
  const QString path = qEnvironmentVariable("ZENTRALOQ_TEST_SCREENSHOT");
  if (path.isEmpty()) return;
  // Some time after the first frame, so that images and fonts have settled.
  constexpr int kSettleMs = 1500;
  // Frames arrive queued from the render thread; only the first counts.
  auto* timer = new QTimer(window);
  timer->setSingleShot(true);
  timer->setInterval(kSettleMs);
  QObject::connect(timer, &QTimer::timeout, window, [window, path] {
    const QImage image = window->grabWindow();
    if (!image.save(path, "PNG")) qWarning() << "Could not save the screenshot to" << path;
    QCoreApplication::exit(0);
  });
  QObject::connect(window, &QQuickWindow::frameSwapped, timer, [timer] {
    if (!timer->isActive()) timer->start();
  }, Qt::QueuedConnection);
}
