/*
 * Checks the small services the rest of the code leans on: printf-style formatting, assertions and
 * fatal errors, and the interrupt request. Formatting is also run with a comma-decimal locale
 * active, on the test's thread and on another, because its output must keep the decimal point. The
 * locale and the interrupt request both outlast a single call, so the tests that change them put
 * them back.
 */
#include <clocale>
#include <cmath>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "geode/core/error.h"
#include "geode/core/format.h"
#include "geode/core/interrupts.h"

namespace geode {
namespace {

// Switches the process locale to a comma-decimal one for one test.
class FormatInGermanLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A null argument only queries the locale. The name is copied because a later setlocale() may
    // overwrite the returned text.
    previous_ = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/setup installs de_DE.UTF-8";
  }
  // GoogleTest calls this even when SetUp() failed, and by then the old name has been saved.
  void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }

 private:
  std::string previous_;
};

TEST_F(FormatInGermanLocaleTest, KeepsTheDecimalPoint) {
  char native[32];
  std::snprintf(native, sizeof(native), "%.3f", 1.5);
  // Without this check the test would pass for nothing if the locale had no effect.
  ASSERT_STREQ(native, "1,500") << "the locale should really be active";
  EXPECT_EQ(format("%.3f", 1.5), "1.500");
  EXPECT_EQ(format("x%.3f y%g", -12.25, 0.5), "x-12.250 y0.5");
}

TEST_F(FormatInGermanLocaleTest, KeepsTheDecimalPointOnOtherThreads) {
  std::string result;
  // setlocale() acts on the whole process, so the new thread starts with the comma too.
  std::thread([&] { result = format("%.1e", 12345.0); }).join();
  EXPECT_EQ(result, "1.2e+04");
}

TEST(FormatTest, FollowsPrintfExactly) {
  struct Case {
    std::string got, expected;
  };
  // Rounding works on the stored binary value: 2.5 is exact and ties to the even 2, while 0.0005
  // is stored slightly high and rounds up. A negative number rounded to zero keeps its sign.
  const Case kCases[] = {
      {format("%d", 42), "42"},
      {format("%5d|%-5d|", 7, 7), "    7|7    |"},
      {format("%.3f", 0.0005), "0.001"},
      {format("%.3f", -0.0004), "-0.000"},
      {format("%.0f", 2.5), "2"},
      {format("%g", 1e-5), "1e-05"},
      {format("%s=%s", "a", std::string("b")), "a=b"},
      {format("%c%%", 'G'), "G%"},
      {format("%x", 255u), "ff"},
      {format("%lld", 1LL << 40), "1099511627776"},
      {format("%f", std::nan("")), "nan"},
      {format("plain"), "plain"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.got, c.expected);
  }
}

TEST(FormatTest, LongResultsAreNotTruncated) {
  // Long enough to overrun a small fixed buffer, should the formatting rely on one.
  const std::string long_text(1000, 'a');
  EXPECT_EQ(format("<%s>", long_text), "<" + long_text + ">");
}

TEST(ErrorTest, FailedAssertionThrowsWithConditionAndMessage) {
  try {
    GEODE_ASSERT(1 + 1 == 3, "arithmetic is broken");
    FAIL() << "no exception";
  } catch (const AssertionError& e) {
    const std::string what = e.what();
    // The message has to quote the source text of the condition as well as the given explanation.
    EXPECT_NE(what.find("1 + 1 == 3"), std::string::npos) << what;
    EXPECT_NE(what.find("arithmetic is broken"), std::string::npos) << what;
  }
}

TEST(ErrorTest, PassingAssertionDoesNothing) {
  EXPECT_NO_THROW(GEODE_ASSERT(true));
  // The message is optional and may be a literal or a std::string.
  EXPECT_NO_THROW(GEODE_ASSERT(2 > 1, std::string("message")));
}

TEST(ErrorTest, AssertionErrorIsARuntimeError) {
  EXPECT_THROW(GEODE_ASSERT(false), RuntimeError);
}

TEST(ErrorDeathTest, FatalErrorAborts) {
  // The statement runs in a child process, whose error output must match the text; the test
  // process itself lives on.
  EXPECT_DEATH(GEODE_FATAL_ERROR("Invalid index for machine position"),
               "Invalid index for machine position");
}

TEST(InterruptTest, CheckThrowsOnlyWhileRequested) {
  EXPECT_NO_THROW(check_interrupts());
  set_interrupt_requested(true);
  EXPECT_THROW(check_interrupts(), InterruptError);
  // The request is still set after the throw above, so it is withdrawn here and later tests are
  // not interrupted.
  set_interrupt_requested(false);
  EXPECT_NO_THROW(check_interrupts());
}

}  // namespace
}  // namespace geode
