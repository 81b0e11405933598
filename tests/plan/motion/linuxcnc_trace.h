// LinuxCNC's standalone interpreter (rs274, Debian package linuxcnc-uspace)
// as an independent check of the interpreter: run a program through both and
// compare where the moves end and the box they reach.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geode/shapes/box.h"
#include "motion/default_controller.h"
#include "motion/gcode_parser.h"
#include "motion/timed_motors.h"

namespace qvd::test {

using geode::Box3;
using geode::Vec3;

inline constexpr char kRs274[] = "/usr/bin/rs274";
// rs274 prints four decimals; our words are 32-bit floats.
inline const double kTolerance = 0.002;

// What a run reaches: the end of every block that moves, how it moved there
// ('T' traverse, 'F' feed, arc or probe), and the box.
struct Trace {
  std::vector<Vec3> ends;
  std::string kinds;
  Box3 box;
};

// Numbers between the parentheses of a canonical call.
inline std::vector<double> call_arguments(const std::string& line) {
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
// enter the box through points every tenth of a degree and every 0.01 mm
// (large arcs bulge between points a tenth of a degree apart).
inline Trace linuxcnc_trace(const std::string& program) {
  // rs274 keeps its tool table in $HOME/.tool.mmap, truncated by every
  // run: concurrent runs sharing it die of a bus error, so each gets a home.
  const std::string base = ::testing::TempDir() + "qvd_cross_check_" + std::to_string(getpid());
  std::filesystem::create_directory(base);
  std::ofstream(base + "/program.ngc") << program;
  std::ofstream table(base + "/tools.tbl");
  for (int tool = 1; tool <= 9; tool++) table << "T" << tool << " P" << tool << " Z0 D1 ;\n";
  table.close();
  const std::string command = "HOME='" + base + "' " + kRs274 + " -t '" + base + "/tools.tbl' -g '" +
                              base + "/program.ngc' < /dev/null 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pipe ? pclose(pipe) : -1;
  std::filesystem::remove_all(base);
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output.find("rror"), std::string::npos) << output;

  Trace trace;
  Vec3 position(0, 0, 0);
  trace.box.enlarge(position);
  int first = 0, second = 1, normal = 2;  // plane axes as rs274 orders them
  // rs274 gives positions in program terms; the active system's offset and
  // the G92 offset turn them into machine terms, as ours are.
  // Lengths come in the program's units.
  Vec3 system_offset, g92_offset;
  double mm_per_unit = 1;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const Vec3 offset = system_offset + g92_offset;
    if (line.find("USE_LENGTH_UNITS(") != std::string::npos) {
      mm_per_unit = line.find("CANON_UNITS_INCHES") != std::string::npos ? 25.4 : 1;
    } else if (line.find("SET_G5X_OFFSET(") != std::string::npos) {
      const std::vector<double> a = call_arguments(line);
      system_offset = Vec3(a.at(1), a.at(2), a.at(3)) * mm_per_unit;
    } else if (line.find("SET_G92_OFFSET(") != std::string::npos) {
      const std::vector<double> a = call_arguments(line);
      g92_offset = Vec3(a.at(0), a.at(1), a.at(2)) * mm_per_unit;
    } else if (line.find("SELECT_PLANE(CANON_PLANE_XY)") != std::string::npos) {
      first = 0, second = 1, normal = 2;
    } else if (line.find("SELECT_PLANE(CANON_PLANE_XZ)") != std::string::npos) {
      first = 2, second = 0, normal = 1;
    } else if (line.find("SELECT_PLANE(CANON_PLANE_YZ)") != std::string::npos) {
      first = 1, second = 2, normal = 0;
    } else if (line.find("STRAIGHT_") != std::string::npos) {
      const std::vector<double> a = call_arguments(line);
      position = Vec3(a.at(0), a.at(1), a.at(2)) * mm_per_unit + offset;
    } else if (line.find("ARC_FEED(") != std::string::npos) {
      std::vector<double> a = call_arguments(line);
      for (int i : {0, 1, 2, 3, 5}) a.at(i) *= mm_per_unit;
      a.at(0) += offset[first], a.at(2) += offset[first];
      a.at(1) += offset[second], a.at(3) += offset[second];
      a.at(5) += offset[normal];
      const double cu = a.at(2), cv = a.at(3), turns = a.at(4);
      const double a0 = std::atan2(position[second] - cv, position[first] - cu);
      double a1 = std::atan2(a.at(1) - cv, a.at(0) - cu);
      if (turns > 0)
        while (a1 <= a0) a1 += 2 * M_PI;
      else
        while (a1 >= a0) a1 -= 2 * M_PI;
      a1 += (std::abs(turns) - 1) * 2 * M_PI * (turns > 0 ? 1 : -1);
      const double radius = std::hypot(position[second] - cv, position[first] - cu);
      const int steps = int(std::ceil(std::abs(a1 - a0) * std::max(1800 / M_PI, radius / 0.01)));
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
      trace.kinds += line.find("STRAIGHT_TRAVERSE") != std::string::npos ? 'T' : 'F';
      trace.box.enlarge(position);
    }
  }
  return trace;
}

