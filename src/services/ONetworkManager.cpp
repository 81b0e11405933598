/*
 * Turns each request for a scan, a wireless setup or an image install into one sudo process, and
 * that process's end into one result message. The public slots first turn away a request while a
 * process exists, then check their input, then hand arguments and secret to run(). Its handlers
 * for a timeout, a failed start and a normal end all lead to finish(). m_process is the shared
 * state: non-null means busy, and only finish() clears it during operation. A scan also fills
 * m_scanned, from which a later configuration takes the chosen network's raw bytes.
 */
#include "services/ONetworkManager.h"

#include <QDebug>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include "services/OfferedLink.h"
#include "services/WifiScan.h"

namespace {

// What the installer's end means for the user, with the next step.
QString installResult(bool ok, const QString& output, const QString& script) {
  if (ok)
    return QStringLiteral("The new version is installed. Restart the application to use it.");
  // The output holds sudo's own complaint only because run() merges standard error into standard
  // output for an install; with separate channels the test below would not find it.
  const QString failed = QStringLiteral("Installing the new version failed: %1").arg(output);
  // "sudo -n" without a rule for the script.
  if (output.contains(QLatin1String("a password is required")))
    return failed + QStringLiteral("\nThis computer does not let the application run the installer: its sudo rule "
                                   "for %1 is missing. Have it set up as the panel computer's installation notes "
                                   "describe, then try again.")
                        .arg(script);
  return failed + QStringLiteral("\nCheck the network connection and the image server's user name and password in "
                                 "the settings, then try again.");
}

}  // namespace

ONetworkManager::ONetworkManager(const QString& imageHost, const ONetworkPrograms& programs, QObject* parent)
    : QObject(parent), m_programs(programs), m_imageHost(imageHost) {
  qDebug() << "OCountry contents:" << m_countries.names();
}

ONetworkManager::~ONetworkManager() {
  // Disconnecting comes first because waitForFinished() can emit finished() from within this
  // destructor, and the handler would then call finish() on an object being torn down. The wait is
  // limited to one second, so a process slow to die cannot hold up the exit for longer.
  if (m_process) {
    m_process->disconnect(this);
    m_process->kill();
    m_process->waitForFinished(1000);
  }
}

// Signals even when the value is unchanged, as do the pass phrase and image name setters below.
void ONetworkManager::setNetworkName(const QString& name) {
  m_networkName = name;
  emit networkNameChanged();
}

void ONetworkManager::setNetworkPass(const QString& passPhrase) {
  m_networkPass = passPhrase;
  emit networkPassChanged();
}

void ONetworkManager::setAppimageName(const QString& name) {
  m_appimageName = name;
  emit appimageNameChanged();
}

// The code is looked up here, once per selection; modifyWpaSupplicant() reads only the stored code
// and refuses to run while it is empty.
void ONetworkManager::setSelectedCountry(const QString& country) {
  m_selectedCountry = country;
  m_selectedCountryCode = m_countries.code(country);
  qDebug() << "Selected Country = " << country << "in ONetworkManager";
  qDebug() << "Selected Country Code = " << m_selectedCountryCode << "in ONetworkManager";
}

// The first match wins when two scanned networks show the same name. The scanned bytes are
// preferred because a network's name need not be UTF-8, so encoding the shown text again could
// name a different network.
QByteArray ONetworkManager::ssidOf(const QString& name) const {
  for (const ScannedNetwork& network : m_scanned)
    if (network.name == name)
      return network.ssid;
  return name.toUtf8();
}

// When it returns true the refusal has already been reported through commandFinished, so callers
// just return and must not report again.
bool ONetworkManager::refuseWhileBusy() {
  if (!m_process)
    return false;
  emit commandFinished(false, QStringLiteral("Another network task is still running; try again when it has ended."));
  return true;
}

void ONetworkManager::modifyWpaSupplicant() {
  if (refuseWhileBusy())
    return;
  const QByteArray ssid = ssidOf(m_networkName);
  // An empty string means no problem. The checks run in order and stop at the first failure, so
  // the user gets one message at a time and no process starts.
  QString problem = ssidProblem(ssid);
  if (problem.isEmpty())
    problem = passPhraseProblem(m_networkPass);
  if (problem.isEmpty() && m_selectedCountryCode.isEmpty())
    problem = QStringLiteral("Choose the country the computer is used in.");
  if (!problem.isEmpty()) {
    emit commandFinished(false, problem);
    return;
  }
  qDebug() << "Configuring the wireless network" << m_networkName << "for" << m_selectedCountryCode;
  // As hex digits, the script writes the network's own bytes whatever their encoding.
  run(Command::Configure, {m_programs.wpaScript, QString::fromLatin1(ssid.toHex()), m_selectedCountryCode},
      m_networkPass.toUtf8(),
      m_programs.scriptTimeoutMs);
}

