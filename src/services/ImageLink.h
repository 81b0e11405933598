// Which links an application image may be installed from. The image runs
// with root rights, so a version document must not be able to point the
// installer at another server or at plain http.
#pragma once

#include <QString>
#include <QUrl>

// Empty when url is an https link on imageHost ("name" or "name:port");
// otherwise the sentence that tells the user why the download is off.
inline QString imageLinkProblem(const QUrl& url, const QString& imageHost) {
  if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
    return QStringLiteral("The download link is not a secure (https) address.");
  const QUrl allowed(QStringLiteral("https://") + imageHost);
  if (url.host().compare(allowed.host(), Qt::CaseInsensitive) != 0 || url.port(443) != allowed.port(443))
    return QStringLiteral("The download link does not lead to the image server %1.").arg(imageHost);
  return QString();
}
