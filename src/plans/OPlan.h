// The base of every plan: one opened design or G-code file placed on the
// stock, with one workplan per tool.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QQuaternion>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <cstdint>
#include <vector>

#include "geode/math/vector.h"
#include "geode/shapes/box.h"
#include "libraries/OMillVersion.h"
#include "libraries/OToolListModel.h"
#include "machine/OLocatableOrigin.h"
#include "machine/OLocatablePlacement.h"
#include "motion/gcode_block.h"
#include "plans/OGeomMarker.h"
#include "plans/OPlanMessage.h"
#include "plans/OWorkplan.h"

class OCylindricalStock;
class OMillStock;
class OMillTool;

class OPlan : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(QUrl fileUrl READ fileUrl WRITE setFileUrl NOTIFY fileUrlChanged)
  Q_PROPERTY(QUrl sourceUrl READ sourceUrl WRITE setSourceUrl NOTIFY sourceUrlChanged)
  Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
  Q_PROPERTY(int workplanCount READ workplanCount NOTIFY workplansChanged STORED false)
  Q_PROPERTY(OToolListModel* tools READ tools CONSTANT)
  Q_PROPERTY(OLocatablePlacement* placement READ placement CONSTANT)
  Q_PROPERTY(OMillStock* parentStock READ parentStock WRITE setParentStock NOTIFY parentStockChanged)
  Q_PROPERTY(OCylindricalStock* cylindricalStock READ cylindricalStock WRITE setCylindricalStock NOTIFY
                 cylindricalStockChanged)
  Q_PROPERTY(int progress READ progress NOTIFY progressChanged)
  Q_PROPERTY(double runningTime READ runningTime NOTIFY runningTimeChanged)
  Q_PROPERTY(OGeomMarkerListModel* geomMarkers READ geomMarkers CONSTANT)
  Q_PROPERTY(OPlanMessageMap* messages READ messages CONSTANT)
  Q_PROPERTY(bool readyToCut READ readyToCut NOTIFY readyToCutChanged)
  Q_PROPERTY(bool stockOutOfReach READ stockOutOfReach NOTIFY readyToCutChanged)

 public:
  explicit OPlan(QObject* parent = nullptr);
  ~OPlan() override;

  // File types by suffix, in any case ("STL" is "stl"), and the plan kind
  // that reads them; the one place that decides a design file's kind:
  // 1 G-code, 2 EAGLE board, 3 Gerber top layer, 4 SVG, 5 STL, 6 saved job, 0 none.
  static QString fileTypeOfUrl(const QUrl& url);
  static int isImportableType(const QString& type);
  static int canImportUrl(const QUrl& url);
  // A new, not yet loaded plan for the file, owned by parent; null for a
  // type no plan reads.
  static OPlan* createFromUrl(const QUrl& url, QObject* parent);

  QString name() const { return m_name; }
  QUrl fileUrl() const { return m_fileUrl; }
  QUrl sourceUrl() const { return m_sourceUrl; }
  bool visible() const { return m_visible; }
  int workplanCount() const { return m_workplans.size(); }
  const QList<OWorkplan*>& workplans() const { return m_workplans; }
  // The first workplan's refused move (OWorkplan::refusedMove); null when
  // no workplan refuses one. Such a plan is not cut.
  QString refusedMove() const;
  // Why the plan is not cut at all, as its Failure says it: its refused move
  // here, or on round stock its reach into the chuck or its round-stock
  // refusal; null when nothing stops it.
  virtual QString cutRefusal() const;
  // Where the plan cuts about its origin in the plane, the tool's width
  // included: where its program cuts (programFootprint) unless the kind
  // knows better; empty before there is a program.
  virtual geode::Box2 footprint() const { return programFootprint(); }
  // The footprint of the plan's program as it cuts: its workplans' feed
  // extents, each widened by its tool's radius at the tip (the least it cuts
  // beside its centre); empty without a program.
  geode::Box2 programFootprint() const;
  // On round stock: the sentence refusing a footprint that reaches into the
  // chuck; null otherwise.
  QString chuckRefusal() const;
  // On round stock, the same for every kind of plan: the sentence refusing a
  // program that never turns the axis (unless the kind is cut from the
  // cylinder's top line, or the program is the user's as written) or one
  // whose feed moves go deeper below the cylinder's surface than the card's
  // depth; null otherwise.
  QString roundStockRefusal() const;
  // The deepest the card lets the plan cut below the stock's surface; NaN
  // where the card gives no depth (a program, a relief).
  virtual double cardDepth() const;
  // Whether the kind plans a program for flat stock from the cylinder's top
  // line on round stock, to the card's depth there.
  virtual bool cutFromTopLine() const { return false; }
  // Whether the program is the user's own, as written, not planned here: one
  // that never turns the axis may still be meant for round stock, and is
  // named rather than refused (roundStockWarning).
  virtual bool programAsWritten() const { return false; }
  // On round stock, for a program as written that never turns the axis and
  // cuts below the cylinder's surface: the sentence naming how deep; null
  // otherwise.
  QString roundStockWarning() const;
  OToolListModel* tools() const { return m_tools; }
  OLocatablePlacement* placement() { return &m_placement; }
  OOffsetOrigin* origin() { return &m_origin; }
  OMillStock* parentStock() const { return m_parentStock; }
  OCylindricalStock* cylindricalStock() const { return m_cylindricalStock; }
  int progress() const { return m_progress; }
  double runningTime() const { return m_runningTime; }
  OGeomMarkerListModel* geomMarkers() { return &m_geomMarkers; }
  OPlanMessageMap* messages() { return &m_messages; }
  // Done, with at least one workplan and no Failure.
  bool readyToCut() const;
  // Some workplan's stock lies out of the machine's reach
  // (OWorkplan::stockOutOfReach).
  bool stockOutOfReach() const;
  const geode::Box<qvd::MachineCoordinates>& allowedBounds() const { return m_allowedBounds; }
  // What setExpectedStartInfo stored last.
  const qvd::MachineCoordinates& expectedStartPosition() const { return m_expectedStartPosition; }
  OTouchoffRelativePoint previewOrigin() const { return m_previewOrigin; }
  double bedHeight() const { return m_bedHeight; }
  QUuid loadedTool() const { return m_loadedTool; }
  OToolOffset loadedToolOffset() const { return m_loadedToolOffset; }
  OToolOffset defaultToolOffset() const { return m_defaultToolOffset; }

  // Whether the plan is placed on round stock in the rotary axis.
  bool onCylinder() const;
  // The stock as a solid about the plan's origin; no shape without a stock.
  StockBody stockBody() const;

  virtual OMillStock* suggestedStock() { return nullptr; }
  // Where a model plan places its model from the stock's lower corner (as
  // modelOffsetChanged tells); zero for plans without a model.
  virtual geode::Vec3 modelOffset() const { return {}; }
  // How a model plan turns its model, as it is now (stlRotated tells of
  // changes); no turn for plans without a model.
  virtual QQuaternion modelRotation() const { return {}; }
  // The scale a model plan draws its model at, as it is now (scaleChanged
  // tells of changes); 1 for plans without a model.
  virtual double modelScale() const { return 1; }

  // Splits a parsed program at its tool changes into new workplans (children
  // of this plan, not yet added): blocks before the first change join the
  // first tool's workplan; a T word of the current tool does not split.
  // The workplans share the program's blocks, never a copy.
  QList<OWorkplan*> workplansFromProgram(std::vector<qvd::GCodeBlock> blocks);
  // Appends a workplan; it starts from the previous one's end state.
  void addWorkplan(OWorkplan* workplan);
  // Removes every workplan; they are deleted once the removal has been
  // announced and control is back in the event loop.
  void clearWorkplans();

  // All bytes of a local file; empty when it cannot be read.
  static QByteArray readFileBytes(const QUrl& url);

  // Whether the 3D view took this plan's STL preview out of the scene for an
  // opacity change; the view alone reads and writes it.
  bool stlPreviewDetached = false;

 public slots:
  virtual void setDefaultScale(double defaultScaleFactor) {}
  virtual void setIsUsingCylindricalStock(bool b) {}
  virtual bool load() { return false; }
  virtual bool generateGcodeNow() { return false; }
  virtual void adjustOffsetToAvoidFixturing() {}
  virtual void requestReplan(OMillVersion version) {}
  virtual void recalculateWarnings();
  virtual void onParentStockChangedPlan();
  virtual void updateAaxisMode();
  virtual void onToolGeometryChanged() {}

  void setFileUrl(const QUrl& url);
  void setSourceUrl(const QUrl& url);
  void setName(const QString& name);
  void setVisible(bool visible);
  void setParentStock(OMillStock* stock);
  void setCylindricalStock(OCylindricalStock* stock);
  // Writes every workplan's blocks, one line each, LF line ends, atomically.
  // False (and a log line) with no workplans or when the file cannot be
  // written; an existing file is then left as it was.
  bool saveGcodeToFile(const QUrl& url);
  void setAllowedBounds(geode::Box<qvd::MachineCoordinates> bounds);
  void setExpectedStartInfo(qvd::MachineCoordinates newExpectedStartPosition,
                            OTouchoffRelativePoint newPreviewOrigin, QUuid newLoadedTool,
                            OToolOffset newLoadedToolOffset, OToolOffset defaultToolOffset);
  // Where the bed lies in the preview origin's frame (OMillSetup::bedHeight).
  void setBedHeight(double bedHeight);
  void clearWarnings() { m_messages.clear(); }
  void updateOriginOffset();
  void recalculateRuntimes();
  void recalculatePlanStates();
  void updateConnectedTools();

 signals:
  void nameChanged(QString arg);
  void fileUrlChanged(QUrl arg);
  void sourceUrlChanged(QUrl arg);
  void visibleChanged(bool arg);
  void workplansChanged();
  void parentStockChanged(OMillStock* arg);
  void cylindricalStockChanged(OCylindricalStock* arg);
  void progressChanged(int arg);
  void runningTimeChanged(double arg);
  void readyToCutChanged();
  void workplanAdded(OPlan* parent, OWorkplan* workplan);
  void workplanAboutToBeRemoved(OPlan* parent, OWorkplan* workplan);
  // The rotation travels by value, so a receiver on another thread owns its copy.
  void stlRotated(OPlan* plan, QQuaternion rotation, float scalingFactor);
  void scaleChanged(OPlan* plan, double scaleFactor);
  void modelOffsetChanged(OPlan* plan, geode::Vec3 mOffset);
  void materialChanged(OPlan* plan);
  void opacityChanged(OPlan* plan, bool state);

 protected:
  // Raises the plan's origin above its anchor, so that the program's zero
  // lies that far higher (a cylinder's top line above its axis).
  void setOriginLift(double lift);
  // Stores 0..100; reaching 100 rebuilds the messages first.
  void setProgress(int progress);
  // addWorkplan without rebuilding the messages: for a loader that adds
  // several and rebuilds them once when done.
  void appendWorkplan(OWorkplan* workplan);
  // clearWorkplans without deleting them: for a plan that keeps workplans
  // aside to list them again.
  void detachWorkplans();

 private slots:
  void onConnectedToolDestroyed(QObject* tool);

 private:
  PreviewSnapshot expectedStart() const;
  // The first workplan starts where the plan is expected to, every other
  // where the one before it ends.
  void updatePreviewStartAt(int index);
  // Looks again for rapids inside the stock after it changed.
  void resimulateForStock();
  // What the workplans found of how the program cuts round stock, together.
  CylinderCut cylinderCut() const;

  QUrl m_fileUrl;
  QUrl m_sourceUrl;
  QString m_name;
  bool m_visible = true;
  QList<OWorkplan*> m_workplans;
  OOffsetOrigin m_origin;
  double m_originLift = 0;
  OLocatablePlacement m_placement;
  std::uint8_t m_progress = 0;
  OToolListModel* m_tools;
  double m_runningTime = 0;
  OGeomMarkerListModel m_geomMarkers;
  OMillStock* m_parentStock = nullptr;
  OCylindricalStock* m_cylindricalStock = nullptr;
  QSet<OMillTool*> m_connectedTools;
  qvd::CanonicalMachineState m_expectedStartState = defaultJobState();
  qvd::MachineCoordinates m_expectedStartPosition;
  QUuid m_loadedTool;
  OToolOffset m_loadedToolOffset;
  OToolOffset m_defaultToolOffset{0.0};
  OTouchoffRelativePoint m_previewOrigin{0, 0, 0};
  double m_bedHeight = 0;
  geode::Box<qvd::MachineCoordinates> m_allowedBounds = emptyMachineBox();
  OPlanMessageMap m_messages{this};
};
