/*
 * Checks how a log line is built, when colours are used and what the installed handler writes to
 * standard error. The two handler tests run themselves again in a child process: the parent sets
 * an environment variable, the child sees it, logs and returns or aborts, and the parent compares
 * the captured bytes. That keeps the handler, and the abort after a fatal message, out of the main
 * test process. The format tests call formatLogLine directly. The last test swaps standard input
 * and the colour variable inside the test process and asks logColoursWanted for its verdict.
 */
#include "frame/OLogMessageHandler.h"

#include <QCoreApplication>
#include <QProcess>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr const char* kColourVariable = "ZENTRALOQ_COLOR_LOGS";
constexpr const char* kChildVariable = "LOG_HANDLER_CHILD";

constexpr const char* kPlainWarning =
    "[tinyg] Port closed (src/link/OTinyG.cpp:123, void OTinyG::flush())\n";
constexpr const char* kColouredWarning =
    "\33[33m[tinyg] Port closed (src/link/OTinyG.cpp:123, void OTinyG::flush())\033[0m\n";
constexpr const char* kColouredFatal =
    "\33[35m[tinyg] Controller lost (src/link/OTinyG.cpp:123, void OTinyG::flush())\033[0m\n";

// The child's side: with the handler installed, log one warning, or one fatal
// message that must end the process. Returns false in the parent.
bool runAsLoggingChild() {
  // qgetenv gives an empty array both for an unset and for an empty variable, so either one marks
  // the parent.
  const QByteArray mode = qgetenv(kChildVariable);
  if (mode.isEmpty())
    return false;
  installLogMessageHandler();
  const QMessageLogger logger("src/link/OTinyG.cpp", 123, "void OTinyG::flush()", "tinyg");
  if (mode == "fatal") {
    // A core limit of zero keeps the intended abort from leaving a core file behind.
    const rlimit noCoreDump{0, 0};
    setrlimit(RLIMIT_CORE, &noCoreDump);
    // This call does not return: the process aborts here, so the warning below belongs to the
    // other mode only.
    logger.fatal("Controller lost");
  }
  logger.warning("Port closed");
  return true;
}

// The output stays as raw bytes, so escape codes and line ends can be compared exactly.
struct ChildResult {
  QProcess::ExitStatus exitStatus;
  QByteArray standardError;
};

// Runs the current test again in a child process, with standard input read
// from a regular file and the colour variable set to colourVariable (unset
// when empty).
ChildResult runCurrentTestAsChild(const char* mode, std::optional<QString> colourVariable) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kChildVariable, mode);
  // A value inherited from the developer's shell must not decide the case. After this removal,
  // std::nullopt leaves the variable unset, while a QString without text still inserts it with an
  // empty value.
  environment.remove(kColourVariable);
  if (colourVariable)
    environment.insert(kColourVariable, *colourVariable);
  QProcess child;
  child.setProcessEnvironment(environment);
  // A regular file is never a terminal, so only the variable can turn colours on in the child. The
  // test binary is simply a file that is sure to exist.
  child.setStandardInputFile(QCoreApplication::applicationFilePath());
  // The filter names exactly the running test, so the child enters the same test body and leaves
  // it through runAsLoggingChild.
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2")
                   .arg(test->test_suite_name(), test->name())});
  // An ASSERT macro would need a function returning void, so a timeout is recorded here and the
  // result is still returned.
  EXPECT_TRUE(child.waitForFinished(30000));
  return {child.exitStatus(), child.readAllStandardError()};
}

// True when text holds line as a whole line of its own.
bool hasLine(const QByteArray& text, const char* line) {
  // The added newline lets a match on the very first line count. As line brings its own newline at
  // the end, both ends are fixed: a coloured line does not match the plain text, because "\33[33m"
  // stands between the line start and "[tinyg]".
  return ("\n" + text).contains("\n" + QByteArray(line));
}

TEST(LogMessageHandlerTest, ChildWritesTheExactLineWithAndWithoutColour) {
  if (runAsLoggingChild())
    return;
  struct Case {
    const char* name;
    std::optional<QString> colourVariable;
    const char* expectedLine;
  };
  const Case kCases[] = {
      {"variable set", QStringLiteral("1"), kColouredWarning},
      {"variable unset, input from a file", std::nullopt, kPlainWarning},
      {"variable empty, input from a file", QString(), kPlainWarning},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ChildResult result = runCurrentTestAsChild("warning", c.colourVariable);
    EXPECT_EQ(result.exitStatus, QProcess::NormalExit);
    EXPECT_TRUE(hasLine(result.standardError, c.expectedLine)) << result.standardError.toStdString();
    // One occurrence shows that the message is not written a second time in another format.
    EXPECT_EQ(result.standardError.count("[tinyg]"), 1);
    // This compares pointers, which is enough because the cases above store this very constant.
    if (c.expectedLine == kPlainWarning) {
      EXPECT_FALSE(result.standardError.contains('\033'));
    }
  }
}

TEST(LogMessageHandlerTest, FatalMessageIsWrittenBeforeTheProcessAborts) {
  if (runAsLoggingChild())
    return;
  const ChildResult result = runCurrentTestAsChild("fatal", QStringLiteral("1"));
  // QProcess reports a process ended by a signal, as abort does, as CrashExit.
  EXPECT_EQ(result.exitStatus, QProcess::CrashExit);
  EXPECT_TRUE(hasLine(result.standardError, kColouredFatal)) << result.standardError.toStdString();
  // The warning would appear if the fatal call had returned and the child had run on.
  EXPECT_FALSE(result.standardError.contains("Port closed"));
}

