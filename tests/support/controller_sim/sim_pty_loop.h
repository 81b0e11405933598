// The main loop of the simulators on pseudo-terminals: waits for bytes on
// their ports and standard input, hands them over in turns, and ends on a
// stop signal, the parent's death or the end of standard input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sim_pty.h"

namespace sim {

// What a simulator does in the loop's turns.
class PtyDevice {
public:
  virtual ~PtyDevice() = default;
  // The ports to wait on; closed ones are skipped.
  virtual std::vector<Pty*> ports() = 0;
  // False while the device takes nothing from its ports (stalled, gone).
  virtual bool isListening() const { return true; }
  // How long the loop may wait before the next turn.
  virtual double secondsUntilWake() { return 0.05; }
  // Bytes that arrived on standard input.
  virtual void takeInput(std::string_view) {}
  // One turn after a wake: read, answer, act. False ends the loop.
  virtual bool turn() = 0;
};

// Makes SIGTERM, SIGINT and SIGHUP end the loop and ignores SIGPIPE; call it
// before announcing the ports, so that a stop sent at once still ends cleanly.
void catchStopSignals();

// Runs the device until a stop signal, the parent's death, the end of
// standard input (when it is a pipe or a terminal) or a turn that ends it.
// Returns 0, or 1 when waiting failed.
int runPtyLoop(PtyDevice& device);

// Prints an event line on standard output at once.
void announce(const std::string& line);

// "--name=value": true, with the value, when the argument is that option.
bool optionValue(std::string_view arg, std::string_view name, std::string& value);

}  // namespace sim
