// A work origin as a machine job asks for it.
#pragma once

#include <QMetaType>
#include <limits>

// x and y in the machine frame, z relative to the touch-off origin, in
// millimetres. All NaN (the default) means no particular origin.
struct OTouchoffRelativePoint {
  double x = std::numeric_limits<double>::quiet_NaN();
  double y = std::numeric_limits<double>::quiet_NaN();
  double z = std::numeric_limits<double>::quiet_NaN();
};

Q_DECLARE_METATYPE(OTouchoffRelativePoint)
