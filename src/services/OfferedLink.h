// Which links from the version document the application offers: an
// application image runs with root rights on the panel computer and a page
// opens in the user's browser, so a mistaken or compromised version host
// must not point either at another server or at plain http.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Empty when url is an https link on one of hosts (each "name" or
// "name:port"); otherwise the sentence that tells the user why the link
// (called `what`, e.g. "The download link") is not offered.
inline QString offeredLinkProblem(const QUrl& url, const QStringList& hosts, const QString& what) {
  if (!url.isValid() || url.host().isEmpty())
    return QStringLiteral("%1 is not a valid web address.").arg(what);
  if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
    return QStringLiteral("%1 is not a secure (https) address.").arg(what);
  for (const QString& host : hosts) {
    const QUrl allowed(QStringLiteral("https://") + host);
    if (url.host().compare(allowed.host(), Qt::CaseInsensitive) == 0 && url.port(443) == allowed.port(443))
      return QString();
  }
  const QString where = url.port(443) == 443 ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
  return QStringLiteral("%1 leads to %2, which is not %3.").arg(what, where, hosts.join(QStringLiteral(" or ")));
}
