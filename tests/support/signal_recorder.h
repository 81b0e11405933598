// Records the names of every signal an object emits, in emission order, so a
// test can check the order across signals (a QSignalSpy sees one signal).
#pragma once

#include <QObject>
#include <QStringList>

class SignalRecorder : public QObject {
  Q_OBJECT

public:
  // Listens to every signal that source's class adds to QObject's. Connected
  // after the source's own connections, so it hears each signal last.
  explicit SignalRecorder(QObject* source);

  QStringList names;

private slots:
  void record();
};
