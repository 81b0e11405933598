/*
 * Checks that wrapping an error in a context puts its text, indented, under a heading, and that a
 * result holder reports a value or an error but not both.
 */
#include "motion/errors.h"
#include "motion/error_or.h"

#include <gtest/gtest.h>

namespace qvd {
namespace {

TEST(ErrorsTest, ContextualErrorIndentsEveryInnerLine) {
  struct Case {
    const char* inner;
    const char* text;
  };
  // The two spaces go in only where a line has text, so a trailing newline or an empty message
  // gains no stray indent.
  const Case kCases[] = {
      {"line one\nline two", "Shader:\n  line one\n  line two"},
      {"ends with newline\n", "Shader:\n  ends with newline\n"},
      {"", "Shader:\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.inner);
    EXPECT_STREQ(ContextualError("Shader", GenericError(c.inner)).message(), c.text);
  }
}

TEST(ErrorsTest, ContextsNest) {
  // The inner message already has its own indent, so a second wrap leaves the deepest line with
  // four spaces.
  const ContextualError inner("Shader", GenericError("Unable to open \"a.glsl\""));
  EXPECT_STREQ(ContextualError("Program", inner).message(),
               "Program:\n  Shader:\n    Unable to open \"a.glsl\"");
}

TEST(ErrorsTest, ErrorOrHoldsEitherTheValueOrTheError) {
  const ErrorOr<std::string> value(std::string("text"));
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value.value(), "text");
  EXPECT_EQ(value.error(), nullptr);

  const ErrorOr<std::string> failed(std::make_shared<GenericError>("Unable to open \"x\""));
  ASSERT_FALSE(failed);
  EXPECT_STREQ(failed.error()->message(), "Unable to open \"x\"");
}

}  // namespace
}  // namespace qvd
