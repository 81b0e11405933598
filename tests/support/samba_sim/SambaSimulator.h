// Starts the simulated SAM-BA boot loader (samba-sim) for a test or a
// benchmark, learns its port, collects the events it reports and stops it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

class SambaSimulator {
public:
  struct Options {
    quint32 chipId = 0x285E0A60;
    quint32 boardWord = 0xFFFFFFFF;
    QString pins;            // high strap pins, of "a14,a15,b21"
    QString scenario;        // "flip", "unplug" or "silence"
    int scenarioAfter = 0;   // pages before the scenario
  };

  explicit SambaSimulator(Options options);
  ~SambaSimulator();
  SambaSimulator(const SambaSimulator&) = delete;
  SambaSimulator& operator=(const SambaSimulator&) = delete;

  // False with errorString() when it did not report its port.
  bool start(int timeoutMs = 5000);
  // Ends the program; its flash content is then in flash().
  void stop();

  QString port() const { return m_port; }
  QString errorString() const { return m_error; }
  // Every event line reported so far, in order.
  QStringList events();
  // The "write ADDR VALUE" events.
  QStringList writes();
  // The flash after stop(); empty before.
  QByteArray flash() const { return m_flash; }
  // The last reported boot-from-flash state; true (the chip's start value)
  // before any report.
  bool bootFromFlash();
  bool waitForEvent(const QString& event, int timeoutMs = 5000);
  // When the device went away, in the terms of a started QElapsedTimer's
  // msecsSinceReference (the monotonic clock);
  // -1 while it has not.
  qint64 unpluggedAtMs();

  static QString programPath();

private:
  void readEvents();

  Options m_options;
  std::unique_ptr<QProcess> m_process;
  QString m_port;
  QString m_error;
  QString m_flashFile;
  QStringList m_events;
  QByteArray m_flash;
};
