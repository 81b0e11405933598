/*
 * Registers the machine version and four fixture geometry types under the names that string
 * look-ups use; registering a type again just returns its existing id.
 */
#include "libraries/LibraryMetaTypes.h"

#include "libraries/OAAxisGeometry.h"
#include "libraries/OBracketGeometry.h"
#include "libraries/ODuvePCBGeometry.h"
#include "libraries/OLPVGeometry.h"
#include "libraries/OMillVersion.h"

void registerLibraryMetaTypes() {
  qRegisterMetaType<OMillVersion>("OMillVersion");
  qRegisterMetaType<OBracketGeometry>("OBracketGeometry");
  qRegisterMetaType<OAAxisGeometry>("OAAxisGeometry");
  qRegisterMetaType<OLPVGeometry>("OLPVGeometry");
  qRegisterMetaType<ODuvePCBGeometry>("ODuvePCBGeometry");
}
