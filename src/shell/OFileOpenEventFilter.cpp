/*
 * Passes the URL of a FileOpen event on as urlOpenRequest, after replacing an "open" link by the
 * address inside it.
 */
#include "shell/OFileOpenEventFilter.h"

#include <QFileOpenEvent>

bool OFileOpenEventFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FileOpen) {
    processIncomingUrl(static_cast<QFileOpenEvent*>(event)->url());
    // Not consumed: the event goes on to its receiver.
    return false;
  }
  return QObject::eventFilter(watched, event);
}

void OFileOpenEventFilter::processIncomingUrl(QUrl url) {
  if (!url.isEmpty()) {
    const bool isOpenLink = url.host(QUrl::FullyDecoded) == QLatin1String("open") ||
                            url.path(QUrl::FullyDecoded) == QLatin1String("open");
    const QString query = url.query();
    if (isOpenLink && query.startsWith(QLatin1String("url=")))
      url = QUrl(QUrl::fromPercentEncoding(query.mid(4).toUtf8()));
  }
  emit urlOpenRequest(url);
}
