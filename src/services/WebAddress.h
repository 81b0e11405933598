// Whether an address leads to the web: downloads and pages shown to the
// user take nothing else (no local files, no resources). Qt Core only.
#pragma once

#include <QString>
#include <QUrl>

// A valid https address, or http as well when allowHttp.
inline bool isWebAddress(const QUrl& url, bool allowHttp = true) {
  const auto hasScheme = [&url](const char* scheme) {
    return url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0;
  };
  return url.isValid() && (hasScheme("https") || (allowHttp && hasScheme("http")));
}
