// The built-in panel computer's network tasks: scanning for wireless
// networks, configuring the wireless client and replacing the application
// image, each through a fixed program run with "sudo -n" (a missing sudo
// rule fails at once instead of asking for a password). Commands run
// asynchronously with argument lists, never a shell; secrets travel on
// standard input and are never logged. One command at a time. GUI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "services/OCountry.h"
#include "services/WifiScan.h"

class QProcess;

// The outside programs, replaceable for tests.
struct ONetworkPrograms {
  QString sudo = QStringLiteral("sudo");
  QString iw = QStringLiteral("iw");
  QString wpaScript = QStringLiteral("/bin/wpaMod.sh");
  QString replaceScript = QStringLiteral("/bin/replaceAppimage.sh");
  int scanTimeoutMs = 20000;
  int scriptTimeoutMs = 300000;
};

class ONetworkManager : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString networkName READ networkName WRITE setNetworkName NOTIFY networkNameChanged)
  Q_PROPERTY(QString networkPass READ networkPass WRITE setNetworkPass NOTIFY networkPassChanged)
  Q_PROPERTY(QStringList ssidAvailable READ ssidAvailable NOTIFY networkScan)
  Q_PROPERTY(QString appimageName READ appimageName WRITE setAppimageName NOTIFY appimageNameChanged)
  Q_PROPERTY(QString httpUser READ httpUser WRITE setHttpUser)
  Q_PROPERTY(QString httpPass READ httpPass WRITE setHttpPass)
  Q_PROPERTY(QString selectedCountry READ selectedCountry WRITE setSelectedCountry)
  Q_PROPERTY(QString selectedCountryCode READ selectedCountryCode)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  // A new application image was installed: it runs after a restart, and
  // installing it again would gain nothing.
  Q_PROPERTY(bool installed READ installed NOTIFY installedChanged)

 public:
  // imageHost: the only host ("name" or "name:port") application images
  // are installed from, over https. Does not scan.
  explicit ONetworkManager(const QString& imageHost, const ONetworkPrograms& programs = {},
                           QObject* parent = nullptr);
  ~ONetworkManager() override;

  QString networkName() const { return m_networkName; }
  QString networkPass() const { return m_networkPass; }
  QStringList ssidAvailable() const { return m_ssidAvailable; }
  QString appimageName() const { return m_appimageName; }
  QString httpUser() const { return m_httpUser; }
  QString httpPass() const { return m_httpPass; }
  QString selectedCountry() const { return m_selectedCountry; }
  QString selectedCountryCode() const { return m_selectedCountryCode; }
  bool busy() const { return m_process != nullptr; }
  bool installed() const { return m_installed; }

  void setNetworkName(const QString& name);
  void setNetworkPass(const QString& passPhrase);
  void setAppimageName(const QString& name);
  void setHttpUser(const QString& user) { m_httpUser = user; }
  void setHttpPass(const QString& password) { m_httpPass = password; }
  void setSelectedCountry(const QString& country);

  Q_INVOKABLE QStringList getCountryNames() const { return m_countries.names(); }

 public slots:
  // Checks the name, pass phrase and country, then runs the configuration
  // script with the name's bytes as hex digits and the country code; the
  // pass phrase on stdin.
  void modifyWpaSupplicant();
  // Scans and, on success, replaces ssidAvailable and emits networkScan.
  void detectNetworks();
  // Runs the install script with the link and the user; the password on
  // stdin. Only an https link on the image host, with credentials set.
  void downloadAppimage(const QString& downloadUrl);

 signals:
  void networkNameChanged();
  void networkPassChanged();
  void networkScan();
  void appimageNameChanged();
  void busyChanged();
  void installedChanged();
  // Every command and every refused request ends here, once.
  void commandFinished(bool ok, const QString& message);

 private:
  enum class Command { Scan, Configure, Install };
  // Starts sudo with the arguments; secret, when not empty, is written to
  // its standard input followed by a line break.
  void run(Command command, const QStringList& arguments, const QByteArray& secret, int timeoutMs);
  void finish(bool ok, const QString& message);
  bool refuseWhileBusy();
  // The bytes of the network shown under name in the last scan; a name the
  // scan did not show is the user's own, in UTF-8.
  QByteArray ssidOf(const QString& name) const;

  const ONetworkPrograms m_programs;
  const QString m_imageHost;
  QString m_networkName = QStringLiteral("Unassigned");
  QString m_networkPass = QStringLiteral("Unassigned");
  QString m_appimageName = QStringLiteral("test.AppImage");
  QStringList m_ssidAvailable;
  QVector<ScannedNetwork> m_scanned;
  QString m_httpUser;
  QString m_httpPass;
  OCountry m_countries;
  QString m_selectedCountry;
  QString m_selectedCountryCode;
  QProcess* m_process = nullptr;
  Command m_command = Command::Scan;
  bool m_installed = false;
};
