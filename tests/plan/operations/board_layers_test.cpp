// A board's layers as the readers give them: an error stops the plan.
#include <gtest/gtest.h>

#include "geode/core/error.h"
#include "import/excellon_reader.h"
#include "import/gerber_reader.h"
#include "operations/board_layers.h"

namespace qvd::testing {
namespace {

TEST(BoardLayersTest, AReaderErrorStopsThePlanWithTheReadersMessage) {
  struct Case {
    const char* name;
    ImportedLayer layer;
    const char* error;  // empty when the region comes back
  };
  // One round aperture of 1 mm is defined and selected, so a single D03 flash after it makes
  // exactly one contour.
  const std::string header = "%FSLAX34Y34*%\n%MOMM*%\n%ADD10C,1*%\nD10*\n";
  // The readers do not throw on these texts; they store the message in the layer, and
  // board_layer_region turns it into an exception. Q7 is the seventh line of its text, as the
  // message says.
  const Case cases[] = {
      {"copper with step and repeat", parse_gerber(header + "%SRX2Y1I5J0*%\nX0Y0D03*\nM02*\n", kMillimetreFlag),
       "Step & Repeat mode is currently unsupported."},
      {"drills with an unknown line", parse_excellon("M48\nMETRIC\nT1C0.8\n%\nT1\nX1Y1\nQ7\nM30\n", kMillimetreFlag),
       "Unrecognized opcode on line 7: 'Q7'."},
      {"copper read whole", parse_gerber(header + "X0Y0D03*\nM02*\n", kMillimetreFlag), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!*c.error) {
      EXPECT_EQ(board_layer_region(c.layer).size(), 1);
      continue;
    }
    try {
      board_layer_region(c.layer);
      // Reached only when nothing was thrown; it records a failure without throwing, so the catch
      // below is not involved.
      ADD_FAILURE() << "no error";
    } catch (const geode::ValueError& error) {
      EXPECT_EQ(error.what(), std::string(c.error));
    }
  }
}

}  // namespace
}  // namespace qvd::testing
