// The machine model of a connected controller.
#pragma once

#include <QVariantMap>

#include "libraries/OMillVersion.h"
#include "link/OTinyGType.h"

// From the controller type, the Vurdo board subtype and the switch inputs
// "6" to "9" of the status model (values read as integers, a missing input
// as 0). `remembered` is the answer for a Vurdo board of unknown subtype.
OMillVersion detectMillVersion(OTinyGType type, OMachineSubtype subtype, const QVariantMap& switches,
                               OMillVersion remembered);
