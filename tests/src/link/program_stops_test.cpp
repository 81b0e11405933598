// The program stops among written lines: which numbered lines stop the
// program, and the message each one shows.
#include <gtest/gtest.h>

#include <QStringList>

#include "link/OProgramStops.h"

namespace {

struct StopCase {
  const char* name;
  QStringList written;
  int line;
  bool stops;
  const char* message;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class ProgramStopsTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(ProgramStopsTest, KnowsTheStopsAndTheirMessages) {
  const StopCase& c = GetParam();
  OProgramStops stops;
  for (const QString& text : c.written) stops.noteWritten(text);
  EXPECT_EQ(stops.contains(c.line), c.stops);
  EXPECT_EQ(stops.messageAt(c.line).toStdString(), std::string(c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ProgramStopsTest,
    ::testing::Values(
        StopCase{"StopWithTheMessageOfItsBlock", {"(MSG,Turn the clamp over) \nN7 M0 \n"}, 7, true, "Turn the clamp over"},
        StopCase{"MessageLinesBefore", {"(MSG, Remove the chips)\n", "N5 G0 Z5 \n", "N6 M00\n"}, 6, true,
                 "Remove the chips"},
        StopCase{"OptionalStop", {"N3 M1\n"}, 3, true, ""},
        StopCase{"WithoutSpaces", {"N4M0\n"}, 4, true, ""},
        StopCase{"OtherMCodes", {"N2 M100 (not a stop)\n", "N3 M30\n", "N4 M10\n"}, 2, false, ""},
        StopCase{"OnlyInAComment", {"N2 G0 X1 (M0 here)\n"}, 2, false, ""},
        StopCase{"ALineWithoutNumber", {"G53G00Z0\n", "M0\n"}, 0, false, ""},
        // A later part's line under the same number is no stop.
        StopCase{"NumberWrittenAgain", {"N9 M0\n", "N9 G1 X2\n"}, 9, false, ""},
        // A message is spent by the stop it precedes.
        StopCase{"MessageSpent", {"(MSG,first)\n", "N2 M0\n", "N3 M0\n"}, 3, true, ""}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
