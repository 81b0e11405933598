// An independent check of the interpreter: LinuxCNC's standalone interpreter
// (rs274, Debian package linuxcnc-uspace) runs the same programs, and its
// canonical calls must end where ours do and reach the same box. Skipped when
// rs274 is not installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geode/box.h"
#include "motion/default_controller.h"
#include "motion/gcode_parser.h"
#include "motion/timed_motors.h"
#include "writer_samples.h"

namespace qvd {
namespace {

using geode::Box3;
using geode::Vec3;

const char kRs274[] = "/usr/bin/rs274";
// rs274 prints four decimals; our words are 32-bit floats.
const double kTolerance = 0.002;

// What a run reaches: the end of every block that moves, and the box.
struct Trace {
  std::vector<Vec3> ends;
  Box3 box;
};

// Numbers between the parentheses of a canonical call.
std::vector<double> call_arguments(const std::string& line) {
  std::vector<double> numbers;
  const char* p = line.c_str() + line.find('(') + 1;
  const char* const end = line.c_str() + line.rfind(')');
  while (p < end) {
    while (p < end && (*p == ' ' || *p == ',')) p++;
    double value;
    const auto [next, error] = std::from_chars(p, end, value);
    if (error != std::errc()) break;
    numbers.push_back(value);
    p = next;
  }
  return numbers;
}

// LinuxCNC's trace of a program: ends of its straight and arc calls; arcs
// enter the box through points every tenth of a degree.
Trace linuxcnc_trace(const std::string& program) {
  const std::string dir = testing::TempDir();
  const std::string base = dir + "qvd_cross_check_" + std::to_string(getpid());
  std::ofstream(base + ".ngc") << program;
  std::ofstream table(base + ".tbl");
  for (int tool = 1; tool <= 9; tool++) table << "T" << tool << " P" << tool << " Z0 D1 ;\n";
  table.close();
  const std::string command = std::string(kRs274) + " -t '" + base + ".tbl' -g '" + base +
                              ".ngc' < /dev/null 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pipe ? pclose(pipe) : -1;
  std::remove((base + ".ngc").c_str());
  std::remove((base + ".tbl").c_str());
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output.find("rror"), std::string::npos) << output;

  Trace trace;
  Vec3 position(0, 0, 0);
  trace.box.enlarge(position);
  int first = 0, second = 1, normal = 2;  // plane axes as rs274 orders them
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("SELECT_PLANE(CANON_PLANE_XY)") != std::string::npos) {
      first = 0, second = 1, normal = 2;
    } else if (line.find("SELECT_PLANE(CANON_PLANE_XZ)") != std::string::npos) {
      first = 2, second = 0, normal = 1;
    } else if (line.find("SELECT_PLANE(CANON_PLANE_YZ)") != std::string::npos) {
      first = 1, second = 2, normal = 0;
    } else if (line.find("STRAIGHT_") != std::string::npos) {
      const std::vector<double> a = call_arguments(line);
      position = Vec3(a.at(0), a.at(1), a.at(2));
    } else if (line.find("ARC_FEED(") != std::string::npos) {
      const std::vector<double> a = call_arguments(line);
      const double cu = a.at(2), cv = a.at(3), turns = a.at(4);
      const double a0 = std::atan2(position[second] - cv, position[first] - cu);
      double a1 = std::atan2(a.at(1) - cv, a.at(0) - cu);
      if (turns > 0)
        while (a1 <= a0) a1 += 2 * M_PI;
      else
        while (a1 >= a0) a1 -= 2 * M_PI;
      a1 += (std::abs(turns) - 1) * 2 * M_PI * (turns > 0 ? 1 : -1);
      const double radius = std::hypot(position[second] - cv, position[first] - cu);
      const int steps = int(std::ceil(std::abs(a1 - a0) / (M_PI / 1800)));
      for (int i = 1; i < steps; i++) {
        const double angle = a0 + (a1 - a0) * i / steps;
        Vec3 p = position;
        p[first] = cu + radius * std::cos(angle);
        p[second] = cv + radius * std::sin(angle);
        p[normal] = position[normal] + (a.at(5) - position[normal]) * i / steps;
        trace.box.enlarge(p);
      }
      position[first] = a.at(0);
      position[second] = a.at(1);
      position[normal] = a.at(5);
    } else {
      continue;
    }
    if (line.find("STRAIGHT_") != std::string::npos || line.find("ARC_FEED") != std::string::npos) {
      trace.ends.push_back(position);
      trace.box.enlarge(position);
    }
  }
  return trace;
}

