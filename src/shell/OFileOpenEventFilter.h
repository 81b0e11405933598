#pragma once

#include <QObject>
#include <QUrl>

// Turns the operating system's open requests and the command line's files
// into open requests for the document. Links of the form
// "<scheme>://open?url=<percent-encoded address>" (or with "open" as the
// path) open the address they carry.
class OFileOpenEventFilter : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  void urlOpenRequest(QUrl url);

 public slots:
  // Emits urlOpenRequest exactly once, also for an empty URL.
  void processIncomingUrl(QUrl url);
};