void ONetworkManager::detectNetworks() {
  if (refuseWhileBusy())
    return;
  qDebug() << "detecting networks";
  run(Command::Scan, {m_programs.iw, QStringLiteral("wlan0"), QStringLiteral("scan")}, QByteArray(),
      m_programs.scanTimeoutMs);
}

void ONetworkManager::downloadAppimage(const QString& downloadUrl) {
  if (refuseWhileBusy())
    return;
  qDebug() << "Beginning download test";
  QString problem = offeredLinkProblem(QUrl(downloadUrl), {m_imageHost}, QStringLiteral("The download link"));
  if (problem.isEmpty() && (m_httpUser.isEmpty() || m_httpPass.isEmpty()))
    problem = QStringLiteral("The image server's user name and password are not set.");
  if (!problem.isEmpty()) {
    emit commandFinished(false, problem);
    return;
  }
  qDebug() << "Command to run: " << m_programs.replaceScript << downloadUrl;
  qDebug() << "HTTP User" << m_httpUser;
  run(Command::Install, {m_programs.replaceScript, downloadUrl, m_httpUser}, m_httpPass.toUtf8(),
      m_programs.scriptTimeoutMs);
}

// Callers must have passed refuseWhileBusy(): m_process is overwritten here without a look at its
// old value. All handlers are connected before start(), because a failed start may be reported
// from inside that call.
void ONetworkManager::run(Command command, const QStringList& arguments, const QByteArray& secret, int timeoutMs) {
  m_command = command;
  m_process = new QProcess(this);
  m_process->setProgram(m_programs.sudo);
  m_process->setArguments(QStringList{QStringLiteral("-n")} + arguments);
  // A scan keeps the channels apart so that warnings do not mix with the text to be parsed; the
  // scripts' output is only shown or searched, so there error text belongs with it.
  m_process->setProcessChannelMode(command == Command::Scan ? QProcess::SeparateChannels
                                                            : QProcess::MergedChannels);
  auto* timer = new QTimer(m_process);
  timer->setSingleShot(true);
  connect(timer, &QTimer::timeout, m_process, [this] {
    // Without this disconnect the kill would also raise finished(), and the command would be
    // reported a second time.
    m_process->disconnect(this);
    m_process->kill();
    finish(false, QStringLiteral("The network task took too long and was stopped."));
  });
  connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    // Other errors are left to the finished() handler: a crash, for example, arrives there with a
    // status other than NormalExit and counts as failed.
    if (error != QProcess::FailedToStart)
      return;
    m_process->disconnect(this);
    finish(false, QStringLiteral("The network task could not be started: %1").arg(m_process->errorString()));
  });
  connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
          [this](int exitCode, QProcess::ExitStatus status) {
            const bool ok = status == QProcess::NormalExit && exitCode == 0;
            if (m_command == Command::Scan) {
              if (!ok) {
                const QString why = QString::fromUtf8(m_process->readAllStandardError()).trimmed();
                finish(false, QStringLiteral("Scanning for networks failed: %1").arg(why));
                return;
              }
              // Names and networks are replaced together, since ssidOf() looks up the bytes by the
              // name the user picked from the list. A failed scan returns earlier and leaves the
              // previous result in place.
              m_scanned = parseScanNetworks(m_process->readAllStandardOutput());
              m_ssidAvailable.clear();
              for (const ScannedNetwork& network : qAsConst(m_scanned))
                m_ssidAvailable.append(network.name);
              qDebug() << "SSID List: " << m_ssidAvailable;
              emit networkScan();
              finish(true, QStringLiteral("Found %1 networks.").arg(m_ssidAvailable.size()));
              return;
            }
            const QString output = QString::fromUtf8(m_process->readAll()).trimmed();
            if (m_command == Command::Install)
              finish(ok, installResult(ok, output, m_programs.replaceScript));
            else if (ok)
              finish(true, QStringLiteral("Configuring the network succeeded."));
            else
              finish(false, QStringLiteral("Configuring the network failed: %1").arg(output));
          });
  emit busyChanged();
  timer->start(timeoutMs);
  m_process->start();
  // A program that cannot start may have ended the command already.
  if (!m_process)
    return;
  if (!secret.isEmpty())
    m_process->write(secret + '\n');
  // Closing marks the end of input once the pending bytes are written, so a program that reads to
  // the end does not wait forever. A scan, which has no secret, gets an empty input.
  m_process->closeWriteChannel();
}

void ONetworkManager::finish(bool ok, const QString& message) {
  // Deletion is deferred because this runs inside signals of the process or of its child timer.
  // The pointer is cleared before any signal, so a receiver of commandFinished can start the next
  // command straight away.
  m_process->deleteLater();
  m_process = nullptr;
  emit busyChanged();
  if (ok && m_command == Command::Install && !m_installed) {
    m_installed = true;
    emit installedChanged();
  }
  emit commandFinished(ok, message);
}
