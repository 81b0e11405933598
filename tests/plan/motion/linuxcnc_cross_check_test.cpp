// An independent check of the interpreter: LinuxCNC's standalone interpreter
// (rs274, Debian package linuxcnc-uspace) runs the same programs, and its
// canonical calls must end where ours do and reach the same box. Skipped when
// rs274 is not installed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
  };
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
