// Port operations below the Qt serial port, one implementation per platform
// (Windows: ClearCommError and FlushFileBuffers; POSIX: the terminal interface).
#pragma once

class QSerialPort;
class QString;

namespace OSerialPlatform {

// Whether the operating system holds received bytes that the port has not
// read yet. A port that cannot tell says no.
bool hasUnreadInput(const QSerialPort& port);

// Whether the device behind an open port still answers. A device that left
// the bus (unplugged, or the other end of a pseudo-terminal closed) does not.
bool stillAnswers(const QSerialPort& port);

// Writes out the port's own buffer, then waits until the operating system has
// sent everything. Gives up after `timeoutMs`, so that a device that stopped
// reading cannot block the caller for good. Returns whether all was sent.
bool drainTransmitQueue(QSerialPort& port, int timeoutMs);

// True when the current user may not read and write the port's device file,
// the case that membership of the "dialout" group fixes. Always false on
// Windows, which has no such permission on serial ports.
bool lacksDeviceAccess(const QString& portName);

}  // namespace OSerialPlatform
