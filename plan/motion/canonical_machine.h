// The canonical machining functions: one call per G-code action of a block.
#pragma once

#include <cstdint>

#include "motion/block_params.h"
#include "motion/machine_modes.h"

namespace qvd {

// GCodeBlock::execute calls these in stage order; "params" is the block's
// words, and an operation that uses words takes them from there.
class CanonicalMachine {
 public:
  // Before begin_block: the block's line (GCodeBlock::line_number), for
  // messages that name it.
  virtual void set_line(int32_t line_number) { (void)line_number; }
  virtual void begin_block(const BlockParams& params) = 0;
  virtual void end_block(const BlockParams& params) = 0;
  virtual void set_feedrate_mode(FeedrateMode mode) = 0;          // G93, G94
  virtual void set_distance_mode(DistanceMode mode) = 0;          // G90, G91
  virtual void set_plane(ActivePlane plane) = 0;                  // G17, G18, G19
  virtual void set_origin_offset(const BlockParams& params) = 0;  // not reached from G-code
  virtual void set_fixture_offset(int fixture, const BlockParams& params) = 0;  // likewise
  virtual void select_fixture(int fixture) = 0;                   // G54 .. G59.3 = 0 .. 8
  virtual void set_path_control(PathMode mode) = 0;               // G61, G61.1, G64
  virtual void go_home(const BlockParams& params) = 0;            // G28
  virtual void set_g28_home() = 0;                                // G28.1
  virtual void home_axes(const BlockParams& params) = 0;          // G28.2, G28.4
  virtual void set_position(const BlockParams& params) = 0;       // G10, G28.3
  virtual void go_g30(const BlockParams& params) = 0;             // G30
  virtual void set_g30_home() = 0;                                // G30.1
  virtual void use_machine_coordinates() = 0;                     // G53
  virtual void set_units(UnitsMode units) = 0;                    // G20, G21
  virtual void set_motion_mode(MotionMode mode) = 0;              // G00 .. G03
  // After the motion stage, when any of X Y Z A B C I J K R is present.
  virtual void default_motion(const BlockParams& params) = 0;
  virtual void probe(const BlockParams& params) = 0;              // G38.2
  virtual void set_feed_rate(const BlockParams& params) = 0;      // F
  virtual void dwell(const BlockParams& params) = 0;              // G04
  virtual void set_spindle_speed(const BlockParams& params) = 0;  // S
  virtual void spindle_clockwise() = 0;                           // M03
  virtual void spindle_counterclockwise() = 0;                    // M04
  virtual void spindle_stop() = 0;                                // M05
  virtual void select_tool(const BlockParams& params) = 0;        // T
  virtual void change_tool() = 0;                                 // M06
  virtual void reserved_action_1() = 0;                           // no G-code
  virtual void reserved_action_2() = 0;                           // no G-code
  virtual void program_end() = 0;                                 // M02, M30
  virtual void pause() = 0;                                       // M00, M01
  virtual ~CanonicalMachine() = default;
};

}  // namespace qvd
