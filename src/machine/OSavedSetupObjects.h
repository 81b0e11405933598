// Between the saved setup's plain records (OSettings) and the live stock and
// fixtures.
#pragma once

#include "libraries/OAAxisGeometry.h"
#include "libraries/ODuvePCBGeometry.h"
#include "libraries/OLPVGeometry.h"
#include "libraries/OSavedSetup.h"

class OLaminateLibrary;
class OMillStock;
class OSettings;

OSavedLPV savedLPVOf(const OLPVGeometry& geometry);
// A record saved as detached gives the unset geometry; a surface other than
// 0, 1 or 2 gives surface 0, with a warning.
OLPVGeometry lpvGeometryOf(const OSavedLPV& saved);
OSavedDuvePCB savedDuvePCBOf(const ODuvePCBGeometry& geometry);
ODuvePCBGeometry duvePCBGeometryOf(const OSavedDuvePCB& saved);
OSavedAAxis savedAAxisOf(const OAAxisGeometry& geometry);
OAAxisGeometry aAxisGeometryOf(const OSavedAAxis& saved);

// Saves the stock's laminate (by uuid), size, placement and rotation.
void saveStock(OSettings& settings, const OMillStock& stock);
// Fills the stock from the saved stock; values the store lacks keep the
// stock's own. A laminate that the library does not know leaves the stock
// without laminate, with a warning. False, changing nothing, when no stock
// is saved.
bool restoreSavedStock(const OSettings& settings, OMillStock& stock,
                       const OLaminateLibrary& laminates);
