// The SAM-BA monitor's command language over bytes, for the simulator:
// "N#", "T#", "V#", "wADDR,4#", "WADDR,VALUE#", "SADDR,SIZE#" followed by
// SIZE raw bytes, "RADDR,SIZE#", "GADDR#", and the byte and half-word forms.
#pragma once

#include <cstdint>
#include <string>

#include "samba_chip.h"

namespace sim {

class SambaMonitor {
public:
  struct Faults {
    int flipReadOfPage = -1;  // flip one bit of the read-back of this page
  };

  SambaMonitor(SambaChip& chip, Faults faults) : m_chip(chip), m_faults(faults) {}

  // Takes received bytes; returns what the monitor answers.
  std::string receive(const std::string& bytes);

private:
  std::string execute(char letter, uint32_t address, uint32_t argument);

  SambaChip& m_chip;
  Faults m_faults;
  std::string m_command;   // the command being received
  uint32_t m_sendAddress = 0;
  uint32_t m_sendLeft = 0;  // raw bytes still expected after an "S" command
  std::string m_sendData;
  bool m_terminal = true;
  bool m_crashed = false;
};

}  // namespace sim
