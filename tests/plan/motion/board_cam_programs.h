// Programs in the shape a widely used Gerber-to-G-code converter writes
// them, written here by hand: its header lines (feed mode, units, the
// incremental arc-centre mode G91.1 with its comment, a spindle speed on a
// rapid), a tool change it announces in a message and a stop, then the work:
// a drill pass as plain moves, isolation with arcs, an outline in depth
// passes. Shared by the reader's tests and the cross-check with rs274.
#pragma once

#include <string>
#include <vector>

namespace qvd::test {

struct BoardCamProgram {
  std::string name;
  std::string text;
};

// The header through the tool change, for tool 1 with the message given.
inline std::string board_cam_header(const std::string& units, const std::string& tool_message) {
  const bool inches = units == "G20";
  return std::string("( converter 2.5 )\n"
                     "( Software-independent Gcode )\n"
                     "\n"
                     "G94 ( Millimeters per minute feed rate. )\n") +
         units + (inches ? " ( Units == INCHES. )\n" : " ( Units == Millimeters. )\n") +
         "\n"
         "G91.1 ( Incremental arc distance mode. )\n"
         "G90 ( Absolute coordinates. )\n"
         "G00 S10000 ( RPM spindle speed. )\n"
         "\n" +
         (inches ? "G00 Z0.40000 ( Retract )\n" : "G00 Z10.00000 ( Retract )\n") +
         "T1\n"
         "M5 ( Spindle stop. )\n"
         "G04 P1.00000 ( Wait for spindle to stop )\n"
         "(MSG, " + tool_message + ")\n"
         "M6 ( Tool change. )\n"
         "M0 ( Temporary machine stop. )\n"
         "M3 ( Spindle on clockwise. )\n"
         "G04 P1.00000 ( Wait for spindle to get up to speed )\n";
}

inline const char kBoardCamFooter[] =
    "\n"
    "M5 ( Spindle off. )\n"
    "G04 P1.000000\n"
    "M9 ( Coolant off. )\n"
    "M2 ( Program end. )\n"
    "\n";

// Its drill program: holes on a 2.54 mm grid, ten to a row, each a rapid
// over it, a plunge and a rapid out.
inline std::string board_cam_drill_program(int holes = 5) {
  std::string text = board_cam_header("G21", "Change tool bit to drill size 0.8mm") + "G00 Z1.00000\n";
  // k tenths of an inch in millimetres with five decimals, whatever the locale.
  const auto pitches = [](int k) {
    const std::string hundredths = std::to_string(254 * k);
    return hundredths.substr(0, hundredths.size() - 2) + "." + hundredths.substr(hundredths.size() - 2) + "000";
  };
  for (int hole = 0; hole < holes; hole++)
    text += "G00 X" + pitches(hole % 10 + 1) + " Y" + pitches(hole / 10 + 1) +
            "\nG01 Z-1.80000 F300.00000\nG00 Z1.00000\n";
  return text + "G00 Z10.000 ( All done -- retract )\n" + kBoardCamFooter;
}

inline std::vector<BoardCamProgram> board_cam_programs() {
  return {
      {"drill pass", board_cam_drill_program()},
      // Isolation in inches: the arcs' centres are measured from their starts.
      {"isolation in inches with arcs",
       board_cam_header("G20", "Change tool bit to cutter diameter 0.00787in") +
           "G00 Z0.04000 ( retract )\n"
           "\n"
           "G00 X0.20000 Y0.30000 ( rapid move to begin. )\n"
           "G01 F3.93701 Z-0.00197\n"
           "G04 P0 ( dwell for no time -- G64 should not smooth over this point )\n"
           "G01 F23.62205\n"
           "X0.60000 Y0.30000\n"
           "G03 X0.70000 Y0.40000 I0.00000 J0.10000\n"
           "G01 X0.70000 Y0.80000\n"
           "G03 X0.50000 Y1.00000 I-0.20000 J0.00000\n"
           "G01 X0.20000 Y1.00000\n"
           "X0.20000 Y0.30000\n"
           "\n"
           "G00 Z0.04000 ( retract )\n" + kBoardCamFooter},
      // The outline in two depth passes, corners rounded by quarter arcs.
      {"outline in depth passes",
       board_cam_header("G21", "Change tool bit to cutter diameter 2.00000mm") +
           "G00 Z2.00000 ( retract )\n"
           "G00 X-1.00000 Y0.00000 ( rapid move to begin. )\n"
           "G01 Z-0.80000 F100.00000 ( plunge. )\n"
           "G01 F400.00000\n"
           "G01 X-1.00000 Y19.00000\n"
           "G02 X0.00000 Y20.00000 I1.00000 J0.00000\n"
           "G01 X30.00000 Y20.00000\n"
           "G02 X31.00000 Y19.00000 I0.00000 J-1.00000\n"
           "G01 X31.00000 Y0.00000\n"
           "G02 X30.00000 Y-1.00000 I-1.00000 J0.00000\n"
           "G01 X0.00000 Y-1.00000\n"
           "G02 X-1.00000 Y0.00000 I0.00000 J1.00000\n"
           "G01 Z-1.60000 F100.00000 ( plunge. )\n"
           "G01 F400.00000\n"
           "G01 X-1.00000 Y19.00000\n"
           "G02 X0.00000 Y20.00000 I1.00000 J0.00000\n"
           "G00 Z2.00000 ( retract )\n" + kBoardCamFooter},
  };
}

}  // namespace qvd::test
