// The panel computer's screen rotation scripts, run as the application runs
// them (as root through sudo, for the panel's user), with stand-ins for the
// X tools that record each call and the user it ran as.
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "support/stub_program_folder.h"

namespace {

// The control screen is the connected output with a 720x720 mode, here HDMI-2. It lies to the
// right of the main screen, which gives the total width of 1920 + 720 = 2640. The main screen must
// never be turned.
const char kTwoScreens[] =
    "Screen 0: minimum 320 x 200, current 2640 x 1080, maximum 16384 x 16384\n"
    "HDMI-1 connected primary 1920x1080+0+0 (normal left inverted right x axis y axis) 520mm x 290mm\n"
    "   1920x1080     60.00*+\n"
    "HDMI-2 connected 720x720+1920+0 (normal left inverted right x axis y axis) 0mm x 0mm\n"
    "   720x720       60.00*+\n"
    "DP-1 disconnected (normal left inverted right x axis y axis)\n";
const char kMainScreenOnly[] =
    "Screen 0: minimum 320 x 200, current 1920 x 1080, maximum 16384 x 16384\n"
    "HDMI-1 connected primary 1920x1080+0+0 (normal left inverted right x axis y axis) 520mm x 290mm\n"
    "   1920x1080     60.00*+\n";
// Device names, one to a line; only the third is a touch device, and its name contains a space
// that must survive as one argument.
const char kWithTouch[] = "Virtual core pointer\nVirtual core XTEST pointer\nILITEK ILITEK-TOUCH\nVirtual core keyboard\n";
const char kNoTouch[] = "Virtual core pointer\nVirtual core XTEST pointer\nVirtual core keyboard\n";

class PanelRotationScriptsTest : public ::testing::Test, protected test_support::StubProgramFolder {
 protected:
  void SetUp() override {
    // Each call on one line: the user it ran as, then its arguments.
    const QByteArray record = "printf '%s:' \"${RAN_AS:-root}\" >> \"$DIR/calls\"\n"
                              "printf '%s|' \"$(basename \"$0\")\" \"$@\" >> \"$DIR/calls\"\n"
                              "echo >> \"$DIR/calls\"\n";
    // Accepts only the form "-u user -- command". It notes the user in RAN_AS, drops these three
    // words and runs the rest, so no real change of user is needed. Another form ends with 64 and
    // leaves no record.
    stub("runuser", "[ \"$1\" = -u ] && [ \"$3\" = -- ] || exit 64\nRAN_AS=$2 && export RAN_AS\nshift 3\nexec \"$@\"\n");
    stub("xrandr", "if [ \"$1\" = --query ]; then cat \"$DIR/screens\"; exit; fi\n" + record);
    stub("xinput", "if [ \"$1\" = list ]; then cat \"$DIR/devices\"; exit; fi\n" + record);
  }
  // No file means that nothing was called, which is an expected result in some tests and not an
  // error.
  QStringList calls() const {
    QFile file(path("calls"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }

  struct Run {
    int exitCode = -1;
    QString errors;
  };
  // Writes the answers of both tools first, since the script asks for them as soon as it runs. The
  // exit code stays -1 if the script did not end normally in time.
  Run runScript(const QString& script, const char* screens, const char* devices) {
    write("screens", screens);
    write("devices", devices);
    QProcess process;
    QProcessEnvironment env;
    env.insert("PATH", QString::fromStdString(dir.path()) + ":/usr/bin:/bin");
    // sudo sets this variable to the user who called it; the "panel:" at the start of each
    // expected call depends on it.
    env.insert("SUDO_USER", "panel");
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(PROJECT_SOURCE_DIR "/packaging/panel/") + script, QStringList());
    Run run;
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit) return run;
    run.exitCode = process.exitCode();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
  }
};

}  // namespace

TEST_F(PanelRotationScriptsTest, EachMountTurnsTheControlScreenAndItsTouchInput) {
  struct Case {
    const char* script;
    const char* rotation;
    const char* matrix;
  };
  // The nine numbers are the rows of a 3x3 matrix for touch positions from 0 to 1. For "left" they
  // give x' = 1 - y and y' = x, so a touch at (0, 0) lands at (1, 0). For "right" they give x' = y
  // and y' = 1 - x, so it lands at (0, 1).
  const Case kCases[] = {
      {"rotateLeft.sh", "left", "0|-1|1|1|0|0|0|0|1|"},
      {"rotateRight.sh", "right", "0|1|0|-1|0|1|0|0|1|"},
      {"rotateTop.sh", "normal", "1|0|0|0|1|0|0|0|1|"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    QFile::remove(path("calls"));
    const Run run = runScript(c.script, kTwoScreens, kWithTouch);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // Compares the whole list, so a further call, another order or a call as root fails too.
    EXPECT_EQ(calls(), (QStringList{
                           QStringLiteral("panel:xrandr|--output|HDMI-2|--rotate|%1|").arg(c.rotation),
                           QStringLiteral("panel:xinput|set-prop|ILITEK ILITEK-TOUCH|Coordinate Transformation "
                                          "Matrix|%1")
                               .arg(c.matrix),
                       }));
  }
}

TEST_F(PanelRotationScriptsTest, WithoutAControlScreenOrATouchDeviceItSaysWhat) {
  // Without a control screen nothing at all is changed: the touch input is left alone although its
  // device is there.
  Run run = runScript("rotateLeft.sh", kMainScreenOnly, kWithTouch);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.errors.contains("no 720x720 control screen")) << run.errors.toStdString();
  EXPECT_EQ(calls(), QStringList());

  run = runScript("rotateLeft.sh", kTwoScreens, kNoTouch);
  // A missing touch device is only a warning, because the picture could still be turned.
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
  EXPECT_TRUE(run.errors.contains("only the picture was turned")) << run.errors.toStdString();
  EXPECT_EQ(calls(), QStringList{"panel:xrandr|--output|HDMI-2|--rotate|left|"});

  // The shared script under its own name does not guess a mount.
  QFile::remove(path("calls"));
  run = runScript("rotateScreen.sh", kTwoScreens, kWithTouch);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(calls(), QStringList());
}
