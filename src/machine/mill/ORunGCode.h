// One short program run on the machine outside the job timeline (a homing
// sequence, a rapid move, the setup moves of a probing step).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include "machine/mill/OQuarvelin.h"

// Idle → running on start (with a machine); running → idle on finished (the
// job's completion mark came back) or abort (the machine cancelled, the
// emergency stop changed or the connection went). An abort never cancels
// the controller job itself; stopping the motion is the canceller's business.
// GUI thread only.
class ORunGCode : public QObject {
  Q_OBJECT
  Q_PROPERTY(OQuarvelin* machine READ machine WRITE setMachine NOTIFY machineChanged)
  Q_PROPERTY(QString file READ file WRITE setFile NOTIFY fileChanged)
  Q_PROPERTY(QString gcode READ gcode WRITE setGcode NOTIFY gcodeChanged)
  Q_PROPERTY(QString suffix READ suffix WRITE setSuffix NOTIFY suffixChanged)
  Q_PROPERTY(QVariantMap vars READ vars WRITE setVars NOTIFY varsChanged)
  Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
  Q_PROPERTY(bool running READ running NOTIFY runningChanged)
  Q_PROPERTY(bool runInModalSandbox READ runInModalSandbox WRITE setRunInModalSandbox NOTIFY
                 runInModalSandboxChanged)

public:
  explicit ORunGCode(QObject* parent = nullptr);

  OQuarvelin* machine() const { return m_machine; }
  QString file() const { return m_file; }
  QString gcode() const { return m_gcode; }
  QString suffix() const { return m_suffix; }
  QVariantMap vars() const { return m_vars; }
  double progress() const { return m_progress; }
  bool running() const { return m_running; }
  bool runInModalSandbox() const { return m_runInModalSandbox; }

public slots:
  void setMachine(OQuarvelin* machine);
  // Clears `file`.
  void setGcode(const QString& gcode);
  // Replaces `gcode` by the file's text up to its first zero byte (empty
  // when it cannot be read); resource paths work too.
  void setFile(const QString& path);
  void setSuffix(const QString& suffix);
  void setVars(const QVariantMap& vars);
  void setRunInModalSandbox(bool b);

signals:
  void machineChanged(OQuarvelin* machine);
  void gcodeChanged(QString gcode);
  void fileChanged(QString file);
  void varsChanged(QVariantMap vars);
  void progressChanged(double progress);
  void runningChanged(bool running);
  void suffixChanged(QString suffix);
  void runInModalSandboxChanged(bool b);
  void start();
  void abort();
  void finished();

private:
  void run();
  void stop();
  void onConnectedChanged(bool connected);

  QPointer<OQuarvelin> m_machine;
  QString m_file;
  QString m_gcode;
  QString m_suffix = QStringLiteral("M0");
  QVariantMap m_vars;
  double m_progress = 0;
  bool m_running = false;
  bool m_runInModalSandbox = true;
  // Counts runs, so that the mark of a run that was aborted cannot finish a
  // later one, nor an idle object.
  quint64 m_runId = 0;
};
