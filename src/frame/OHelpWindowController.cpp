#include "frame/OHelpWindowController.h"

#include <QDebug>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

OHelpWindowController::OHelpWindowController(QObject* parent)
    : QObject(parent), m_watcher(new QFutureWatcher<QString>(this)) {
  connect(m_watcher, &QFutureWatcherBase::finished, this,
          &OHelpWindowController::publishLoadedPage);
}

void OHelpWindowController::setCurrentPage(const QUrl& filePathUrl) {
  if (m_isLoading)
    return;
  m_isLoading = true;
  // The task owns its copy of the URL and its result, so the controller may
  // go away while it runs.
  m_watcher->setFuture(QtConcurrent::run([url = filePathUrl]() -> QString {
    QString path;
    if (url.isLocalFile()) {
      path = url.toLocalFile();
    } else {
      const QString rest = url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority);
      if (!rest.isEmpty())
        path = QLatin1Char(':') + rest;
    }
    if (path.isEmpty())
      return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
      qWarning() << Q_FUNC_INFO << "Unable to open file: " << path;
      return QString();
    }
    // The text ends at the first zero byte.
    return QString::fromUtf8(file.readAll().constData());
  }));
}

void OHelpWindowController::publishLoadedPage() {
  m_isLoading = false;
  m_htmlText = m_watcher->result();
  emit htmlTextChanged(m_htmlText);
}