// Notes whether any feed reached the sink during a block, and where each
// traverse ended (G28 and G30 traverse twice, as rs274 reports them).
class MovementWatch : public TimedMotors {
 public:
  using TimedMotors::TimedMotors;
  bool moved = false;
  std::vector<Vec3> traverse_ends;
  void straight_feed(const MachineCoordinates& t, double s) override {
    moved = true;
    TimedMotors::straight_feed(t, s);
  }
  void straight_probe(const MachineCoordinates& t, double s) override {
    moved = true;
    TimedMotors::straight_probe(t, s);
  }
  void straight_traverse(const MachineCoordinates& t) override {
    TimedMotors::straight_traverse(t);
    traverse_ends.push_back(position.xyz);
  }
  void arc_feed(double q, const MachineCoordinates& e, double s, ActivePlane p) override {
    moved = true;
    TimedMotors::arc_feed(q, e, s, p);
  }
};

inline Trace our_trace(const std::string& program) {
  const MachineCoordinates rates(Vec3(50, 50, 50), Vec3(100, 100, 100));
  MovementWatch motors(MachineCoordinates(), rates, rates);
  DefaultController controller(motors, CanonicalMachineState());
  Trace trace;
  for (const GCodeBlock& block : parse_gcode(program)) {
    motors.moved = false;
    motors.traverse_ends.clear();
    block.execute(controller);
    trace.ends.insert(trace.ends.end(), motors.traverse_ends.begin(), motors.traverse_ends.end());
    trace.kinds.append(motors.traverse_ends.size(), 'T');
    if (motors.moved) {
      trace.ends.push_back(motors.position.xyz);
      trace.kinds += 'F';
    }
  }
  trace.box = Box3(motors.extents_min.xyz, motors.extents_max.xyz);
  return trace;
}

// The trace without moves that end where the last one did (or at the start,
// the origin): rs274 reports a G0 or G1 without axis words, such as
// "G01 F400", as a move to where the tool stands, and ours makes none.
inline Trace without_moves_in_place(const Trace& trace) {
  Trace kept;
  kept.box = trace.box;
  Vec3 last(0, 0, 0);
  for (size_t i = 0; i < trace.ends.size(); i++) {
    if ((trace.ends[i] - last).magnitude() <= kTolerance) continue;
    last = trace.ends[i];
    kept.ends.push_back(trace.ends[i]);
    kept.kinds += trace.kinds[i];
  }
  return kept;
}

// Whether rs274 can be run here.
inline bool has_rs274() { return access(kRs274, X_OK) == 0; }

// The writer's largest arc radius: larger arcs are written as lines.
inline const double kMaxArcRadius = 5000;

// Every number outside comments is in fixed notation (an "e" after a digit
// or point is an E word to a reader), and no arc's centre offset or R word
// exceeds the largest radius the writer writes.
inline void expect_plain_gcode(const std::string& program) {
  std::istringstream lines(program);
  int index = 0;
  for (std::string line; std::getline(lines, line); index++) {
    std::string code;
    int depth = 0;
    for (const char c : line) {
      if (c == ';' && depth == 0) break;
      depth += c == '(' ? 1 : c == ')' && depth > 0 ? -1 : 0;
      if (depth == 0 && c != ')') code += c;
    }
    for (size_t i = 1; i < code.size(); i++)
      if ((code[i] == 'e' || code[i] == 'E') && (std::isdigit((unsigned char)code[i - 1]) || code[i - 1] == '.'))
        ADD_FAILURE() << "exponent in line " << index + 1 << ": " << line;
  }
  for (const GCodeBlock& block : parse_gcode(program)) {
    const GCommand motion = block.command(GCommandStage::offsets_and_motion);
    if (motion != GCommand::G02 && motion != GCommand::G03) continue;
    double square = 0;
    for (const ParamName word : {ParamName::I, ParamName::J, ParamName::K})
      if (block.params.has(word)) square += double(block.params.get(word)) * block.params.get(word);
    const double radius = block.params.has(ParamName::R) ? std::abs(block.params.get(ParamName::R))
                                                          : std::sqrt(square);
    EXPECT_LE(radius, kMaxArcRadius) << "arc in line " << block.line_number + 1;
  }
}

// Both interpreters end every move at the same point, move there alike and
// reach the same box (X, Y and Z; rotary axes are not compared); the program
// is plain G-code as above.
inline void expect_agrees_with_rs274(const std::string& program) {
  expect_plain_gcode(program);
  const Trace theirs = without_moves_in_place(linuxcnc_trace(program));
  const Trace ours = without_moves_in_place(our_trace(program));
  ASSERT_EQ(ours.ends.size(), theirs.ends.size());
  EXPECT_EQ(ours.kinds, theirs.kinds);
  for (size_t i = 0; i < ours.ends.size(); i++)
    for (int axis = 0; axis < 3; axis++)
      EXPECT_NEAR(ours.ends[i][axis], theirs.ends[i][axis], kTolerance)
          << "move " << i << " axis " << axis;
  for (int axis = 0; axis < 3; axis++) {
    EXPECT_NEAR(ours.box.min[axis], theirs.box.min[axis], kTolerance) << "axis " << axis;
    EXPECT_NEAR(ours.box.max[axis], theirs.box.max[axis], kTolerance) << "axis " << axis;
  }
}

}  // namespace qvd::test
