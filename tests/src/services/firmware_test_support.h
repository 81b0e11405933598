// Helpers of the firmware tests: a boot-loader device for a simulator's
// port, and firmware files made on the spot.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "link/OMachineInfo.h"

// How long a whole flashing run may take on a loaded machine.
constexpr int kRunTimeoutMs = 120000;

inline OMachineInfo bootLoaderDevice(const QString& port) {
  OMachineInfo machine;
  machine.type = TinyGBootloader;
  machine.primaryPortName = port;
  return machine;
}

// A firmware-like file of size bytes in dir with the given vector table.
inline QString makeFirmwareFile(const QTemporaryDir& dir, const QString& name, qint64 size,
                                const QString& stack = "20088000", const QString& reset = "00080101") {
  const QString path = dir.filePath(name);
  QProcess::execute(QStringLiteral(MAKE_TEST_FIRMWARE),
                    {path, QString::number(size), stack, reset, QStringLiteral("3")});
  return path;
}

// Strap pins of each model with a SAM3X board.
inline const char* strapPinsOf(int model) {
  switch (model) {
    case 2: return "b21,a14,a15";
    case 3: return "b21,a14";
    case 4: return "b21";
    case 5: return "b21,a15";
    case 6: return "a14,a15";
    case 7: return "a15";
    default: return "";
  }
}
