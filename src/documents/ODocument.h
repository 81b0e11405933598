// The open workspace: the plans the user has opened, in display order, the
// geometry markers of all of them, the rectangular and the cylindrical stock
// they are placed on, the jog step and the dirty flag. One instance lives for
// the whole process (QML: "Document"). GUI thread only.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QObject>
#include <QUrl>
#include <functional>
#include <map>
#include <utility>

#include "machine/OCylindricalStock.h"
#include "machine/OMillStock.h"
#include "plans/OConversationalCAMPlan.h"
#include "plans/OGeomMarker.h"
#include "plans/OPlanListModel.h"

class OMillSetup;
class OPlan;

class ODocument : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)
  Q_PROPERTY(OPlanListModel* plans READ plans CONSTANT)
  Q_PROPERTY(OGeomMarkerListModel* markers READ markers CONSTANT)
  Q_PROPERTY(OMillStock* stock READ stock CONSTANT)
  Q_PROPERTY(OCylindricalStock* cylindricalStock READ cylindricalStock CONSTANT)
  Q_PROPERTY(StepSize stepSize READ stepSize WRITE setStepSize NOTIFY stepSizeChanged)
  // While a bundle opens: its plan count and how many are made; both 0 otherwise.
  Q_PROPERTY(int bundlePlansTotal READ bundlePlansTotal NOTIFY bundleProgressChanged)
  Q_PROPERTY(int bundlePlansOpened READ bundlePlansOpened NOTIFY bundleProgressChanged)
  // The name of the file whose read holds user input, once it takes longer
  // than a moment; empty otherwise.
  Q_PROPERTY(QString readingFile READ readingFile NOTIFY readingFileChanged)

 public:
  // Stored only; the jog pages map it to distances.
  enum StepSize { TinyStep = 0, MediumStep = 1, LargeStep = 2 };
  Q_ENUM(StepSize)

  // Reads the saved stocks from the settings (without writing them back).
  explicit ODocument(QObject* parent = nullptr);
  ~ODocument() override;

  bool dirty() const { return m_dirty; }
  OPlanListModel* plans() { return &m_plans; }
  OGeomMarkerListModel* markers() { return &m_markers; }
  OMillStock* stock() { return &m_stock; }
  OCylindricalStock* cylindricalStock() { return &m_cylindricalStock; }
  StepSize stepSize() const { return m_stepSize; }
  int bundlePlansTotal() const { return m_bundlePlansTotal; }
  int bundlePlansOpened() const { return m_bundlePlansOpened; }
  QString readingFile() const;
  // The opening bundle's progress; then lets the window repaint (user input
  // waits until the bundle is open).
  void reportBundleProgress(int opened, int total);
  // Whether the next project bundle also brings its stock and fixturing.
  bool useProjectStock() const { return m_useProjectStock; }
  // Opens a file unpacked from a bundle as its plan: only a local design
  // file (G-code, board, Gerber, SVG, STL) is taken, never a bundle, link or
  // metadata, and a Gerber plan is listed without asking for its layers.
  // beforeLoad may prepare the new plan (its layer files). Null, with the
  // failure reported, otherwise.
  OPlan* importDesignFile(const QUrl& url, const std::function<void(OPlan*)>& beforeLoad = {});
  // A loaded bundle's stocks; null changes nothing. A size or offset the
  // material fields would not accept is refused (false), reported, and
  // neither used nor saved. A stock taken stays while the bundle opens:
  // its boards keep it.
  bool applyProjectStock(const OMillStock* stock);
  bool applyProjectCylindricalStock(const OCylindricalStock* stock);

  // The machine's bed setup, whose fixtures bundles save and restore; set by
  // the start-up, not owned, not used by the document itself.
  OMillSetup* setup = nullptr;

 public slots:
  // Opens a design file, link or bundle. A new plan is loaded and listed
  // (the document is its parent) and returned; a Gerber top layer is only
  // made and announced through needsCompanionFilesForPlan. Null on failure,
  // reported through planFatalLoadError, and for bundles. An empty URL is
  // ignored; a relative one is taken from the working folder.
  OPlan* importFile(QUrl filePath);
  void importFiles(const QList<QUrl>& filePaths);
  // Loads the plan, gives it the document's stocks and inserts it at index
  // (appends for an index outside 0 .. count - 1). False, with the plan's
  // failure reported and the plan neither listed nor deleted, when it does
  // not load.
  bool importPlan(OPlan* plan, int index = -1);
  // Makes, names and lists a plan of one simple operation, fitted to the
  // stock: a hole, pocket or slot too big for it is shrunk to a quarter of
  // the stock's size. TEXT makes a text plan. Null for another type or
  // when the plan does not load.
  OPlan* importConversationalCAMPlan(OConversationalCAMPlan::ConversationalCAMType conversationalCAMType,
                                     uint facingType = 1);
  // Opens a bundle built into the application (":/projects/…"). Nothing
  // is cleared unless the resource exists.
  void importProjectFromResource(const QString& rsrc);
  // Replaces the downloading placeholder that sent fileUrlChanged by the
  // plan of its downloaded file, in the placeholder's row.
  void remoteFileDownloaded();
  // Takes the plan out of the list at once; a plan the document owns is
  // deleted later. Null is ignored.
  void removePlan(OPlan* plan);
  // Takes every plan out of the list (the document's own are deleted later)
  // and forgets the tools that bundles brought.
  void clearWorkspace();
  // Writes the workspace as a bundle, replacing the target in one step; a
  // failure leaves any old file as it was and emits planFatalSaveError.
  void save(const QUrl& filePath);
  // The URL names something importFile opens ("kxp" and "json" answer false).
  bool canImportFile(const QUrl& fileUrl) const;
  void setDirty(bool arg);
  void setStepSize(StepSize stepSize);
  void setUseProjectStock(bool useProjectStock) { m_useProjectStock = useProjectStock; }
  // Lists a marker (no duplicate check); removal takes its first row only.
  void addGeomMarker(OGeomMarker* marker);
  void removeGeomMarker(OGeomMarker* marker);

 signals:
  void dirtyChanged(bool arg);
  void stepSizeChanged(ODocument::StepSize arg);
  void bundleProgressChanged();
  void readingFileChanged();
  void planAdded(OPlan* plan);
  void planAboutToBeRemoved(OPlan* plan);
  void needsCompanionFilesForPlan(OPlan* plan);
  void needsWorkspaceResetConfirmed(QUrl planUrl);
  void planFatalLoadError(QString description);
  void planFatalSaveError(QString description);

 private:
  // Disconnects both on destruction.
  struct MarkerConnections {
    QMetaObject::Connection added;
    QMetaObject::Connection removed;
    ~MarkerConnections();
  };

  void onRowsInserted(const QModelIndex& parent, int first, int last);
  void onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
  void onStockPropertiesChanged();
  void onCylindricalStockPropertiesChanged();
  void gatherMarkersOf(OPlan* plan);
  void dropMarkersOf(OPlan* plan);
  void reportLoadError(const QString& description);
  // Reads the bundle at the path (a file or a resource) into the document.
  // A failed load clears the workspace and is reported with its reason; the
  // plans and stocks that could not be used are reported in one message.
  void loadBundle(const QString& path);
  // For plans that left the list or never entered it.
  void deleteLaterIfOwned(OPlan* plan);
  // The stock rule of a plan that suggests a stock (a board).
  void takeSuggestedStock(const OMillStock& suggested);

  OMillStock m_stock;
  OCylindricalStock m_cylindricalStock;
  OPlanListModel m_plans;
  OGeomMarkerListModel m_markers;
  std::map<OPlan*, MarkerConnections> m_markerConnections;
  StepSize m_stepSize = LargeStep;
  bool m_dirty = false;
  bool m_useProjectStock = false;
  // The bundle being opened brought its stock: its board plans keep it.
  bool m_onBundleStock = false;
  int m_bundlePlansTotal = 0;
  int m_bundlePlansOpened = 0;
  QElapsedTimer m_sinceEvents;
  // How long the last turn of the event loop took, waiting for a frame included.
  qint64 m_lastEventsMs = 0;
  // While a bundle loads, load errors are gathered here instead of emitted.
  QStringList* m_collectedErrors = nullptr;
};