// Notes whether any motion reached the sink during a block.
class MovementWatch : public TimedMotors {
 public:
  using TimedMotors::TimedMotors;
  bool moved = false;
  void straight_feed(const MachineCoordinates& t, double s) override {
    moved = true;
    TimedMotors::straight_feed(t, s);
  }
  void straight_probe(const MachineCoordinates& t, double s) override {
    moved = true;
    TimedMotors::straight_probe(t, s);
  }
  void straight_traverse(const MachineCoordinates& t) override {
    moved = true;
    TimedMotors::straight_traverse(t);
  }
  void arc_feed(double q, const MachineCoordinates& e, double s, ActivePlane p) override {
    moved = true;
    TimedMotors::arc_feed(q, e, s, p);
  }
};

Trace our_trace(const std::string& program) {
  const MachineCoordinates rates(Vec3(50, 50, 50), Vec3(100, 100, 100));
  MovementWatch motors(MachineCoordinates(), rates, rates);
  DefaultController controller(motors, CanonicalMachineState());
  Trace trace;
  for (const GCodeBlock& block : parse_gcode(program)) {
    motors.moved = false;
    block.execute(controller);
    if (motors.moved) trace.ends.push_back(motors.position.xyz);
  }
  trace.box = Box3(motors.extents_min.xyz, motors.extents_max.xyz);
  return trace;
}

std::vector<std::pair<std::string, std::string>> cross_check_programs() {
  std::vector<std::pair<std::string, std::string>> programs = {
      {"radius arcs", "G21 G90 G17 G1 F300 X1 Y1 Z-1\nG2 X11 Y1 R5\nG2 X1 Y1 R-8\n"
                      "G3 X5 Y7 R4\nG3 X1 Y1 R-4\nG0 Z5\nM30\n"},
      {"full circles in the three planes",
       "G21 G90 G1 F300 X2 Y3\nG17 G3 X2 Y3 I5 J1\nG18 G2 X2 Z0 I1 K4\nG19 G3 Y3 Z0 J-2 K3\n"
       "M30\n"},
      {"helix", "G21 G90 G1 F300 X10 Y0\nG3 X10 Y0 Z-2 I-10 J0\nG2 X0 Y10 Z-3 I-10 J0\nM30\n"},
  };
  for (const test::WriterSample& sample : test::writer_samples())
    if (!sample.wrapped) programs.emplace_back(sample.name, sample.text);
  return programs;
}

TEST(LinuxCncCrossCheckTest, ArcEndsAndExtentsAgreeWithRs274) {
  if (access(kRs274, X_OK) != 0) GTEST_SKIP() << "rs274 (linuxcnc-uspace) is not installed";
  for (const auto& [name, program] : cross_check_programs()) {
    SCOPED_TRACE(name);
    const Trace theirs = linuxcnc_trace(program);
    const Trace ours = our_trace(program);
    ASSERT_EQ(ours.ends.size(), theirs.ends.size());
    for (size_t i = 0; i < ours.ends.size(); i++)
      for (int axis = 0; axis < 3; axis++)
        EXPECT_NEAR(ours.ends[i][axis], theirs.ends[i][axis], kTolerance)
            << "move " << i << " axis " << axis;
    for (int axis = 0; axis < 3; axis++) {
      EXPECT_NEAR(ours.box.min[axis], theirs.box.min[axis], kTolerance) << "axis " << axis;
      EXPECT_NEAR(ours.box.max[axis], theirs.box.max[axis], kTolerance) << "axis " << axis;
    }
  }
}

}  // namespace
}  // namespace qvd
