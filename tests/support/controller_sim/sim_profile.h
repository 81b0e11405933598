// What distinguishes the firmware builds the link knows by their controller
// type number (1 to 7; 3, the boot loader, is not simulated).
#pragma once

#include <optional>
#include <string>

namespace sim {

// Serial receive buffer of the older single-port build: usable bytes. Its
// status-report setup lines run to about 225 bytes, and a sender keeps some
// room for real-time commands, so the buffer is larger than the line buffer.
constexpr int kSerialBufferBytes = 1024;
// The receive buffer the public 8-bit build reports when it is empty.
constexpr int kPublicSerialBufferBytes = 254;
// Line-mode window: "rx" on native-USB builds reports free slots of it.
constexpr int kLineModeSlots = 4;
// What the public native-USB builds answer to "rx" whatever waits: their
// buffer reports in bytes and never shows a line-mode slot count.
constexpr int kPublicLineModeRxAnswer = 254;
// The receive buffer of the native-USB builds: lines beyond it wait in the
// computer (USB back pressure), and feedhold and kill wait behind them.
constexpr int kLineModeReceiveBufferBytes = 1024;
// The public native-USB builds read G-code only while at least this many
// planner buffers are free.
constexpr int kPublicPlannerHeadroom = 4;
// Longest line the line buffer holds, terminator included.
constexpr int kLineBufferBytes = 512;

struct Profile {
  int type = 5;
  bool dualChannel = false;       // primary (control) and secondary (data) ports
  bool byteCountedRx = false;     // "rx" counts free bytes of a small serial buffer
  bool killCharacter = false;     // 0x04 kills the job (newer builds)
  bool m100Marks = false;         // M100({mark:N}) reported as "mark" in status reports
  bool watchdog = false;          // "wdog" in the system group
  bool singlePrecision = false;   // keeps work offsets set by G10 as 32-bit floats
  int plannerSize = 48;           // planner buffers; "qr" reports the free ones
  int queueReportsByDefault = 0;  // "qv"
  std::string build;              // "fb"
  std::string version;            // "fv"
  int hardwarePlatform = 3;       // "hp"
  int serialBufferBytes = kSerialBufferBytes;  // of the byte-counted receive buffer
};

std::optional<Profile> profileForType(int type);

}  // namespace sim
