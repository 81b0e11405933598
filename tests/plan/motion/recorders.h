// Test doubles that write every call they receive as one line of text.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "motion/canonical_machine.h"
#include "motion/canonical_motors.h"
#include "motion/number_text.h"

namespace qvd::test {

// A canonical machine that only records the operations called on it.
class RecordingMachine : public CanonicalMachine {
 public:
  // Holds the calls in the order they arrive, so a test can check the sequence as well as the
  // choice of operations.
  std::vector<std::string> calls;

  // Operations that take block parameters record just their name. A test that cares about the axis
  // words or values of a block cannot see them here.
  void begin_block(const BlockParams&) override { add("begin_block"); }
  void end_block(const BlockParams&) override { add("end_block"); }
  void set_feedrate_mode(FeedrateMode mode) override { add("set_feedrate_mode", to_string(mode)); }
  void set_distance_mode(DistanceMode mode) override { add("set_distance_mode", to_string(mode)); }
  void set_plane(ActivePlane plane) override { add("set_plane", to_string(plane)); }
  void set_origin_offset(const BlockParams&) override { add("set_origin_offset"); }
  // The fixture number is dropped along with the parameters, whereas select_fixture() writes its
  // number, as in "select_fixture 2".
  void set_fixture_offset(int, const BlockParams&) override { add("set_fixture_offset"); }
  void select_fixture(int fixture) override { add("select_fixture", std::to_string(fixture)); }
  void set_path_control(PathMode mode) override { add("set_path_control", to_string(mode)); }
  void go_home(const BlockParams&) override { add("go_home"); }
  void set_g28_home() override { add("set_g28_home"); }
  void home_axes(const BlockParams&) override { add("home_axes"); }
  void set_position(const BlockParams&) override { add("set_position"); }
  void go_g30(const BlockParams&) override { add("go_g30"); }
  void set_g30_home() override { add("set_g30_home"); }
  void use_machine_coordinates() override { add("use_machine_coordinates"); }
  void set_units(UnitsMode units) override { add("set_units", to_string(units)); }
  void set_motion_mode(MotionMode mode) override { add("set_motion_mode", to_string(mode)); }
  void default_motion(const BlockParams&) override { add("default_motion"); }
  void probe(const BlockParams&) override { add("probe"); }
  void set_feed_rate(const BlockParams&) override { add("set_feed_rate"); }
  void dwell(const BlockParams&) override { add("dwell"); }
  void set_spindle_speed(const BlockParams&) override { add("set_spindle_speed"); }
  void spindle_clockwise() override { add("spindle_clockwise"); }
  void spindle_counterclockwise() override { add("spindle_counterclockwise"); }
  void spindle_stop() override { add("spindle_stop"); }
  void select_tool(const BlockParams&) override { add("select_tool"); }
  void change_tool() override { add("change_tool"); }
  void reserved_action_1() override { add("reserved_action_1"); }
  void reserved_action_2() override { add("reserved_action_2"); }
  void program_end() override { add("program_end"); }
  void pause() override { add("pause"); }

 private:
  // An empty argument adds no separator, so a plain call reads "pause" without a trailing space
  // and can be compared as it stands.
  void add(const std::string& name, const std::string& argument = "") {
    calls.push_back(argument.empty() ? name : name + " " + argument);
  }
};

// A motion sink that stands at a settable position and records every call.
class RecordingMotors : public CanonicalMotors {
 public:
  // Set by the test alone: no recorded motion changes it. Code that sends several moves in a row
  // therefore sees the same current position each time, unless the test assigns a new one in
  // between.
  MachineCoordinates position;
  std::vector<std::string> calls;

  MachineCoordinates current_position() const override { return position; }
  // The parts are joined without separators, so each name has to end in its own space.
  void home_axis(ParamName axis) override { add("home_axis ", to_char(axis)); }
  void assume_at_zero(ParamName axis) override { add("assume_at_zero ", to_char(axis)); }
  void straight_feed(const MachineCoordinates& target, double seconds) override {
    // The duration goes through number_text() because a stream left at its defaults rounds to six
    // significant digits. The target uses its own stream operator, so unset axes show up as nan.
    add("straight_feed ", target, " ", number_text(seconds));
  }
  void straight_probe(const MachineCoordinates& target, double seconds) override {
    add("straight_probe ", target, " ", number_text(seconds));
  }
  void arc_feed(double q, const MachineCoordinates& end, double seconds,
                ActivePlane plane) override {
    // The plane is written last as its text, so a full line has the form "arc_feed q end seconds
    // plane".
    add("arc_feed ", number_text(q), " ", end, " ", number_text(seconds), " ", to_string(plane));
  }
  void straight_traverse(const MachineCoordinates& target) override {
    add("straight_traverse ", target);
  }
  // The same number formatting as for the moves, so expected lines can be written alike.
  void dwell(double seconds) override { add("dwell ", number_text(seconds)); }
  void set_spindle_velocity(double radians_per_second) override {
    add("set_spindle_velocity ", number_text(radians_per_second));
  }
  void tool_change(int tool_number) override { add("tool_change ", tool_number); }

 private:
  // Takes any mix of streamable parts, which lets the callers pass positions, characters and
  // numbers without converting them first.
  template<class... Parts> void add(const Parts&... parts) {
    // A new stream for each call keeps text and formatting from carrying over. The fold writes the
    // parts from left to right, so the order of the arguments is the order in the line.
    std::ostringstream line;
    (line << ... << parts);
    calls.push_back(line.str());
  }
};

}  // namespace qvd::test
