// Port operations below the Qt serial port, one implementation per platform
// (Windows: PurgeComm and FlushFileBuffers; POSIX: the terminal interface).
#pragma once

class QSerialPort;
class QString;

namespace OSerialPlatform {

// Aborts transfers still pending in the driver without discarding any data
// that is buffered in either direction.
void abortPendingTransfers(QSerialPort& port);

// Writes out the port's own buffer, then waits until the operating system has
// sent everything. Gives up after `timeoutMs`, so that a device that stopped
// reading cannot block the caller for good. Returns whether all was sent.
bool drainTransmitQueue(QSerialPort& port, int timeoutMs);

// True when the current user may not read and write the port's device file,
// the case that membership of the "dialout" group fixes. Always false on
// Windows, which has no such permission on serial ports.
bool lacksDeviceAccess(const QString& portName);

}  // namespace OSerialPlatform
