/*
 * Runs the network manager's commands against small shell scripts that stand in for sudo, iw and
 * the two installed scripts. Each test prepares the scripts, builds a manager from their paths,
 * starts one command through runToEnd and then compares the reported result with the arguments and
 * standard input that the fake sudo left in files. The temporary folder is the state they share.
 * The parser of iw's output, the input checks and the country list are also called directly.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "services/ONetworkManager.h"
#include "services/WifiScan.h"
#include "support/event_loop_wait.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

// Only an upper limit: the wait ends as soon as the command reports its end.
constexpr int kNetworkWaitMs = 20000;

// Fake "sudo" and "iw" in a temporary folder. The fake sudo records its
// arguments (one per line) and its standard input, insists on "-n" and runs
// the rest of its command line.
class NetworkManagerTest : public ::testing::Test {
 protected:
  // The defaults let every command succeed. A test that needs another outcome writes a script of
  // the same name again before it starts the command.
  void SetUp() override {
    // The arguments are stored before the check for "-n", so a refused call leaves its record too.
    // The input is read to its end and then replayed to the real command, which means that the
    // fake gets no further until the manager closes the standard input.
    script("sudo",
           "printf '%s\\n' \"$@\" > \"$DIR/args\"\n"
           "cat > \"$DIR/stdin\"\n"
           "[ \"$1\" = -n ] || { echo 'sudo: a password is required' >&2; exit 1; }\n"
           "shift\nexec \"$@\" < \"$DIR/stdin\"\n");
    // Prints the prepared scan whatever its arguments are; the tests check those through the fake
    // sudo's record.
    script("iw", "cat \"$DIR/scan.txt\"\n");
    script("wpaMod.sh", "exit 0\n");
    script("replaceAppimage.sh", "exit 0\n");
    programs.sudo = path("sudo");
    programs.iw = path("iw");
    programs.wpaScript = path("wpaMod.sh");
    programs.replaceScript = path("replaceAppimage.sh");
  }

  QString path(const char* name) const { return QString::fromStdString(dir.file(name)); }
  // Replaces a script of the same name completely. DIR is set at the top of each script, so the
  // bodies can find the temporary folder without help from the manager's environment.
  void script(const char* name, const QByteArray& body) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nDIR='" + QByteArray::fromStdString(dir.path()) + "'\n" + body);
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  }
  // A missing file reads as empty, so tests that must prove that nothing ran ask QFile::exists
  // instead.
  QByteArray read(const char* name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Dropping empty parts removes the piece after the last line feed. An empty argument would
  // vanish in the same way, so it cannot be checked with this list.
  QStringList recordedArguments() const {
    return QString::fromUtf8(read("args")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  // finished stays false when the wait runs out, which tells a command that never reported from
  // one that reported a failure.
  struct Result {
    bool finished = false;
    bool ok = false;
    QString message;
  };
  // Runs the manager's command to its end.
  Result runToEnd(ONetworkManager& manager, const std::function<void()>& command) {
    Result result;
    // Connected before the command starts, because a refusal may be signalled while the command is
    // still being called.
    auto connection = QObject::connect(&manager, &ONetworkManager::commandFinished,
                                       [&result](bool ok, const QString& message) {
                                         result = {true, ok, message};
                                       });
    command();
    runEventLoopUntil([&result] { return result.finished; }, kNetworkWaitMs);
    // The slot writes to the local result, so it must be gone before this function returns; a late
    // signal after a timeout would otherwise write to a dead variable.
    QObject::disconnect(connection);
    return result;
  }

  test_support::TempDir dir;
  ONetworkPrograms programs;
  // Download links must name this host; the refusal test uses another one to show it.
  const QString imageHost = QStringLiteral("images.example.com");
};

TEST_F(NetworkManagerTest, ConfiguresTheNetworkWithThePassPhraseOnStandardInput) {
  // Quotes, semicolons and spaces would be changed or run if the pass phrase ever went through a
  // shell command line.
  const QString pass = QStringLiteral("it's a \"pass\"; rm -rf / ; x");
  ONetworkManager manager(imageHost, programs);
  manager.setNetworkName(QStringLiteral("Café Net 5"));
  manager.setNetworkPass(pass);
  manager.setSelectedCountry(QStringLiteral("Germany"));
  LogCapture log;
  const Result result = runToEnd(manager, [&] { manager.modifyWpaSupplicant(); });
  EXPECT_TRUE(result.ok) << result.message.toStdString();
  // The name's UTF-8 bytes as hex digits.
  EXPECT_EQ(recordedArguments(), (QStringList{"-n", path("wpaMod.sh"), "436166c3a9204e65742035", "DE"}));
  // The line feed ends the line for the script and is not part of the pass phrase.
  EXPECT_EQ(read("stdin"), pass.toUtf8() + "\n");
  // Searches every captured message, since the pass phrase must not reach the log even when the
  // command succeeds.
  for (const auto& message : log.all())
    EXPECT_FALSE(message.text.contains(pass)) << message.text.toStdString();
}

TEST_F(NetworkManagerTest, InstallsAnImageWithThePasswordOnStandardInput) {
  const QString password = QStringLiteral("s3cr3t pass;word");
  ONetworkManager manager(imageHost, programs);
  manager.setHttpUser(QStringLiteral("panel"));
  manager.setHttpPass(password);
  LogCapture log;
  const QString link = QStringLiteral("https://images.example.com/KorvexTools-2.7.0.AppImage");
  const Result result = runToEnd(manager, [&] { manager.downloadAppimage(link); });
  EXPECT_TRUE(result.ok) << result.message.toStdString();
  // The user name is an ordinary argument, while the password may appear only on the standard
  // input, as arguments can be seen in the process list.
  EXPECT_EQ(recordedArguments(), (QStringList{"-n", path("replaceAppimage.sh"), link, "panel"}));
  EXPECT_EQ(read("stdin"), password.toUtf8() + "\n");
  for (const auto& message : log.all())
    EXPECT_FALSE(message.text.contains(password)) << message.text.toStdString();
}

// The installer's end, as the update pages show it: with the next step.
TEST_F(NetworkManagerTest, AnInstallEndsWithItsResultAndTheNextStep) {
  // The exit code decides success, and the error text decides the advice. "a password is required"
  // comes from sudo itself and leads to the hint about its rule; another text, such as "401", is
  // taken as the installer's and leads to the hint about network and credentials.
  const struct {
    const char* name;
    QByteArray sudo;
    bool ok;
    QString message;
  } kCases[] = {
      {"exit 0", "exit 0\n", true, "The new version is installed. Restart the application to use it."},
      {"exit 1 without a sudo rule", "echo 'sudo: a password is required' >&2\nexit 1\n", false,
       "Installing the new version failed: sudo: a password is required\nThis computer does not let the application "
       "run the installer: its sudo rule for " + path("replaceAppimage.sh") +
           " is missing. Have it set up as the panel computer's installation notes describe, then try again."},
      {"exit 1 from the installer", "echo 'download refused: 401' >&2\nexit 1\n", false,
       "Installing the new version failed: download refused: 401\nCheck the network connection and the image "
       "server's user name and password in the settings, then try again."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Replaces the recording sudo, so these cases leave no arguments or input to compare.
    script("sudo", c.sudo);
    ONetworkManager manager(imageHost, programs);
    manager.setHttpUser(QStringLiteral("panel"));
    manager.setHttpPass(QStringLiteral("pw"));
    const Result result =
        runToEnd(manager, [&] { manager.downloadAppimage(QStringLiteral("https://images.example.com/a.AppImage")); });
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(result.message, c.message);
  }
}

TEST_F(NetworkManagerTest, RefusesBadInputWithoutRunningAnything) {
  // Each row has one fault. The pass phrases have 7 characters, one below the minimum, and 64 + 1
  // = 65, one above the length of a raw key. The long network name has only 17 characters, but
  // each takes two bytes in UTF-8, which makes 34 and passes the limit of 32.
  const struct {
    const char* name;
    QString ssid;
    QString pass;
    QString country;
  } kCases[] = {
      {"short pass phrase", "Home", "1234567", "Germany"},
      {"long pass phrase", "Home", QString(64, QLatin1Char('a')) + "z", "Germany"},
      {"non-ASCII pass phrase", "Home", QStringLiteral("pässwort123"), "Germany"},
      {"control character in pass phrase", "Home", "password\n123", "Germany"},
      {"empty network name", "", "password123", "Germany"},
      {"network name over 32 bytes", QString(17, QChar(0xe9)), "password123", "Germany"},
      {"control character in network name", "Home\tNet", "password123", "Germany"},
      {"unknown country", "Home", "password123", "Atlantis"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Clears the record, so that a row which wrongly ran sudo does not make the later rows fail as
    // well.
    QFile::remove(path("args"));
    ONetworkManager manager(imageHost, programs);
    manager.setNetworkName(c.ssid);
    manager.setNetworkPass(c.pass);
    manager.setSelectedCountry(c.country);
    const Result result = runToEnd(manager, [&] { manager.modifyWpaSupplicant(); });
    // A refusal must still be signalled, or a page waiting for the end would wait forever.
    EXPECT_TRUE(result.finished);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_FALSE(QFile::exists(path("args")));
  }
}

// A pass phrase has 8 to 63 printable ASCII characters, and the tilde and the space used here are
// the ends of that range. At 64 characters only hex digits pass, as a raw key, which is why 64
// times "a" is accepted and 64 times "g" is not.
TEST_F(NetworkManagerTest, AcceptsSixtyFourHexDigitsAndTheLimitsOfAPassPhrase) {
  EXPECT_TRUE(passPhraseProblem(QString(64, QLatin1Char('a'))).isEmpty());
  EXPECT_TRUE(passPhraseProblem(QString(8, QLatin1Char('~'))).isEmpty());
  EXPECT_TRUE(passPhraseProblem(QString(63, QLatin1Char(' '))).isEmpty());
  EXPECT_FALSE(passPhraseProblem(QString(64, QLatin1Char('g'))).isEmpty());
  EXPECT_TRUE(ssidProblem(QString(16, QChar(0xe9)).toUtf8()).isEmpty());  // 32 bytes
  EXPECT_TRUE(ssidProblem(QByteArray(32, char(0xe9))).isEmpty());  // 32 Latin-1 letters
  // The limit counts bytes: 33 is one too many whatever the encoding.
  EXPECT_FALSE(ssidProblem(QByteArray(33, char(0xe9))).isEmpty());
  EXPECT_FALSE(ssidProblem("Caf\x85").isEmpty());  // a Latin-1 control character
}

TEST_F(NetworkManagerTest, RefusesImagesFromElsewhereAndWithoutCredentials) {
  // One thing is wrong in each row: the scheme, the host, the missing user and the missing
  // password. The other values are good, so a refusal can only come from that one.
  const struct {
    const char* link;
    const char* user;
    const char* password;
  } kCases[] = {
      {"http://images.example.com/a.AppImage", "panel", "pw"},
      {"https://evil.example.org/a.AppImage", "panel", "pw"},
      {"https://images.example.com/a.AppImage", "", "pw"},
      {"https://images.example.com/a.AppImage", "panel", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.link);
    QFile::remove(path("args"));
    ONetworkManager manager(imageHost, programs);
    manager.setHttpUser(c.user);
    manager.setHttpPass(c.password);
    const Result result = runToEnd(manager, [&] { manager.downloadAppimage(c.link); });
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(QFile::exists(path("args")));
  }
}

// Three access points carry two names. "Home Net" comes first and third and must be listed once,
// at the place where it was first seen.
TEST_F(NetworkManagerTest, ScansThroughSudoAndListsEachNetworkOnce) {
  QFile scan(path("scan.txt"));
  ASSERT_TRUE(scan.open(QIODevice::WriteOnly));
  scan.write("BSS 00:11:22:33:44:55(on wlan0)\n\tSSID: Home Net\n\tfreq: 2412\n"
             "BSS 00:11:22:33:44:56(on wlan0)\n\tSSID: Office\n"
             "BSS 00:11:22:33:44:57(on wlan0)\n\tSSID: Home Net\n");
  scan.close();
  ONetworkManager manager(imageHost, programs);
  EXPECT_TRUE(manager.ssidAvailable().isEmpty());  // The constructor does not scan.
  const Result result = runToEnd(manager, [&] { manager.detectNetworks(); });
  EXPECT_TRUE(result.ok) << result.message.toStdString();
  EXPECT_EQ(recordedArguments(), (QStringList{"-n", path("iw"), "wlan0", "scan"}));
  EXPECT_EQ(manager.ssidAvailable(), (QStringList{"Home Net", "Office"}));
}

// Bytes that are not valid UTF-8 are read as Latin-1, so e9 becomes "é" and a lone c3 becomes "Ã".
// If another network already has that text as its UTF-8 name, the Latin-1 one shows its byte as
// "\xe9", whichever came first. If that text is taken too, as in the last row where \x5c spells a
// real backslash, " (2)" is added. The names stay distinct, so a choice from the list points to
// one network.
TEST(WifiScanTest, ReadsNetworkNamesFromIwOutput) {
  const struct {
    const char* name;
    QByteArray output;
    QStringList names;
  } kCases[] = {
      {"adjacent duplicates", "\tSSID: A\n\tSSID: A\n\tSSID: B\n", {"A", "B"}},
      {"distant duplicates", "\tSSID: A\n\tSSID: B\n\tSSID: C\n\tSSID: A\n", {"A", "B", "C"}},
      {"hidden network", "\tSSID: \\x00\\x00\\x00\\x00\n\tSSID: A\n", {"A"}},
      {"empty name", "\tSSID: \n\tSSID: A\n", {"A"}},
      {"spaces and punctuation", "\tSSID: My Net; it's \"ok\"\n", {"My Net; it's \"ok\""}},
      {"escaped edge spaces and backslash", "\tSSID: \\x20a\\x5cb\\x20\n", {" a\\b "}},
      {"UTF-8 escaped by iw", "\tSSID: Caf\\xc3\\xa9 \\xe2\\x98\\x95\n", {QStringLiteral("Café ☕")}},
      {"other SSID lines", "\t\t * SSID List\n\tSSID: A\r\n", {"A"}},
      {"nothing", "", {}},
      {"Latin-1", "\tSSID: Caf\\xe9\n", {QStringLiteral("Café")}},
      {"Latin-1 after its UTF-8 twin", "\tSSID: Caf\\xc3\\xa9\n\tSSID: Caf\\xe9\n",
       {QStringLiteral("Café"), QStringLiteral("Caf\\xe9")}},
      {"Latin-1 before its UTF-8 twin", "\tSSID: Caf\\xe9\n\tSSID: Caf\\xc3\\xa9\n",
       {QStringLiteral("Caf\\xe9"), QStringLiteral("Café")}},
      {"cut UTF-8", "\tSSID: Caf\\xc3\n", {QStringLiteral("CafÃ")}},
      {"Latin-1 whose escaped name a UTF-8 name has too",
       "\tSSID: Caf\\xe9\n\tSSID: Caf\\xc3\\xa9\n\tSSID: Caf\\x5cxe9\n",
       {QStringLiteral("Caf\\xe9 (2)"), QStringLiteral("Café"), QStringLiteral("Caf\\xe9")}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    QStringList names;
    // Only the names are compared here; the bytes behind them are checked through the script's
    // argument in SendsTheNetworksOwnBytesAndTheKeyAsTyped.
    for (const ScannedNetwork& network : parseScanNetworks(c.output)) names.append(network.name);
    EXPECT_EQ(names, c.names);
  }
}

TEST_F(NetworkManagerTest, ASudoThatWantsAPasswordFailsAtOnce) {
  // This sudo would wait for a password unless told -n.
  script("sudo",
         "if [ \"$1\" = -n ]; then echo 'sudo: a password is required' >&2; exit 1; fi\n"
         "read password\n");
  ONetworkManager manager(imageHost, programs);
  const Result result = runToEnd(manager, [&] { manager.detectNetworks(); });
  // After a timeout the result would be a failure with an empty message, so this check names the
  // real cause first.
  ASSERT_TRUE(result.finished);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.message.contains("a password is required")) << result.message.toStdString();
}

TEST_F(NetworkManagerTest, AScriptThatExitsWithOneIsAFailure) {
  // The script complains on its standard output, not on the error output, and the text must reach
  // the message all the same.
  script("wpaMod.sh", "echo 'cannot write the configuration'\nexit 1\n");
  ONetworkManager manager(imageHost, programs);
  manager.setNetworkName(QStringLiteral("Home"));
  manager.setNetworkPass(QStringLiteral("password123"));
  manager.setSelectedCountry(QStringLiteral("Canada"));
  const Result result = runToEnd(manager, [&] { manager.modifyWpaSupplicant(); });
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.message.contains("cannot write the configuration")) << result.message.toStdString();
  // A failed command must clear the busy state just as a successful one does.
  EXPECT_FALSE(manager.busy());
}

TEST_F(NetworkManagerTest, AMissingSudoIsReportedAsAFailure) {
  // Changed before the manager is built, because the programs are handed over in its constructor.
  programs.sudo = path("no-such-sudo");
  ONetworkManager manager(imageHost, programs);
  const Result result = runToEnd(manager, [&] { manager.detectNetworks(); });
  // A program that cannot be started never exits, so the end must be signalled from the failed
  // start.
  ASSERT_TRUE(result.finished);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(manager.busy());
}

TEST(CountryTest, NamesGiveTheirCodes) {
  OCountry countries;
  EXPECT_EQ(countries.names().size(), 17);
  EXPECT_EQ(countries.names().first(), "United States");
  EXPECT_EQ(countries.code("Germany"), "DE");
  EXPECT_EQ(countries.code("United Arab Emirates"), "AE");
  // An unknown country gives an empty code, which is no error here; modifyWpaSupplicant refuses
  // the same name.
  EXPECT_EQ(countries.code("Atlantis"), "");
}

// The script gets the network's bytes as hex digits, so that a name chosen
// from the scan is written as the network's own bytes whatever their
// encoding; a key of 64 hex digits goes to it as typed.
TEST_F(NetworkManagerTest, SendsTheNetworksOwnBytesAndTheKeyAsTyped) {
  // Lower-case letters in the first half and capitals in the second show that the key is passed on
  // without a change of case.
  const QString key = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF");
  // The same text can stand for different bytes. "Café" typed without a scan is sent as UTF-8,
  // 436166c3a9, but after a scan that found it in Latin-1 it is sent as 436166e9. With both
  // networks in the list, "Café" means the UTF-8 one and "Caf\xe9" the other.
  const struct {
    const char* what;
    QByteArray scan;
    QStringList listed;
    QString name;
    QString pass;
    QString ssidHex;
  } kCases[] = {
      {"a typed name", "", {}, QStringLiteral("Café"), "password123", "436166c3a9"},
      {"a Latin-1 name from the scan", "\tSSID: Caf\\xe9\n", {QStringLiteral("Café")}, QStringLiteral("Café"),
       "password123", "436166e9"},
      {"a Latin-1 name beside its UTF-8 twin", "\tSSID: Caf\\xc3\\xa9\n\tSSID: Caf\\xe9\n",
       {QStringLiteral("Café"), QStringLiteral("Caf\\xe9")}, QStringLiteral("Caf\\xe9"), "password123", "436166e9"},
      {"its UTF-8 twin", "\tSSID: Caf\\xc3\\xa9\n\tSSID: Caf\\xe9\n",
       {QStringLiteral("Café"), QStringLiteral("Caf\\xe9")}, QStringLiteral("Café"), "password123", "436166c3a9"},
      {"a key of 64 hex digits", "", {}, "Home", key, "486f6d65"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    QFile scan(path("scan.txt"));
    ASSERT_TRUE(scan.open(QIODevice::WriteOnly));
    scan.write(c.scan);
    scan.close();
    ONetworkManager manager(imageHost, programs);
    // The scan and the configuration must use the same manager, since it keeps the bytes behind
    // each listed name. Rows with an empty scan show that a name outside the list is sent as its
    // UTF-8 bytes.
    EXPECT_TRUE(runToEnd(manager, [&] { manager.detectNetworks(); }).ok);
    EXPECT_EQ(manager.ssidAvailable(), c.listed);
    manager.setNetworkName(c.name);
    manager.setNetworkPass(c.pass);
    manager.setSelectedCountry(QStringLiteral("Germany"));
    const Result result = runToEnd(manager, [&] { manager.modifyWpaSupplicant(); });
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.message, "Configuring the network succeeded.");
    // The fake sudo overwrites its record on each run, so this is the configuration's call and not
    // the scan's.
    EXPECT_EQ(recordedArguments(), (QStringList{"-n", path("wpaMod.sh"), c.ssidHex, "DE"}));
    EXPECT_EQ(read("stdin"), c.pass.toUtf8() + "\n");
  }
}

}  // namespace
