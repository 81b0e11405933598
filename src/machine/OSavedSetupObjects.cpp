/*
 * Converts between the live stock and fixture geometries and the plain records that the settings
 * store. Each fixture has a pair of functions, one building the record and one rebuilding the
 * geometry; a record whose attached flag is false comes back as a default-constructed geometry,
 * whatever its other fields hold. The stock passes through savedStockOf both when it is saved and
 * when it is restored, where its present state supplies the defaults. Restoring writes to the
 * stock in a fixed order, because the laminate affects the thickness and the size index depends on
 * both.
 */
#include "machine/OSavedSetupObjects.h"

#include <QDebug>

#include "libraries/OLaminateLibrary.h"
#include "libraries/OSettings.h"
#include "machine/OLPV.h"
#include "machine/OMillStock.h"

namespace {

geode::Vec2 vec(const QPointF& p) { return geode::Vec2(p.x(), p.y()); }
QPointF point(const geode::Vec2& v) { return QPointF(v.x, v.y); }

OSavedStock savedStockOf(const OMillStock& stock) {
  OSavedStock saved;
  // A stock without laminate is recorded with a null uuid, which restoreSavedStock reads back as
  // no laminate, without a warning.
  saved.laminate = stock.laminate() ? stock.laminate()->uuid() : QUuid();
  saved.size = stock.size();
  saved.offset = stock.placement()->offset();
  saved.anchorRight = stock.placement()->anchorRight();
  saved.anchorBack = stock.placement()->anchorBack();
  saved.anchorCenterYZ = stock.placement()->anchorCenterYZ();
  saved.zrotation = stock.zrotation();
  return saved;
}

}  // namespace

OSavedLPV savedLPVOf(const OLPVGeometry& geometry) {
  OSavedLPV saved;
  saved.attached = geometry.isSet();
  saved.origin = vec(geometry.origin());
  saved.horizontal = geometry.horizontal();
  saved.surface = geometry.surface();
  saved.leftEndstop = geometry.leftEndstop();
  saved.rightEndstop = geometry.rightEndstop();
  saved.bottomEndstop = geometry.bottomEndstop();
  saved.topEndstop = geometry.topEndstop();
  return saved;
}

OLPVGeometry lpvGeometryOf(const OSavedLPV& saved) {
  if (!saved.attached) return OLPVGeometry();
  OLPVGeometry geometry(point(saved.origin), saved.horizontal);
  int surface = saved.surface;
  // A saved 3 or -1 becomes 0 here, while the origin and the endstops are still restored.
  if (surface < 0 || surface > 2) {
    qWarning() << "Saved vise rests on an unknown surface" << surface << "; using the bed";
    surface = 0;
  }
  geometry.setSurface(surface);
  geometry.setEndstops(saved.leftEndstop, saved.rightEndstop, saved.bottomEndstop,
                       saved.topEndstop);
  return geometry;
}

OSavedDuvePCB savedDuvePCBOf(const ODuvePCBGeometry& geometry) {
  OSavedDuvePCB saved;
  saved.attached = geometry.isSet();
  saved.origin = vec(geometry.origin());
  saved.length = geometry.length();
  return saved;
}

ODuvePCBGeometry duvePCBGeometryOf(const OSavedDuvePCB& saved) {
  if (!saved.attached) return ODuvePCBGeometry();
  // The record holds only the origin and the length, so the two arguments between them are
  // constants.
  return ODuvePCBGeometry(point(saved.origin), 1, 0, saved.length);
}

OSavedAAxis savedAAxisOf(const OAAxisGeometry& geometry) {
  OSavedAAxis saved;
  saved.attached = geometry.isSet();
  saved.drawOrigin = geometry.drawOrigin();
  saved.centerOrigin = geometry.centerOrigin();
  return saved;
}

OAAxisGeometry aAxisGeometryOf(const OSavedAAxis& saved) {
  if (!saved.attached) return OAAxisGeometry();
  return OAAxisGeometry(saved.drawOrigin, saved.centerOrigin);
}

void saveStock(OSettings& settings, const OMillStock& stock) {
  settings.setSavedStock(savedStockOf(stock));
}

bool restoreSavedStock(const OSettings& settings, OMillStock& stock,
                       const OLaminateLibrary& laminates) {
  // The record starts out with the stock's own values, so a value absent from the settings leaves
  // the stock as it was.
  OSavedStock saved = savedStockOf(stock);
  if (!settings.savedStock(saved)) return false;

  OLaminate* laminate = nullptr;
  if (!saved.laminate.isNull()) {
    laminate = laminates.laminateForUuid(saved.laminate);
    if (!laminate)
      qWarning() << "Saved stock names an unknown laminate" << saved.laminate.toString()
                 << "; the stock gets none";
  }
  // The size must come before the laminate, which brings its own thickness: a saved z of 20 with a
  // laminate of 12 ends at 12. In the other order the saved z would override the sheet.
  stock.setSize(saved.size);
  // What an older version saved may put a laminate on a block.
  stock.takeLaminate(laminate);
  OLocatablePlacement* placement = stock.placement();
  placement->setAnchorRight(saved.anchorRight);
  placement->setAnchorBack(saved.anchorBack);
  placement->setAnchorCenterYZ(saved.anchorCenterYZ);
  placement->setOffset(saved.offset);
  stock.setZrotation(saved.zrotation);
  // The laminate may change without the size: bring the size index along.
  stock.updateDefaultSizeIndex();
  stock.updateHasCustomSize();
  return true;
}
