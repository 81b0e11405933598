// The change signals every fixture sends the same way.
#pragma once

// Emits attachedChanged when the fixture's set state differs from
// wasAttached, then geometryChanged.
template <class Fixture>
void announceGeometryChange(Fixture* fixture, bool wasAttached) {
  if (wasAttached != fixture->attached()) emit fixture->attachedChanged(fixture->attached());
  emit fixture->geometryChanged();
}
