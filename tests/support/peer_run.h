// A peer program's own peak memory and wall time, for benchmarks that set
// it beside ours (link test_support_peer_run).
#pragma once

#include <string>
#include <vector>

#include "support/command_output.h"

namespace test_support {

struct PeerRun {
  double peak_bytes = -1;  // negative when the program could not be run
  double seconds = 0;
};

// Runs program with the arguments (our own fixed texts and file names; no
// quoting beyond single quotes) and the NAME=VALUE variables; a failed or
// missing program gives a negative peak.
inline PeerRun run_peer(const std::vector<std::string>& variables, const std::string& program,
                        const std::vector<std::string>& arguments) {
  std::string command = std::string("'") + PEER_RUN_PROGRAM + "'";
  for (const std::string& variable : variables) command += " '" + variable + "'";
  command += " '" + program + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  const std::string report = command_output(command);
  PeerRun run;
  if (number_after(report, "status") != 0) return run;
  run.peak_bytes = number_after(report, "peak_kb") * 1024;
  run.seconds = number_after(report, "seconds");
  return run;
}

}  // namespace test_support
