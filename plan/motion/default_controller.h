// The simulated controller: keeps the modal state and turns blocks into
// motions on a motion sink.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "motion/canonical_machine.h"
#include "motion/canonical_machine_state.h"
#include "motion/canonical_motors.h"

namespace qvd {

// Seconds of a feed move from one position to another: in units per minute the
// longer of the linear distance at F (program units per minute) and the
// rotary distance at F degrees per minute, a zero distance taking no time; in
// inverse time 60 / F. Units per revolution is fatal (G-code cannot select it).
double compute_feed_seconds(const MachineCoordinates& from, const MachineCoordinates& to,
                            double feedrate, FeedrateMode feedrate_mode, UnitsMode units_mode,
                            double spindle_speed);

// Built on the caller's stack for one run: construct over a sink and a start
// state, execute every block on it, read `state` and the sink's results. The
// sink must outlive the controller. One thread at a time.
// The error noted for a feed move made before any feed rate was given.
inline constexpr char kFeedWithoutRate[] = "Feed move without a feed rate (F); the controller refuses it";

// No machine that runs these programs travels farther than this (mm) from
// machine zero on a linear axis; the largest travels 564 mm. A motion that
// reaches past it is refused, which also bounds the polyline of any arc
// drawn within a chord tolerance.
inline constexpr double kMachineReach = 2000;

class DefaultController : public CanonicalMachine {
 public:
  DefaultController(CanonicalMotors& motors, const CanonicalMachineState& state);
  DefaultController(const DefaultController&) = delete;
  DefaultController& operator=(const DefaultController&) = delete;

  // The origin that axis words are measured from: zero in a G53 block, the
  // current position in incremental mode, else the active fixture's offset
  // plus the origin offset when enabled.
  MachineCoordinates current_origin() const;

  void set_line(int32_t line_number) override { line = line_number; }
  void begin_block(const BlockParams& params) override;
  void end_block(const BlockParams& params) override;
  void set_feedrate_mode(FeedrateMode mode) override;
  void set_distance_mode(DistanceMode mode) override;
  void set_plane(ActivePlane plane) override;
  void set_origin_offset(const BlockParams& params) override;
  void set_fixture_offset(int fixture, const BlockParams& params) override;
  void select_fixture(int fixture) override;
  void set_path_control(PathMode mode) override;
  void go_home(const BlockParams& params) override;
  void set_g28_home() override;
  void home_axes(const BlockParams& params) override;
  void set_position(const BlockParams& params) override;
  void go_g30(const BlockParams& params) override;
  void set_g30_home() override;
  void use_machine_coordinates() override;
  void set_units(UnitsMode units) override;
  void set_motion_mode(MotionMode mode) override;
  void default_motion(const BlockParams& params) override;
  void probe(const BlockParams& params) override;
  void set_feed_rate(const BlockParams& params) override;
  void dwell(const BlockParams& params) override;
  void set_spindle_speed(const BlockParams& params) override;
  void spindle_clockwise() override;
  void spindle_counterclockwise() override;
  void spindle_stop() override;
  void select_tool(const BlockParams& params) override;
  void change_tool() override;
  void reserved_action_1() override;
  void reserved_action_2() override;
  void program_end() override;
  void pause() override;

  CanonicalMachineState state;
  // What the plan reports, in run order: actions the controller firmware
  // would refuse (not carried out) and words the preview cannot follow.
  std::vector<std::string> errors;
  // Motions refused because they reach beyond the machine's travel, each
  // naming its line, in run order. Left out, they would shift every motion
  // after them, so a program holding one must not be cut.
  std::vector<std::string> refused_moves;
  // Whether A moves are drawn as the stock turning under the tool (a point
  // on a circle about X, the preview's frame) or leave the tool where its
  // linear axes put it, the angle beside them (the machine's own frame).
  bool wrap_rotary = true;

 private:
  CanonicalMotors* motors;                 // not owned
  bool machine_coordinates_block = false;  // G53 in the current block
  bool axis_words_taken = false;           // an operation of this block used the axis words
  int32_t line = -1;                       // of the block being run, counted from 0
  uint32_t unconsumed_words = 0;           // bit per word slot not yet used in this block
  // Radius (mm) at which A moves are drawn about the X axis: the last Z word
  // of this run; NaN after one in machine coordinates, when A moves leave
  // the tool where it is. Kept per run so that controllers on other threads
  // do not change each other's results.
  double rotary_wrap_radius = 20.0;

  void take(ParamName name);
  // The block's axis words W: X, Y, Z in millimetres, A, B, C as written, NaN
  // when absent; all six are taken.
  MachineCoordinates take_axis_words(const BlockParams& params);
  // The active fixture's offset plus the origin offset when enabled.
  MachineCoordinates work_offset() const;
  // The controller firmware refuses feed moves until a feed rate is given;
  // notes the error and tells the caller to skip the move.
  bool refuse_feed_without_rate();
  // A motion whose end (fully specified) has a linear axis beyond
  // kMachineReach or any axis not finite is refused: notes it with the line
  // and the axis word of params as written (in inches or incremental, with
  // the machine position beside it), and tells the caller to skip the motion.
  bool refuse_beyond_reach(const MachineCoordinates& end, const BlockParams& params);
  // Notes "Line N: " (when the block has a line) and the text as a refused move.
  void refuse_move(const std::string& text);
  // G10 L2 (offsets as given) or L20 (the current position becomes the
  // given values) for system P.
  void set_numbered_fixture_offset(const BlockParams& params, bool from_position);
  double feed_seconds(const MachineCoordinates& from, const MachineCoordinates& to) const;
  // G28 and G30: a traverse to the intermediate point, then to home.
  void go_through_to(const BlockParams& params, const MachineCoordinates& home);
  // G02 / G03 from start to end (target as programmed, for the straight
  // fallbacks): split into pieces of at most 120 degrees.
  void arc_motion(const BlockParams& params, const MachineCoordinates& start,
                  const MachineCoordinates& end, const MachineCoordinates& target);
};

}  // namespace qvd
