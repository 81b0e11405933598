/*
 * Feeds short drill programs, written inline, to the Excellon reader and checks the contours,
 * error text and warnings of the layer that comes back. A drilled hole is expected as two
 * half-circle arcs starting at opposite ends of a horizontal diameter, so the tests get centres
 * and diameters from the arc starts. Most tests loop over a table of named cases, and SCOPED_TRACE
 * puts the case into a failure message. Passing 0 instead of kMillimetreFlag keeps coordinates in
 * the file's own unit, which lets the expected numbers be read straight from the text.
 */
#include "import/excellon_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geode/core/format.h"
#include "plan/import/gerber_test_support.h"

namespace qvd::testing {
namespace {

TEST(ExcellonReaderTest, DrillsToolCirclesInTheUnitAsked) {
  // No header: inch, trailing zeros kept, 2.4 digits.
  const ImportedLayer layer = parse_excellon("T1C0.02\nT1\nX0125Y0250\n", kMillimetreFlag);
  EXPECT_EQ(layer.error, "");
  ASSERT_EQ(layer.arcs.size(), 1);
  // X0125 is 0.0125 inch, or 0.3175 mm, and the tool's radius of 0.01 inch is 0.254 mm; the arcs
  // start that far right and left of the centre.
  expect_contour(layer.arcs[0], {CircleArc(0.3175 + 0.254, 0.635, 1), CircleArc(0.3175 - 0.254, 0.635, 1)}, 1e-7);
  const ImportedLayer raw = parse_excellon("T1C0.02\nT1\nX0125Y0250\n", 0);
  expect_contour(raw.arcs[0], {CircleArc(0.0125 + 0.01, 0.025, 1), CircleArc(0.0125 - 0.01, 0.025, 1)}, 1e-9);
}

// The centre of the first hole after the lines.
struct HoleCase {
  const char* name;
  const char* text;
  double x, y;
};

// With leading zeros kept, missing digits are filled in on the right: in format 3:3, X12 becomes
// 120000 and reads as 120, and Y5 becomes 500000 and reads as 500. With trailing zeros kept, the
// last digits are the decimals, so X1500 in 3.3 is 1.5. In the G91 case the X1.0 on the G91 line
// itself does not move the start, or the second hole would lie at 3.0.
TEST(ExcellonReaderTest, ReadsCoordinatesInEveryFormat) {
  const HoleCase kCases[] = {
      {"leading zeros pad on the right", "INCH,LZ\nT1C0.1\nT1\nX01Y0\n", 1.0, 0},
      {"a decimal point ignores the format", "INCH,LZ\nT1C0.1\nT1\nX1.5Y-2.25\n", 1.5, -2.25},
      {"metric 3.3", "METRIC,TZ,000.000\nT1C0.1\nT1\nX1500Y-20\n", 1.5, -0.02},
      {"METRIC alone keeps 2.4", "METRIC\nT1C0.1\nT1\nX15000Y2\n", 1.5, 0.0002},
      {"file format comment", ";FILE_FORMAT=3:3\nINCH,LZ\nT1C0.1\nT1\nX12Y5\n", 120, 500},
      {"incremental by ICI", "ICI,ON\nT1C0.1\nT1\nX1.0\nX1.0\n", 2.0, 0},
      {"incremental by G91", "G91X1.0\nT1C0.1\nT1\nX1.0\nX1.0\n", 2.0, 0},
      {"a missing word keeps its coordinate", "T1C0.1\nT1\nX1.0Y2.0\nX3.0\n", 3.0, 2.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ImportedLayer layer = parse_excellon(c.text, 0);
    EXPECT_EQ(layer.error, "");
    ASSERT_GE(layer.arcs.size(), 1);
    // The last hole is the one that counts: the incremental and missing-word cases drill two, and
    // the second position depends on the first.
    const auto last = layer.arcs[layer.arcs.size() - 1];
    EXPECT_NEAR((last[0].x.x + last[1].x.x) / 2, c.x, 1e-9);
    // Both arcs start at the height of the centre, so one y is enough.
    EXPECT_NEAR(last[0].x.y, c.y, 1e-9);
  }
}

// The third value of an arc is 0 for a straight edge and 1 for a half circle turning
// counter-clockwise. A 0.5 wide tool moved from 0 to 10 leaves a band 0.25 to either side with
// round ends. The repeated G01 has no length and leaves a plain circle of radius 0.25 at its
// point.
TEST(ExcellonReaderTest, RoutesRoundEndedBands) {
  const ImportedLayer layer = parse_excellon("METRIC\nT1C0.5\nT1\nG00X0.0Y0.0\nG01X10.0Y0.0\nG01X10.0Y0.0\n", 0);
  EXPECT_EQ(layer.error, "");
  ASSERT_EQ(layer.arcs.size(), 2);
  expect_contour(layer.arcs[0],
                 {CircleArc(0, -0.25, 0), CircleArc(10, -0.25, 1), CircleArc(10, 0.25, 0), CircleArc(0, 0.25, 1)});
  expect_contour(layer.arcs[1], {CircleArc(10.25, 0, 1), CircleArc(9.75, 0, 1)});
}

TEST(ExcellonReaderTest, ToolRedefinitionKeepsTheFirstDiameter) {
  const ImportedLayer layer = parse_excellon("METRIC\nT1C0.8\nT1C1.0\nT1\nX0.0Y0.0\n", 0);
  ASSERT_EQ(layer.arcs.size(), 1);
  // A hole at the origin starts its first arc at the radius: 0.4 for the first size, where the
  // second would give 0.5.
  EXPECT_NEAR(layer.arcs(0, 0).x.x, 0.4, 1e-7);
}

// Drill programs that append a section write a second M48 header, empty or
// with its own tool table; the diameters of the holes after it, by hand.
TEST(ExcellonReaderTest, ALaterHeaderDefinesItsOwnToolsAndAnEmptyOneChangesNothing) {
  // Holes keep the size their tool had when they were drilled. In the second case tool 1 drills
  // 0.305 before the later header and 1.0 after it, while tool 2 is repeated with the same size
  // and so causes no warning.
  const struct {
    const char* name;
    const char* text;
    std::vector<double> diameters;
    std::vector<std::string> warnings;
  } kCases[] = {
      {"second, empty header", "M48\nMETRIC\nT1C0.305\nT2C3.2\n%\nT1\nX1.0Y0\nM48\n%\nT2\nX5.0Y0\nT1\nX9.0Y0\nM30\n",
       {0.305, 3.2, 0.305}, {}},
      {"second header with its own table",
       "M48\nMETRIC\nT1C0.305\nT2C3.2\n%\nT1\nX1.0Y0\nT2\nX5.0Y0\nM48\nT1C1.0\nT2C3.2\n%\nT1\nX9.0Y0\nT2\nX13.0Y0\nM30\n",
       {0.305, 3.2, 1.0, 3.2},
       {"Tool 1 is defined again in a later header on line 11 with another size: the new size applies."}},
      {"twice in one header", "M48\nMETRIC\nT1C0.8\nT1C1.0\n%\nT1\nX0.0Y0\nM30\n", {0.8},
       {"Tool 1 is defined again on line 4 with another size: the first size is kept."}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ImportedLayer layer = parse_excellon(c.text, 0);
    EXPECT_EQ(layer.error, "");
    // The whole list is compared, so an unexpected extra warning fails the case too.
    EXPECT_EQ(layer.warnings, c.warnings);
    // Fatal on a mismatch, since the loop below indexes the expected diameters by contour.
    ASSERT_EQ(layer.arcs.size(), int(c.diameters.size()));
    for (int k = 0; k < layer.arcs.size(); k++)
      EXPECT_NEAR(layer.arcs(k, 0).x.x - layer.arcs(k, 1).x.x, c.diameters[k], 1e-6) << "hole " << k;
  }
}

// M71 comes after the hole, yet turns it metric: centre 1.0 plus radius 0.5 puts the first arc at
// 1.5 mm. Read in inches it would start at 38.1 mm.
TEST(ExcellonReaderTest, UnitLastDeclaredAppliesToTheWholeLayer) {
  const ImportedLayer layer = parse_excellon("INCH\nT1C1.0\nT1\nX1.0Y0\nM71\n", kMillimetreFlag);
  EXPECT_EQ(layer.error, "");
  EXPECT_NEAR(layer.arcs(0, 0).x.x, 1.5, 1e-9);
}

TEST(ExcellonReaderTest, StopsAtM30AndReportsTheExactErrors) {
  const struct {
    const char* name;
    std::string text;
    const char* error;
    // Contours expected even when there is an error: what was drawn before the failing line stays
    // in the layer, and nothing after it is added.
    int contours;
  } kCases[] = {
      {"empty file", "", "", 0},
      {"first character a line break", "\nM48\n", "Unrecognized opcode on line 1: ''.", 0},
      {"blank lines are not counted", "M48\n\n\r\nQ\n", "Unrecognized opcode on line 2: 'Q'.", 0},
      {"byte above 0x7E", "M48\nT1C0.1\x80\n", "File was not an Excellon file.", 0},
      {"control character", "M48\x01\n", "File was not an Excellon file.", 0},
      {"hit before a tool", "X1.0Y1.0\n", "Specified a drill location with invalid tool selection -1, line 1: 'X1.0Y1.0'.",
       0},
      {"route in drill mode", "T1C0.1\nT1\nG01X1.0Y1.0\n",
       "Tried to route a straight cut while in drill mode on line 3: 'G01X1.0Y1.0'.", 0},
      {"route without a tool", "G00X0Y0\nG01X1.0Y1.0\n",
       "Specified a routing path with invalid tool selection -1, line 2: 'G01X1.0Y1.0'.", 0},
      {"hit in route mode", "T1C0.1\nT1\nG00X0Y0\nX1.0Y1.0\n",
       "Specified routing mode coordinates without specifying line type on line 4: 'X1.0Y1.0'.", 0},
      {"route without M15 still cuts", "T1C0.1\nT1\nG00X0Y0\nG01X1.0Y1.0\n", "", 1},
      {"arc routing", "G02X1.0Y1.0\n", "Unrecognized opcode on line 1: 'G02X1.0Y1.0'.", 0},
      {"a space between words", "T1C0.1\nT1\nX1.0 Y2.0\n", "Unsupported opcode on line 3: 'X1.0 Y2.0'.", 0},
      {"a drilled slot", "T1C0.1\nT1\nX1.0Y1.0\nX1.0Y2.0G85X3.0Y2.0\n",
       "Line 4 holds a drilled slot (G85), and slots are not read: 'X1.0Y2.0G85X3.0Y2.0'.", 1},
      {"bad tool parameter", "T1Z3\nT1\nX1.0Y1.0\n", "Couldn't parse tool definition on line 1: 'T1Z3'.", 0},
      {"lines after M30 are not read", "T1C0.1\nT1\nX1.0Y1.0\nM30\nGARBAGE\n", "", 1},
      {"error keeps the holes before it", "T1C0.1\nT1\nX1.0Y1.0\nQ\nX2.0Y1.0\n", "Unrecognized opcode on line 4: 'Q'.",
       1},
      {"coordinate beyond 32 bits", "T1C0.1\nT1\nX99999999999\n",
       "Coordinate out of range on line 3: 'X99999999999'.", 0},
      {"coordinate beyond the bound", "T1C0.1\nT1\nX200000.0\n", "Coordinate out of range on line 3: 'X200000.0'.",
       0},
      {"padding beyond the bound", ";FILE_FORMAT=9:9\nINCH,LZ\nT1C0.1\nT1\nX9\n",
       "Coordinate out of range on line 5: 'X9'.", 0},
      {"tool diameter beyond the bound", "T1C999999\nT1\nX1.0Y1.0\n",
       "Couldn't parse tool definition on line 1: 'T1C999999'.", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ImportedLayer layer = parse_excellon(c.text, 0);
    EXPECT_EQ(layer.error, c.error);
    EXPECT_EQ(layer.arcs.size(), c.contours);
  }
}

TEST(ExcellonReaderTest, SkipsWhatDrillProgramsWriteAroundTheTableWithWarnings) {
  const std::string text =
      "\xEF\xBB\xBFM48\n; G\xC3\xA9n\xC3\xA9r\xC3\xA9 par un programme\nINCH,LZ\nDETECT,ON\nATC,ON\n"
      "M47, Drill file of the test board\nTCST,OFF\nT1C0.1\n%\nT1\nX01Y01\nM30\n";
  const ImportedLayer layer = parse_excellon(text, 0);
  EXPECT_EQ(layer.error, "");
  EXPECT_EQ(layer.arcs.size(), 1);
  // Warnings are expected in the order of the file.
  const std::vector<std::string> expected = {
      "Skipped the UTF-8 byte order mark at the start of the file.",
      "Skipped the comment with non-ASCII text on line 2.",
      "Skipped the header line 4: 'DETECT,ON'.",
      "Skipped the header line 5: 'ATC,ON'.",
      "Skipped the header line 6: 'M47, Drill file of the test board'.",
      "Skipped the header line 7: 'TCST,OFF'.",
  };
  EXPECT_EQ(layer.warnings, expected);
  // UTF-8 outside a comment is still no drill file.
  EXPECT_EQ(parse_excellon("M48\nT1C0.1\xC3\xA9\n", 0).error, "File was not an Excellon file.");
}

// The warnings about the file as a whole match the Gerber reader's; tool 0,
// commonly "no tool", is named when the file drills with it.
TEST(ExcellonReaderTest, WarnsOfAMissingUnitOrEndCodeNoHolesAndToolZero) {
  const std::string no_unit = "The file does not name its unit (no INCH, METRIC, M71 or M72): it was read in inches.";
  const std::string cut_short = "The file ends without its end code (M30): it may have been cut short.";
  const std::string no_hole = "The file drills no hole.";
  const auto tool_zero = [](int line) {
    return geode::format(
        "Line %d drills with tool 0, which drill programs commonly use for no tool: its holes were drilled with the "
        "size the file gives tool 0.",
        line);
  };
  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> warnings;
    int holes;
    // Defaults to no error, so that just the failing row has to name one.
    const char* error = "";
  } kCases[] = {
      {"complete file", "M48\nMETRIC\nT1C0.8\n%\nT1\nX1.0Y1.0\nM30\n", {}, 1},
      {"no unit", "T1C0.02\nT1\nX0125Y0250\nM30\n", {no_unit}, 1},
      {"unit named by M71", "M71\nT1C0.8\nT1\nX1.0Y1.0\nM30\n", {}, 1},
      {"unit named by INCH", "M48\nINCH,TZ\nT1C0.02\n%\nT1\nX0125Y0250\nM30\n", {}, 1},
      {"cut short", "M48\nMETRIC\nT1C0.8\n%\nT1\nX1.0Y1.0\n", {cut_short}, 1},
      {"empty file", "", {cut_short, no_hole}, 0},
      {"a header and no hole", "M48\nMETRIC\n%\nM30\n", {no_hole}, 0},
      {"drilled with tool 0, named once",
       "M48\nMETRIC\nT0C0.5\nT1C0.8\n%\nT0\nX1.0Y1.0\nX2.0Y1.0\nT1\nX3.0Y1.0\nM30\n", {tool_zero(7)}, 3},
      {"routed with tool 0", "METRIC\nT0C0.5\nT0\nG00X0Y0\nG01X1.0Y0\nM30\n", {tool_zero(5)}, 1},
      {"tool 0 selected to unload", "M48\nMETRIC\nT0C0.5\nT1C0.8\n%\nT1\nX1.0Y1.0\nT0\nM30\n", {}, 1},
      {"an error says it all", "METRIC\nQ\n", {}, 0, "Unrecognized opcode on line 2: 'Q'."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ImportedLayer layer = parse_excellon(c.text, 0);
    EXPECT_EQ(layer.error, c.error);
    // The failing row has neither an end code nor a hole, yet expects no warnings: an error
    // replaces those about the file as a whole. The empty file is not warned about its unit
    // either.
    EXPECT_EQ(layer.warnings, c.warnings);
    EXPECT_EQ(layer.arcs.size(), c.holes);
  }
}

// Reading starts at pos, just past the letter, and the result is the position after the number.
// Without digits the position stays put and the value is 0, with no fault. A misplaced sign, as in
// "X+-3", also gives 0, but the run is consumed and the fault is set.
TEST(ExcellonReaderTest, ReadsIntegersOfAnyRun) {
  const struct {
    const char* text;
    size_t pos;
    int value;
    size_t end;
    NumberFault fault;
  } kCases[] = {{"T12C0.5", 1, 12, 3, NumberFault::none},
                {"X-7Y", 1, -7, 3, NumberFault::none},
                {"X+-3", 1, 0, 4, NumberFault::misplaced_sign_or_point},
                {"T", 1, 0, 1, NumberFault::none},
                {"T ", 1, 0, 1, NumberFault::none}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // Starts at a value no case expects, so an expected 0 shows that the reader wrote it.
    int value = -1;
    NumberFault fault = NumberFault::none;
    EXPECT_EQ(read_excellon_int(c.text, c.pos, value, fault), c.end);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(fault, c.fault);
  }
}

// A file that cannot be opened is reported through the layer's error, like a parse error.
TEST(ExcellonReaderTest, MissingFileCannotBeOpened) {
  EXPECT_EQ(read_excellon_file("/nonexistent/holes.drl", kMillimetreFlag).error, "Couldn't open file.");
}

}  // namespace
}  // namespace qvd::testing
