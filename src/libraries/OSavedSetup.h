#pragma once

#include <QUuid>

#include "geode/math/vector.h"

// The last machine setup as the settings keep it, in plain values. The
// machine setup copies them out of its stock and fixtures to save them and
// back in to restore them (OSettings::savedStock and the others).

struct OSavedStock {
  QUuid laminate;  // null for stock without laminate
  geode::Vec3 size;
  geode::Vec3 offset;  // of the stock's placement
  bool anchorRight = false;
  double zrotation = 0;
  bool anchorBack = false;
  bool anchorCenterYZ = false;
};

// The low-profile vise.
struct OSavedLPV {
  bool attached = false;  // the vise geometry is set
  geode::Vec2 origin;
  bool horizontal = false;
  int surface = 0;
  double leftEndstop = 0;
  double rightEndstop = 0;
  double bottomEndstop = 0;
  double topEndstop = 0;
};

// The rotary axis; attached while either origin has a non-zero component.
struct OSavedAAxis {
  bool attached = false;
  geode::Vec3 drawOrigin;
  geode::Vec3 centerOrigin;
};

// The small-board fixture.
struct OSavedDuvePCB {
  bool attached = false;  // the fixture geometry is set
  geode::Vec2 origin;
  double length = 0;
};
