// A machine object with its render context for the 3D view's tests, with
// the settings in a temporary folder and the placeholder meshes on the
// "stl:" search path.
#pragma once

#include <QDir>

#include "frame/OPowerBackend.h"
#include "machine/mill/OQuarvelin.h"
#include "scene/ORenderContext.h"
#include "support/fake_usb_bus.h"
#include "support/user_folders.h"

class NoPowerManagement : public OPowerBackend {
public:
  int inhibitSleep(const QString&) override { return -1; }
  void releaseInhibitor(int) override {}
};

struct SceneTestMachine {
  SceneTestMachine() { QDir::setSearchPaths("stl", {QStringLiteral(PLACEHOLDER_MESH_DIR)}); }

  UserFolders folders;
  NoPowerManagement power;
  FakeUsbBus bus;
  OQuarvelin mill{power, nullptr, bus.factory()};
  ORenderContext* ctx = new ORenderContext(&mill);
};
