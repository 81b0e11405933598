/*
 * Passes on the tool and tool offset signals of the machine's own objects, and holds the stock
 * pointers and the drawing switch itself. The tool is stored nowhere here: reads and writes go
 * straight to the G-code state.
 */
#include "ORenderContext.h"

#include "machine/mill/OQuarvelin.h"

ORenderContext::ORenderContext(OQuarvelin* mill)
    : QObject(mill),
      m_gcode(mill->gcodeState()),
      m_machine(mill->machineState()),
      m_millSetup(mill->millSetup()),
      m_origin(new ORelativeOrigin) {
  m_origin->setParentOrigin(m_millSetup->rootOrigin());
  m_toolConnection = connect(m_gcode, &OGCodeState::toolChanged, this, &ORenderContext::toolChanged);
  connect(m_gcode, &OGCodeState::toolOffsetChanged, this, &ORenderContext::toolOffsetChanged);
  connect(m_millSetup, &OMillSetup::optimisticToolOffsetChanged, this, &ORenderContext::toolOffsetChanged);
}

ORenderContext::~ORenderContext() {
  // QObject would cut this connection only later, in its own destructor.
  disconnect(m_toolConnection);
  delete m_origin;
}

OMillTool* ORenderContext::tool() const { return m_gcode->tool(); }

void ORenderContext::setTool(OMillTool* tool) { m_gcode->setTool(tool); }

void ORenderContext::setStock(OMillStock* stock) {
  // The unchanged pointer is not announced, so handlers that write it back cause no endless round.
  if (stock == m_stock) return;
  m_stock = stock;
  emit stockChanged(stock);
}

void ORenderContext::setCylindricalStock(OCylindricalStock* stock) {
  if (stock == m_cylindricalStock) return;
  m_cylindricalStock = stock;
  emit cylindricalStockChanged(stock);
}

void ORenderContext::setRenderEnabled(bool enabled) {
  m_renderEnabled = enabled;
  emit renderToggled();
}
