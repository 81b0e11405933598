/*
 * Pins the text form of numbers written into G-code: fixed notation, no trailing zeros, no "-0",
 * and a point whatever the locale. The table runs both forms of gcode_number, and the second test
 * gives write_gcode_number its longest input in a caller's buffer.
 */
#include "motion/gcode_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace qvd {
namespace {

TEST(GCodeNumberTest, NeverInExponentFormAndWithoutTrailingZeros) {
  struct Case {
    double value;
    int decimals;  // -1: a block word's digits
    const char* text;
  } const kCases[] = {
      {1.5, 3, "1.5"},
      {300, 3, "300"},
      {-2.0004, 3, "-2"},
      {-0.0004, 3, "0"},
      {0.0005, 3, "0.001"},
      {1e7, 0, "10000000"},
      {1e-7, 6, "0"},
      {1.25e-7, 9, "0.000000125"},
      {1e21, 3, "1000000000000000000000"},
      {std::numeric_limits<double>::quiet_NaN(), 3, "nan"},
      {1086675.875, -1, "1086675.875"},
      {1234.567, -1, "1234.567"},
      {2.0999999, -1, "2.1"},
      {0.000123456789, -1, "0.000123457"},
      {-1.5e-7, -1, "-0.00000015"},
      {1e-12, -1, "0"},
      {-1e-12, -1, "0"},
      {1e20, -1, "100000000000000000000"},
      {0.0, -1, "0"},
  };
  // setlocale returns a pointer that a later call may overwrite, so the name is copied before the
  // locale changes and can be restored below.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // decimal comma where installed
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals);
    EXPECT_EQ(c.decimals < 0 ? gcode_number(c.value) : gcode_number(c.value, c.decimals), c.text);
  }
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(GCodeNumberTest, WritesTheLargestDoubleInFull) {
  char text[kGcodeNumberMaxLength];
  const double largest = -std::numeric_limits<double>::max();
  const std::string written(text, write_gcode_number(text, text + sizeof text, largest, 9));
  // Sign, 309 integer digits, point and 9 decimals make 320 characters; write_gcode_number keeps
  // the zeros that gcode_number trims.
  EXPECT_EQ(written.size(), 1 + 309 + 1 + 9u);
  EXPECT_EQ(written.substr(0, 4), "-179");
  EXPECT_EQ(written.substr(written.size() - 10), ".000000000");
}

}  // namespace
}  // namespace qvd