TEST(LogLineFormatTest, ColourStartFollowsTheMessageType) {
  struct Case {
    QtMsgType type;
    const char* expected;
  };
  const Case kCases[] = {
      {QtDebugMsg, "\33[34m[scene] Hi (a.cpp:7, f)\033[0m\n"},
      {QtWarningMsg, "\33[33m[scene] Hi (a.cpp:7, f)\033[0m\n"},
      {QtCriticalMsg, "\33[31m[scene] Hi (a.cpp:7, f)\033[0m\n"},
      {QtFatalMsg, "\33[35m[scene] Hi (a.cpp:7, f)\033[0m\n"},
      {QtInfoMsg, "\33[36m[scene] Hi (a.cpp:7, f)\033[0m\n"},
      // An unknown type has no colour of its own, but still resets.
      {static_cast<QtMsgType>(42), "[scene] Hi (a.cpp:7, f)\033[0m\n"},
  };
  const QMessageLogContext context("a.cpp", 7, "f", "scene");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(formatLogLine(c.type, context, "Hi", true), QByteArray(c.expected));
    // Without colours the type leaves no mark, so one expected line serves all the types.
    EXPECT_EQ(formatLogLine(c.type, context, "Hi", false),
              QByteArray("[scene] Hi (a.cpp:7, f)\n"));
  }
}

TEST(LogLineFormatTest, MissingContextPrintsNullAndLineZero) {
  EXPECT_EQ(formatLogLine(QtWarningMsg, QMessageLogContext(), "Hi", false),
            QByteArray("[(null)] Hi ((null):0, (null))\n"));
}

TEST(LogLineFormatTest, MessageKeepsPercentSignsAndNonAsciiText) {
  const QMessageLogContext context("a.cpp", 7, "f", "json");
  // The percent signs must survive, so the message may not be used as a format string. The literal
  // is split after \xbc because the "be" of "ber" would otherwise be read as further hex digits.
  EXPECT_EQ(formatLogLine(QtInfoMsg, context, QString::fromUtf8("100% \u00fcber %s"), false),
            QByteArray("[json] 100% \xc3\xbc" "ber %s (a.cpp:7, f)\n"));
}

// Puts another descriptor on standard input while it lives.
class StandardInputReplacement {
public:
  // dup returns -1 when standard input is closed, and the destructor uses that to tell the two
  // starting states apart.
  explicit StandardInputReplacement(int descriptor) : m_saved(::dup(STDIN_FILENO)) {
    ::dup2(descriptor, STDIN_FILENO);
  }
  ~StandardInputReplacement() {
    if (m_saved >= 0) {
      ::dup2(m_saved, STDIN_FILENO);
      ::close(m_saved);
    } else {
      ::close(STDIN_FILENO);
    }
  }

private:
  int m_saved;
};

// Sets or unsets the colour variable while it lives and then restores the earlier state. The
// separate flag is needed because qgetenv returns the same for an unset and an empty variable.
class ColourVariable {
public:
  explicit ColourVariable(const std::optional<QByteArray>& value)
      : m_wasSet(qEnvironmentVariableIsSet(kColourVariable)), m_saved(qgetenv(kColourVariable)) {
    if (value)
      qputenv(kColourVariable, *value);
    else
      qunsetenv(kColourVariable);
  }
  ~ColourVariable() {
    if (m_wasSet)
      qputenv(kColourVariable, m_saved);
    else
      qunsetenv(kColourVariable);
  }

private:
  bool m_wasSet;
  QByteArray m_saved;
};

TEST(LogColourSwitchTest, NonEmptyVariableOrTerminalInputTurnsColoursOn) {
  // Started without standard input, the descriptors below would take its number.
  if (::fcntl(STDIN_FILENO, F_GETFD) < 0)
    ::open("/dev/null", O_RDONLY);
  // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test process.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
    GTEST_SKIP() << "no pseudo-terminal available";
  const int terminalInput = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminalInput, 0);
  const int fileInput = ::open(QCoreApplication::applicationFilePath().toLocal8Bit(), O_RDONLY);
  ASSERT_GE(fileInput, 0);

  struct Case {
    std::optional<QByteArray> variable;
    bool inputIsTerminal;
    bool coloured;
  };
  // An empty variable behaves like an unset one and leaves the choice to standard input. Any other
  // text turns colours on, even "no", since its meaning is not looked at.
  const Case kCases[] = {
      {std::nullopt, true, true},  {std::nullopt, false, false},
      {QByteArray(), true, true},  {QByteArray(), false, false},
      {QByteArray("1"), false, true}, {QByteArray("no"), false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "variable " << (c.variable ? c.variable->constData() : "unset")
                                      << ", terminal input " << c.inputIsTerminal);
    // Both guards end with each pass, so every case starts from the original variable and standard
    // input.
    const ColourVariable variable(c.variable);
    const StandardInputReplacement input(c.inputIsTerminal ? terminalInput : fileInput);
    EXPECT_EQ(logColoursWanted(), c.coloured);
  }
  ::close(fileInput);
  ::close(terminalInput);
  ::close(terminal);
}

}  // namespace
