// The panel computer's Wi-Fi script, run as the application runs it, with
// its configuration file in a temporary folder and stand-ins for
// wpa_passphrase (which records the name's bytes and the pass phrase it got)
// and wpa_cli.
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "support/stub_program_folder.h"

namespace {

// The fake wpa_passphrase prints this key for every name and pass phrase, so finding it in the
// configuration shows that the key came from there.
const QByteArray kHashedKey = "0f0e0d0c0b0a09080706050403020100f0e0d0c0b0a090807060504030201000";
// Stands for a network that works; a refused request must leave it byte for byte.
const QByteArray kOldConfiguration = "network={\n\tssid=\"Working\"\n\tpsk=\"the old one\"\n}\n";

class PanelNetworkScriptTest : public ::testing::Test, protected test_support::StubProgramFolder {
 protected:
  void SetUp() override {
    // The name is stored as hex digits so that a line feed at its end stays visible. The answer
    // has a commented "#psk" line before the real one, and the script must pick the right one.
    stub("wpa_passphrase",
         "printf '%s' \"$1\" | od -An -tx1 | tr -d ' \\n' > \"$DIR/hashed_name\"\n"
         "cat > \"$DIR/hashed_pass\"\n"
         "printf 'network={\\n\\tssid=\"%s\"\\n\\t#psk=\"x\"\\n\\tpsk=" + kHashedKey + "\\n}\\n' \"$1\"\n");
    // Appends, so a second call would show up in the comparison, and the file has to be removed
    // before each case.
    stub("wpa_cli", "printf '%s ' \"$@\" >> \"$DIR/wpa_cli_calls\"\n");
    // The script as installed, writing its file here instead of below /etc.
    QFile original(QStringLiteral(PROJECT_SOURCE_DIR "/packaging/panel/wpaMod.sh"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray text = original.readAll();
    const QByteArray installed = "conf=/etc/wpa_supplicant/wpa_supplicant.conf\n";
    // Without this line in the script the replacement below would do nothing, and the test would
    // run a script that writes to the system's own configuration.
    ASSERT_TRUE(text.contains(installed));
    text.replace(installed, "conf='" + QByteArray::fromStdString(dir.file("wpa.conf")) + "'\n");
    write("wpaMod.sh", text);
    QFile::setPermissions(path("wpaMod.sh"), QFile::permissions(path("wpaMod.sh")) | QFileDevice::ExeOwner);
  }
  QByteArray read(const char* name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
  }

  struct Run {
    int exitCode = -1;
    QString errors;
  };
  // Sends the whole input and closes the channel, so that a script which reads to the end can go
  // on. An exit code of -1 means that the script did not start, did not end in time or crashed.
  Run runScript(const QStringList& arguments, const QByteArray& input) {
    QProcess process;
    QProcessEnvironment env;
    env.insert("PATH", QString::fromStdString(dir.path()) + ":/usr/bin:/bin");
    process.setProcessEnvironment(env);
    process.start(path("wpaMod.sh"), arguments);
    process.write(input);
    process.closeWriteChannel();
    Run run;
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit) return run;
    run.exitCode = process.exitCode();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
  }
};

// The ssid stands without quotes because that is how wpa_supplicant takes a name given as hex
// digits. The country is fixed, as every case that succeeds asks for DE.
QByteArray configuration(const QByteArray& ssid, const QByteArray& psk) {
  return "ctrl_interface=DIR=/var/run/wpa_supplicant GROUP=netdev\nupdate_config=1\ncountry=DE\nnetwork={\n\tssid=" +
         ssid + "\n\tpsk=" + psk + "\n}\n";
}

TEST_F(PanelNetworkScriptTest, WritesTheNetworksBytesAndItsKeyAsAsked) {
  const QByteArray key = "00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff";
  // Hex digits of the name and of a raw key are written in lower case. A raw key skips
  // wpa_passphrase, while 63 characters, one fewer, are hashed. The name 410a is "A" and a line
  // feed, which a shell's command substitution would drop from the end.
  const struct {
    const char* what;
    const char* ssidHex;
    QByteArray input;
    QByteArray configuration;
    QByteArray hashedName;  // "<none>": wpa_passphrase is not run
    QByteArray hashedPass;
  } kCases[] = {
      {"pass phrase", "486f6d65", "password123\n", configuration("486f6d65", kHashedKey), "486f6d65",
       "password123\n"},
      {"64 hex digits are the key itself", "486f6d65", key + "\n",
       configuration("486f6d65", key.toLower()), "<none>", "<none>"},
      {"a Latin-1 name keeps its bytes", "436166E9", "password123\n", configuration("436166e9", kHashedKey),
       "436166e9", "password123\n"},
      {"a name ending in a line feed", "410a", "password123\n", configuration("410a", kHashedKey), "410a",
       "password123\n"},
      {"63 characters are a pass phrase", "486f6d65", QByteArray(63, 'k') + "\n",
       configuration("486f6d65", kHashedKey), "486f6d65", QByteArray(63, 'k') + "\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"hashed_name", "hashed_pass", "wpa_cli_calls"}) QFile::remove(path(name));
    write("wpa.conf", kOldConfiguration);
    const Run run = runScript({c.ssidHex, "DE"}, c.input);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(read("wpa.conf"), c.configuration);
    EXPECT_EQ(read("hashed_name"), c.hashedName);
    EXPECT_EQ(read("hashed_pass"), c.hashedPass);
    // Exactly one call, which makes the running wpa_supplicant read the new file.
    EXPECT_EQ(read("wpa_cli_calls"), "-i wlan0 reconfigure ");
  }
}

TEST_F(PanelNetworkScriptTest, RefusesWhatItCannotWriteAsAskedAndKeepsTheWorkingNetwork) {
  // Each row breaks one rule. 66 hex digits make 33 bytes, one over the limit, and 410041 holds a
  // zero byte between two letters. The application checks much of this itself, but the script runs
  // as root and has to refuse on its own.
  const struct {
    const char* what;
    QStringList arguments;
    QByteArray input;
  } kCases[] = {
      {"65 characters", {"486f6d65", "DE"}, QByteArray(65, 'a') + "\n"},
      {"64 characters that are not all hex digits", {"486f6d65", "DE"}, QByteArray(63, 'a') + "g\n"},
      {"seven characters", {"486f6d65", "DE"}, "1234567\n"},
      {"a character outside printable ASCII", {"486f6d65", "DE"}, "p\xc3\xa4sswort123\n"},
      {"no pass phrase", {"486f6d65", "DE"}, ""},
      {"a name that is not hex", {"Home", "DE"}, "password123\n"},
      {"a name of an odd number of digits", {"486f6d6", "DE"}, "password123\n"},
      {"an empty name", {"", "DE"}, "password123\n"},
      {"a name over 32 bytes", {QString(66, QLatin1Char('a')), "DE"}, "password123\n"},
      {"a name with a zero byte", {"410041", "DE"}, "password123\n"},
      {"a bad country", {"486f6d65", "de"}, "password123\n"},
      {"a missing argument", {"486f6d65"}, "password123\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    QFile::remove(path("wpa_cli_calls"));
    write("wpa.conf", kOldConfiguration);
    const Run run = runScript(c.arguments, c.input);
    // Code 2 stands for refused input, apart from the -1 of a run that did not end normally.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(run.errors.isEmpty());
    EXPECT_EQ(read("wpa.conf"), kOldConfiguration);
    // Nothing changed, so the running network must not be told to read its configuration again.
    EXPECT_EQ(read("wpa_cli_calls"), "<none>");
  }
}

}  // namespace
