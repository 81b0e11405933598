// What the 3D view and the machine pages show, in one object ("ctx" in QML):
// the controller's modal state mirror, the machine flags, the bed setup, the
// installed tool, the stock and the cylindrical stock, and the switch that
// turns 3D drawing on and off. GUI thread only.
#pragma once

#include <QMetaObject>
#include <QObject>

#include "link/OMachineState.h"
#include "machine/OCylindricalStock.h"
#include "machine/OLocatableOrigin.h"
#include "machine/OMillSetup.h"
#include "machine/OMillStock.h"
#include "machine/mill/OGCodeState.h"

class OMillTool;
class OQuarvelin;

class ORenderContext : public QObject {
  Q_OBJECT
  Q_PROPERTY(OGCodeState* gcode READ gcode CONSTANT)
  Q_PROPERTY(OMachineState* machine READ machine CONSTANT)
  Q_PROPERTY(OMillSetup* millSetup READ millSetup CONSTANT)
  Q_PROPERTY(OMillTool* tool READ tool WRITE setTool NOTIFY toolChanged)
  Q_PROPERTY(OMillStock* stock READ stock WRITE setStock NOTIFY stockChanged)
  Q_PROPERTY(OCylindricalStock* cylindricalStock READ cylindricalStock WRITE setCylindricalStock NOTIFY
                 cylindricalStockChanged)
  Q_PROPERTY(bool renderEnabled READ isRenderEnabled WRITE setRenderEnabled NOTIFY renderToggled)

public:
  // The machine object also becomes the parent.
  explicit ORenderContext(OQuarvelin* mill);
  ~ORenderContext() override;

  OGCodeState* gcode() const { return m_gcode; }
  OMachineState* machine() const { return m_machine; }
  OMillSetup* millSetup() const { return m_millSetup; }
  OMillTool* tool() const;
  OMillStock* stock() const { return m_stock; }
  OCylindricalStock* cylindricalStock() const { return m_cylindricalStock; }
  // Follows the bed setup's origin; the scene is drawn relative to it.
  ORelativeOrigin* origin() const { return m_origin; }

public slots:
  // The change comes back through the mirror's toolChanged.
  void setTool(OMillTool* tool);
  void setStock(OMillStock* stock);
  void setCylindricalStock(OCylindricalStock* stock);
  bool isRenderEnabled() const { return m_renderEnabled; }
  // Always announces, also an unchanged value: the view redraws on it.
  void setRenderEnabled(bool enabled);

signals:
  void toolChanged(OMillTool* tool);
  void stockChanged(OMillStock* stock);
  void cylindricalStockChanged(OCylindricalStock* stock);
  void renderToggled();
  void toolOffsetChanged();

private:
  OGCodeState* m_gcode;
  OMachineState* m_machine;
  OMillSetup* m_millSetup;
  OMillStock* m_stock = nullptr;
  ORelativeOrigin* m_origin;
  OCylindricalStock* m_cylindricalStock = nullptr;
  QMetaObject::Connection m_toolConnection;
  bool m_renderEnabled = true;
};
