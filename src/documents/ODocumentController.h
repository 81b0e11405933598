// Keeps every plan of the document fitted to the machine: the travel limits
// as its allowed bounds, its expected start (initial position, preview
// origin, loaded tool and offsets), the cylindrical-stock mode, the machine
// model its planner uses, and a shift clear of the bracket fixture. Not seen
// by QML; GUI thread only. Built after the document and the machine, and
// destroyed before them.
#pragma once

#include <QList>
#include <QObject>
#include <map>

class ODocument;
class OMillConfigurationManager;
class OMillSetup;
class OPlan;

class ODocumentController : public QObject {
  Q_OBJECT

 public:
  // Hangs the document's stock from the setup's fixturing origins and gives
  // the plans already listed their bounds and start info (no other wiring:
  // only planAdded wires a plan).
  ODocumentController(OMillSetup* setup, ODocument* document, OMillConfigurationManager* configuration);
  ~ODocumentController() override;

 public slots:
  void onPlanAdded(OPlan* plan);
  // Asks the plan to keep clear of the bracket when one is attached and
  // neither the plan nor its stock has been moved (x and y exactly 0).
  void adjustPlanOffset(OPlan* plan);
  void onBracketAttachedChanged(bool attached);
  void onAAxisAttachedChanged(bool attached);

 private:
  void onPlanAboutToBeRemoved(OPlan* plan);
  void adjustAllPlanOffsets();
  // The stock lies centred on the rotary axis exactly while the setup uses
  // round stock: a stock saved centred whose axis is not there (or the
  // other way round) would place plans on an axis the job does not cut on.
  void followRotaryState();
  void updatePlanStartInfo(OPlan* plan);
  void updateAllPlansStartInfo();
  void updateAllowedBounds();

  OMillSetup* m_setup;
  ODocument* m_document;
  OMillConfigurationManager* m_configuration;
  // What ties each listed plan to the machine; cut when it leaves the list.
  std::map<OPlan*, QList<QMetaObject::Connection>> m_planConnections;
};
