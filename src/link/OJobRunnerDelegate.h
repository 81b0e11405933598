// The questions the controller driver puts before a job's first line.
#pragma once

#include <QMetaType>
#include <QUuid>

#include "link/OTinyGState.h"
#include "link/OTouchoffRelativePoint.h"
#include "link/OWorkplanID.h"

// Implemented by the machine object. The driver asks in this order, stops at
// the first true answer, emits the matching request and sends nothing of
// the job until one of its answer slots runs; then it asks again, so the
// delegate brings its state up to date before it answers. The driver holds
// its queue lock while it asks: an implementation must not call back into
// the driver's queue operations.
class OJobRunnerDelegate {
public:
  virtual ~OJobRunnerDelegate() = default;

  // The job needs `tool` in the spindle (null: any tool).
  virtual bool needsToolChange(const QUuid& tool) = 0;
  // The job needs this work origin in `system` (all NaN: any origin).
  virtual bool needsSetWorkOrigin(const OTouchoffRelativePoint& origin, OTinyGState::CoordSystem system) = 0;
  // The user must confirm the job's workplan first (null: no workplan).
  virtual bool needsUserVerification(const OWorkplanID& job) = 0;
};

Q_DECLARE_METATYPE(OJobRunnerDelegate*)
