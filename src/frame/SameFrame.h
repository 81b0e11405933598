#pragma once

#include "geode/math/frame.h"

// The same-frame rule of every change check: translations equal exactly (so
// a NaN never matches) and quaternions equal component by component, or each
// the negation of the other (q and -q are one rotation).
inline bool isSameFrame(const geode::Frame<geode::Vector<double, 3>>& a,
                        const geode::Frame<geode::Vector<double, 3>>& b) {
  if (a.t != b.t) return false;
  const geode::Vector<double, 4> p = a.r.quaternion(), q = b.r.quaternion();
  return p == q || p == -q;
}
