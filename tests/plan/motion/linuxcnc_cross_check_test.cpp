// An independent check of the interpreter: LinuxCNC's standalone interpreter
// (rs274, Debian package linuxcnc-uspace) runs the same programs, and its
// canonical calls must end where ours do and reach the same box. Skipped when
// rs274 is not installed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board_cam_programs.h"
#include "plan/motion/linuxcnc_trace.h"
#include "writer_samples.h"

namespace qvd {
namespace {

std::vector<std::pair<std::string, std::string>> cross_check_programs() {
  std::vector<std::pair<std::string, std::string>> programs = {
      {"radius arcs", "G21 G90 G17 G1 F300 X1 Y1 Z-1\nG2 X11 Y1 R5\nG2 X1 Y1 R-8\n"
                      "G3 X5 Y7 R4\nG3 X1 Y1 R-4\nG0 Z5\nM30\n"},
      {"full circles in the three planes",
       "G21 G90 G1 F300 X2 Y3\nG17 G3 X2 Y3 I5 J1\nG18 G2 X2 Z0 I1 K4\nG19 G3 Y3 Z0 J-2 K3\n"
       "M30\n"},
      {"helix", "G21 G90 G1 F300 X10 Y0\nG3 X10 Y0 Z-2 I-10 J0\nG2 X0 Y10 Z-3 I-10 J0\nM30\n"},
      // Only the named axes go home.
      {"G28 and G30 with axis words",
       "G21 G90 G0 X5 Y6 Z7\nG28.1\nG0 X1 Y2 Z3\nG30.1\nG0 X20 Y10 Z8\nG91 G28 Z0\nG90 G1 F300 X30\n"
       "G30 Y4\nG1 X12\nG28 X0 Y0\nM30\n"},
      // Work offsets set by G10 in several systems; G53 and the homes stay
      // in machine terms.
      {"G10 L2 and L20 in several systems",
       "G21 G90 G0 X5 Y5 Z2\nG10 L20 P1 X0 Y0\nG1 F300 X3 Y4\nG10 L2 P2 X10 Y-5 Z1\n"
       "G1 X1\nG55 G1 X1 Y1 Z0\nG2 X3 Y1 I1 J0\nG10 L20 P0 X0\nG1 X2\nG10 L2 P3 Z-2\n"
       "G56 G0 X1 Y1 Z1\nG54 G1 X0 Y0\nM30\n"},
      {"G53 and G28 after zeroing",
       "G21 G90 G0 X5 Y5\nG10 L20 P1 X0 Y0\nG53 G0 X1\nG0 X2 Y2\nG28.1\nG10 L20 P1 X7\n"
       "G0 X0 Y0\nG53 G1 F200 X3 Y3\nG28\nG91 G28 Z0\nG90 G30 X1\nM30\n"},
      {"G20 offsets", "G20 G90 G0 X1 Y1\nG10 L20 P1 X0.5\nG1 F10 X1\nG10 L2 P1 Y0.25\nG1 Y0\nM30\n"},
      // Tool-table writes move nothing.
      {"G10 L1, L10 and L11",
       "G21 G90 G0 X5 Y1 Z1\nG10 L1 P1 X0 Z2\nG0 X10\nG10 L10 P2 Z0\nG1 F300 X3 Z0\n"
       "G10 L11 P3 X1 Z0\nG0 X7 Z2\nG20 G10 L1 P4 Z0.5\nG1 X0.5\nM30\n"},
      // G28 and G30 keep the modal motion for the lines after them.
      {"G28 and G30 followed by axis-only lines",
       "G21 G90 G1 F100 X10\nG28\nX5\nY3\nG0 X2\nG28 Z0\nX4 Z1\nG1 X6\nG30\nY1\n"
       "G91 G28 Z1\nX-1\nM30\n"},
      // The common header: the cancels of modes never on keep its plane
      // and units; "%" lines delimit the program.
      {"G40, G49 and G80 beside G20",
       "%\nG17 G20 G40 G49 G80 G90\nG0 X1 Y1\nG1 F10 X2 Y1.5 Z-0.1\nG80\nG2 X3 Y1.5 I0.5 J0\nG40\nM30\n%\n"},
  };
  // A board converter's programs: G91.1 asks for the arc centres both read.
  for (const test::BoardCamProgram& program : test::board_cam_programs())
    programs.emplace_back("board converter's " + program.name, program.text);
  for (const test::WriterSample& sample : test::writer_samples())
    if (!sample.wrapped) programs.emplace_back(sample.name, sample.text);
  return programs;
}

TEST(LinuxCncCrossCheckTest, ArcEndsAndExtentsAgreeWithRs274) {
  if (!test::has_rs274()) GTEST_SKIP() << "rs274 (linuxcnc-uspace) is not installed";
  for (const auto& [name, program] : cross_check_programs()) {
    SCOPED_TRACE(name);
    test::expect_agrees_with_rs274(program);
  }
}

}  // namespace
}  // namespace qvd
