#include "shell/TestScreenshot.h"

#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QQuickWindow>
#include <QTimer>

#include "shell/TestDriver.h"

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
    QQuickWindow* shown = window;
    const QString show = qEnvironmentVariable("ZENTRALOQ_TEST_SCREENSHOT_SHOW");
    if (!show.isEmpty()) {
      QObject* object = findQmlObject(window, show);
      shown = showQmlObject(object);
      if (!shown) {
        if (object) qCritical().noquote() << show << "cannot be shown for the screenshot (hidden by what holds it)";
        else qCritical().noquote() << "Nothing named" << show << "to show for the screenshot";
        QCoreApplication::exit(3);
        return;
      }
    }
    // The shown page gets time to lay out and draw before the picture.
    QTimer::singleShot(show.isEmpty() ? 0 : kSettleMs, shown, [shown, path] {
      const QImage image = shown->grabWindow();
      if (!image.save(path, "PNG")) qWarning() << "Could not save the screenshot to" << path;
      QCoreApplication::exit(0);
    });
  });
  QObject::connect(window, &QQuickWindow::frameSwapped, timer, [timer] {
    if (!timer->isActive()) timer->start();
  }, Qt::QueuedConnection);
}
