// The board plan of one EAGLE board file: the importer's copper, holes and
// Dimension-layer outline, as they come.
#pragma once

#include "plans/OPCBPlan.h"

class OEaglePlan : public OPCBPlan {
  Q_OBJECT

 public:
  explicit OEaglePlan(QObject* parent = nullptr);
  ~OEaglePlan() override;

 protected:
  BoardRegions loadBoard() override;
};
