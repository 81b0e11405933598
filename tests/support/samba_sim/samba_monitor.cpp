/*
 * Turns a byte stream into chip accesses: characters gather in m_command until '#', then execute()
 * runs the command and returns its answer. The state lives in members, so a command may be split
 * over several receive() calls, and one call may hold several commands.
 */
#include "samba_monitor.h"

#include <cstdlib>

namespace sim {

namespace {

std::string littleEndian(uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += char(value >> (8 * i));
  return out;
}

}  // namespace

std::string SambaMonitor::receive(const std::string& bytes) {
  std::string answer;
  for (char c : bytes) {
    if (m_crashed) break;
    // Checked before '#', because raw data may contain that byte. The chip gets the block only
    // once it is complete.
    if (m_sendLeft > 0) {
      m_sendData += c;
      if (--m_sendLeft == 0) {
        m_chip.writeBytes(m_sendAddress, m_sendData);
        m_sendData.clear();
      }
      continue;
    }
    if (c != '#') {
      if (m_command.size() < 64) m_command += c;
      continue;
    }
    std::string command;
    command.swap(m_command);
    // Stray line ends before a command are skipped, as the ROM does.
    const size_t start = command.find_first_not_of("\r\n ");
    if (start == std::string::npos) continue;
    command = command.substr(start);
    const char letter = command[0];
    const std::string rest = command.substr(1);
    const size_t comma = rest.find(',');
    // "w400E0940,4" gives letter w, address 400E0940 and argument 4; without a comma the argument
    // is 0.
    const uint32_t address = uint32_t(std::strtoul(rest.substr(0, comma).c_str(), nullptr, 16));
    const uint32_t argument =
        comma == std::string::npos ? 0 : uint32_t(std::strtoul(rest.substr(comma + 1).c_str(), nullptr, 16));
    answer += execute(letter, address, argument);
  }
  return answer;
}

std::string SambaMonitor::execute(char letter, uint32_t address, uint32_t argument) {
  std::string answer;
  switch (letter) {
    case 'N': m_terminal = false; return "\n\r";
    case 'T': m_terminal = true; return "\n\r>";
    case 'V': answer = "v1.1 Dec 15 2010 19:25:04 (simulated)\n\r"; break;
    case 'w': answer = littleEndian(m_chip.readWord(address), 4); break;
    // Shifts the aligned word by 16 bits when address bit 1 is set, so the upper half comes out.
    case 'h': answer = littleEndian(m_chip.readWord(address & ~3u) >> (8 * (address & 2)), 2); break;
    case 'o': answer = m_chip.readBytes(address, 1); break;
    case 'W': m_chip.writeWord(address, argument); break;
    case 'H': m_chip.writeBytes(address, littleEndian(argument, 2)); break;
    case 'O': m_chip.writeBytes(address, littleEndian(argument, 1)); break;
    case 'S':
      m_sendAddress = address;
      m_sendLeft = argument;
      break;
    case 'R': {
      answer = m_chip.readBytes(address, argument);
      const std::optional<FlashLayout> layout = flashLayoutFor(m_chip.readWord(0x400E0940));
      // Only a read starting exactly at the page's address is altered; in a 256-byte read, byte
      // 128 changes.
      if (layout && m_faults.flipReadOfPage >= 0 && !answer.empty() &&
          address == layout->address + uint32_t(m_faults.flipReadOfPage) * layout->pageSize)
        answer[answer.size() / 2] = char(answer[answer.size() / 2] ^ 0x10);
      break;
    }
    case 'G': m_crashed = !m_chip.go(address); return "";
    default: break;
  }
  // Commands without data, even unknown ones, still get the prompt in terminal mode.
  if (m_terminal) answer += "\n\r>";
  return answer;
}

}  // namespace sim
