// Opening, connecting and probing a controller that sits in its SAM-BA boot
// loader.
#pragma once

#include <QSerialPort>
#include <atomic>
#include <memory>

#include "libraries/OMillVersion.h"
#include "link/OMachineInfo.h"

class SambaLink;

// A port for the device's primary port name, used as it is (a device path
// such as "/dev/ttyACM0" or "/dev/pts/3"); nothing is opened yet.
std::unique_ptr<QSerialPort> openBootLoaderPort(const OMachineInfo& machine);
// Up to three connect attempts without pause; the connected link, or none
// (the port closed) when all three fail or `abandoned` is set (SambaLink).
std::unique_ptr<SambaLink> connectBootLoader(QSerialPort& port, const std::atomic<bool>* abandoned = nullptr);
// The machine model the board tells, 0 when it cannot tell. Writes to the
// chip's registers only for chips with a known flash description.
OMillVersion probeBoardType(SambaLink& link);
// Opens, connects, probes and closes; 0 when anything fails. Blocks for up
// to three connect attempts: call it off the GUI thread.
OMillVersion probeDevice(const OMachineInfo& machine, const std::atomic<bool>* abandoned = nullptr);
