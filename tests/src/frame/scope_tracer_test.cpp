/*
 * Checks the lines a scope tracer logs when it is created and destroyed. Each tracer writes an
 * ENTER line and later an EXIT line with the elapsed microseconds, indented by the current nesting
 * depth. That depth is shared by tracers of different categories and must fall again however a
 * scope is left. The fixture switches one category on and one off and collects the output through
 * a log capture.
 */
#include "frame/OScopeTracer.h"

#include "support/log_capture.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class ScopeTracerTest : public ::testing::Test {
protected:
  ScopeTracerTest() : traced("test.tracer"), silent("test.tracer.silent") {
    traced.setEnabled(QtDebugMsg, true);
    silent.setEnabled(QtDebugMsg, false);
  }

  // The texts of the captured lines, each checked to be a debug message of
  // the traced category.
  std::vector<QString> lines() const {
    std::vector<QString> texts;
    for (const LogCapture::Message& message : capture.all()) {
      EXPECT_EQ(message.type, QtDebugMsg);
      EXPECT_EQ(message.category, "test.tracer");
      texts.push_back(message.text);
    }
    return texts;
  }

  QLoggingCategory traced;
  QLoggingCategory silent;
  LogCapture capture;
};

// Matches an exit line: the indentation, the function and a whole number of
// microseconds.
void expectExitLine(const QString& line, const QString& indentedPrefix) {
  // The prefix is escaped because the parentheses of a function name would otherwise act as a
  // regular expression group.
  EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(indentedPrefix) + " \\d+$")
                  .match(line)
                  .hasMatch())
      << line.toStdString();
}

TEST_F(ScopeTracerTest, NestedScopesIndentTheInnerPairByOneMoreSpace) {
  {
    // Locals are destroyed in reverse order, so inner writes its EXIT line before outer does.
    OScopeTracer outer("void outer()", traced);
    OScopeTracer inner("void inner()", traced);
  }
  const std::vector<QString> texts = lines();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], " ENTER void outer()");
  EXPECT_EQ(texts[1], "  ENTER void inner()");
  expectExitLine(texts[2], "  EXIT  void inner()");
  expectExitLine(texts[3], " EXIT  void outer()");
}

TEST_F(ScopeTracerTest, ExitLineIsWrittenWhenAnExceptionLeavesTheScope) {
  try {
    OScopeTracer trace("void failing()", traced);
    // Unwinding destroys the tracer before the handler runs, so the EXIT line is already captured
    // after the catch.
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  const std::vector<QString> texts = lines();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], " ENTER void failing()");
  expectExitLine(texts[1], " EXIT  void failing()");
  // The depth is back to zero for the next scope.
  capture.clear();
  { OScopeTracer after("void after()", traced); }
  // Indexing an empty vector is undefined, so the test stops here if nothing was captured.
  ASSERT_FALSE(lines().empty());
  EXPECT_EQ(lines()[0], " ENTER void after()");
}

TEST_F(ScopeTracerTest, SilentOuterScopeStillIndentsTheInnerOne) {
  {
    // The silent tracer prints nothing but still raises the depth to 1, which puts inner at depth
    // 2 with two leading spaces.
    OScopeTracer outer("void outer()", silent);
    OScopeTracer inner("void inner()", traced);
  }
  const std::vector<QString> texts = lines();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "  ENTER void inner()");
  expectExitLine(texts[1], "  EXIT  void inner()");
}

}  // namespace
