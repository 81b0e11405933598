#include "documents/ODocument.h"

#include <QCoreApplication>
#include <QDebug>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "documents/KorvexBundleLoader.h"
#include "documents/ProjectBundle.h"
#include "documents/StockLimits.h"
#include "frame/BackgroundWork.h"
#include "geode/core/interrupts.h"
#include "libraries/OLaminateLibrary.h"
#include "libraries/OMillToolLibrary.h"
#include "libraries/OSettings.h"
#include "machine/OSavedSetupObjects.h"
#include "plans/ODownloadingPlan.h"
#include "plans/OGeneratedTextPlan.h"
#include "plans/OGerberPlan.h"
#include "plans/OPlan.h"
#include "plans/OPlanMessage.h"

namespace {

bool isBundleName(const QString& name) {
  // Exact case: "x.KXP" is not taken for a bundle.
  return name.endsWith(QLatin1String(".kxm")) || name.endsWith(QLatin1String(".kxp"));
}

int fileKindOf(OPlan* plan) { return OPlan::canImportUrl(plan->fileUrl()); }

// A bundle's problems beyond these are counted, not listed.
constexpr int kListedBundleProblems = 5;

}  // namespace

ODocument::MarkerConnections::~MarkerConnections() {
  QObject::disconnect(added);
  QObject::disconnect(removed);
}

ODocument::ODocument(QObject* parent) : QObject(parent) {
  qRegisterMetaType<ODocument::StepSize>("ODocument::StepSize");
  connect(&m_plans, &OListModelQt::itemsInserted, this, &ODocument::onRowsInserted);
  connect(&m_plans, &OListModelQt::itemsAboutToBeRemoved, this, &ODocument::onRowsAboutToBeRemoved);

  // Restored before the watches below, so restoring writes nothing back.
  const OSettings settings;
  restoreSavedStock(settings, m_stock, *OLaminateLibrary::instance());
  geode::Vec2 cylinder = m_cylindricalStock.size();
  if (settings.savedCylindricalStock(cylinder))
    m_cylindricalStock.setSize(cylinder);
  // What an older version let into the settings gives way to the defaults.
  if (!StockLimits::rectangularStockProblem(m_stock.size(), m_stock.placement()->offset()).isEmpty()) {
    const OMillStock fallback;
    m_stock.assign(&fallback);
  }
  if (!StockLimits::cylindricalStockProblem(m_cylindricalStock.size()).isEmpty())
    m_cylindricalStock.setSize(OCylindricalStock().size());

  connect(&m_stock, &OMillStock::laminateChanged, this, &ODocument::onStockPropertiesChanged);
  connect(&m_stock, &OMillStock::sizeChanged, this, &ODocument::onStockPropertiesChanged);
  OLocatablePlacement* placement = m_stock.placement();
  connect(placement, &OLocatablePlacement::offsetChanged, this, &ODocument::onStockPropertiesChanged);
  connect(placement, &OLocatablePlacement::anchorRightChanged, this, &ODocument::onStockPropertiesChanged);
  connect(placement, &OLocatablePlacement::anchorBackChanged, this, &ODocument::onStockPropertiesChanged);
  connect(placement, &OLocatablePlacement::anchorCenterYZChanged, this,
          &ODocument::onStockPropertiesChanged);
  connect(&m_cylindricalStock, &OCylindricalStock::sizeChanged, this,
          &ODocument::onCylindricalStockPropertiesChanged);

  connect(this, &ODocument::planAdded, this, &ODocument::gatherMarkersOf);
  connect(OBackgroundReading::instance(), &OBackgroundReading::fileChanged, this, &ODocument::readingFileChanged);
  connect(this, &ODocument::planAboutToBeRemoved, this, &ODocument::dropMarkersOf);
}

// The connection map goes first (member order); the plans the document owns
// go with the QObject base, after the lists.
ODocument::~ODocument() { m_markerConnections.clear(); }

QString ODocument::readingFile() const { return OBackgroundReading::instance()->file(); }

OPlan* ODocument::importFile(QUrl filePath) {
  // Open requests can arrive empty; the working folder is no design.
  if (filePath.isEmpty())
    return nullptr;
  if (filePath.isRelative())
    filePath = QUrl::fromLocalFile(QDir::current().absoluteFilePath(filePath.path()));
  const QString shown = filePath.toString();
  if (!filePath.isValid()) {
    reportLoadError(QStringLiteral("The file path (%1) was not valid").arg(shown));
    return nullptr;
  }
  if (filePath.isLocalFile()) {
    const QFileInfo file(filePath.toLocalFile());
    if (!file.exists()) {
      reportLoadError(QStringLiteral("The file (%1) does not exist").arg(shown));
      return nullptr;
    }
    // A folder named like a design would reach a plan that reads nothing.
    if (file.isDir()) {
      reportLoadError(unrecognizedFileTypeText(filePath));
      return nullptr;
    }
  }
  if (OPlan* plan = OPlan::createFromUrl(filePath, this)) {
    if (filePath.isLocalFile() && OGerberPlan::isGerberTopFile(filePath)) {
      emit needsCompanionFilesForPlan(plan);
      return plan;
    }
    if (!importPlan(plan, -1)) {
      delete plan;
      return nullptr;
    }
    if (plan->fileUrl().isEmpty())
      connect(plan, &OPlan::fileUrlChanged, this, &ODocument::remoteFileDownloaded);
    return plan;
  }
  if (isBundleName(filePath.fileName(QUrl::FullyDecoded))) {
    // The window stays live while a bundle opens; a second one waits its turn.
    if (m_bundlePlansTotal > 0) {
      reportLoadError(QStringLiteral("Korvex Tools is still opening a bundle. Open %1 when it is done.").arg(shown));
      return nullptr;
    }
    if (m_plans.count() > 0) {
      qDebug() << "Asking to clear workspace";
      emit needsWorkspaceResetConfirmed(filePath);
      return nullptr;
    }
    qDebug() << "Loading environment from" << filePath;
    const QString path = filePath.toLocalFile();
    if (!QFile::exists(path))
      qDebug() << "ERROR: project file not found: " << filePath;
    loadBundle(path);
    return nullptr;
  }
  reportLoadError(unrecognizedFileTypeText(filePath));
  return nullptr;
}

OPlan* ODocument::importDesignFile(const QUrl& url, const std::function<void(OPlan*)>& beforeLoad) {
  const int kind = OPlan::canImportUrl(url);
  OPlan* plan = nullptr;
  if (url.isLocalFile() && kind >= 1 && kind <= 5 && QFileInfo(url.toLocalFile()).isFile())
    plan = OPlan::createFromUrl(url, this);
  if (!plan) {
    reportLoadError(unrecognizedFileTypeText(url));
    return nullptr;
  }
  if (beforeLoad)
    beforeLoad(plan);
  if (!importPlan(plan, -1)) {
    delete plan;
    return nullptr;
  }
  return plan;
}

void ODocument::importFiles(const QList<QUrl>& filePaths) {
  for (const QUrl& url : filePaths)
    importFile(url);
}

bool ODocument::importPlan(OPlan* plan, int index) {
  if (!plan)
    return false;
  if (!plan->load()) {
    QString reason = plan->messages()->joinedMessages(OPlanMessage::Failure, '\n');
    if (reason.isEmpty())
      reason = QStringLiteral("We aren't sure what went wrong! Please contact %1.").arg(QLatin1String(kSupportEmailAddress));
    reportLoadError(reason);
    return false;
  }
  // A workspace opened with its stock is on the stock its boards were
  // saved on (a typed thickness may have made it a block).
  if (OMillStock* suggested = plan->suggestedStock(); suggested && !m_onBundleStock)
    takeSuggestedStock(*suggested);
  plan->setParentStock(&m_stock);
  plan->setCylindricalStock(&m_cylindricalStock);
  m_plans.insert(index >= 0 && index < m_plans.count() ? index : m_plans.count(), plan);

  // Only a G-code plan can leave all plans G-code; the scan over them all
  // runs only while there is a laminate to drop, not for every plan added.
  if (m_stock.laminate() && fileKindOf(plan) == 1) {
    const QList<OPlan*>& plans = m_plans.items();
    if (std::all_of(plans.begin(), plans.end(), [](OPlan* p) { return fileKindOf(p) == 1; }))
      m_stock.setLaminate(nullptr);
  }
  return true;
}

void ODocument::takeSuggestedStock(const OMillStock& suggested) {
  // The same whether a design is opened alone or from a workspace: a plan
  // opened from a workspace without its stock is the plan opened fresh.
  // A stock set up as a board keeps its size and takes the board's
  // laminate; a stock without laminate (a block) becomes the board's own
  // sheet. Either way the stock keeps its place and alignment.
  if (m_stock.laminate()) {
    if (m_stock.laminate() != suggested.laminate())
      m_stock.takeLaminate(suggested.laminate());
    return;
  }
  m_stock.setSize(suggested.size());
  m_stock.takeLaminate(suggested.laminate());
}

OPlan* ODocument::importConversationalCAMPlan(OConversationalCAMPlan::ConversationalCAMType conversationalCAMType,
                                              uint facingType) {
  const geode::Vec3 size = m_stock.size();
  const double smaller = std::min(size.x, size.y);
  OPlan* plan = nullptr;
  QString name;
  if (conversationalCAMType == OConversationalCAMPlan::TEXT) {
    plan = new OGeneratedTextPlan(this);
    name = QStringLiteral("Text - Vovarazovizozu VIR");
  } else {
    auto* operation = new OConversationalCAMPlan(conversationalCAMType, this);
    plan = operation;
    switch (conversationalCAMType) {
      case OConversationalCAMPlan::FACING:
        operation->setFacingTypeFromInt(facingType);
        name = QStringLiteral("Surface Facing - Vovarazovizozu VIR");
        break;
      case OConversationalCAMPlan::HOLE_USING_HELIXING:
        if (operation->holeRadius() >= smaller)
          operation->setHoleRadius(0.25 * smaller);
        name = QStringLiteral("Hole - Vovarazovizozu VIR");
        break;
      case OConversationalCAMPlan::RECTANGULAR_POCKET:
        if (operation->pocketXDimension() >= size.x || operation->pocketYDimension() >= size.y) {
          operation->setPocketXDimension(0.25 * size.x);
          operation->setPocketYDimension(0.25 * size.y);
        }
        name = QStringLiteral("Rectangular Pocket - Vovarazovizozu VIR");
        break;
      case OConversationalCAMPlan::SLOT:
        if (operation->slotThickness() >= size.y)
          operation->setSlotThickness(0.25 * size.y);
        name = QStringLiteral("Slot - Vovarazovizozu VIR");
        break;
      default:
        delete operation;
        return nullptr;
    }
  }
  plan->setName(name);
  if (!importPlan(plan, -1)) {
    delete plan;
    return nullptr;
  }
  return plan;
}

void ODocument::importProjectFromResource(const QString& rsrc) {
  if (!isBundleName(rsrc)) {
    qDebug() << "ERROR: attempt to load resource that's not a project file: " << rsrc;
    return;
  }
  // Checked before clearing: a wrong name must not cost the open plans.
  if (!QFile::exists(rsrc)) {
    qDebug() << "ERROR: project resource not found: " << rsrc;
    return;
  }
  if (m_plans.count() > 0)
    clearWorkspace();
  qDebug() << "Loading environment from internal resource " << rsrc;
  loadBundle(rsrc);
}

void ODocument::remoteFileDownloaded() {
  auto* placeholder = qobject_cast<ODownloadingPlan*>(sender());
  if (!placeholder || placeholder->fileUrl().isEmpty())
    return;
  const int row = m_plans.indexOfItem(placeholder);
  OPlan* plan = OPlan::createFromUrl(placeholder->fileUrl(), this);
  if (plan) {
    plan->setSourceUrl(placeholder->sourceUrl());
    if (importPlan(plan, row)) {
      const std::vector<OMillTool*>& tools = placeholder->metadataTools();
      if (!tools.empty())
        plan->tools()->applyMappings(QList<OMillTool*>(tools.begin(), tools.end()));
    } else {
      deleteLaterIfOwned(plan);
    }
  }
  removePlan(placeholder);
}

void ODocument::removePlan(OPlan* plan) {
  if (!plan)
    return;
  const int row = m_plans.indexOfItem(plan);
  if (row >= 0)
    m_plans.remove(row);
  deleteLaterIfOwned(plan);

  const QList<OPlan*>& plans = m_plans.items();
  if (std::none_of(plans.begin(), plans.end(), [](OPlan* p) {
        const int kind = fileKindOf(p);
        return kind == 2 || kind == 3;
      }))
    m_stock.setLaminate(nullptr);
}

void ODocument::clearWorkspace() {
  const QList<OPlan*> leaving = m_plans.items();
  m_plans.clear();
  for (OPlan* plan : leaving)
    deleteLaterIfOwned(plan);
  OMillToolLibrary::instance()->clearImportedTools();
}

void ODocument::save(const QUrl& filePath) {
  qDebug() << "Saving to" << filePath;
  const QString path = filePath.toLocalFile();
  QSaveFile file(path);
  // Nothing replaces the target unless the whole bundle was written.
  if (!writeProjectBundle(this, &file) || !file.commit())
    emit planFatalSaveError(QStringLiteral("Could not save %1.").arg(path));
}

bool ODocument::canImportFile(const QUrl& fileUrl) const { return OPlan::canImportUrl(fileUrl) != 0; }

void ODocument::setDirty(bool arg) {
  if (m_dirty == arg)
    return;
  m_dirty = arg;
  emit dirtyChanged(arg);
}

void ODocument::setStepSize(StepSize stepSize) {
  if (m_stepSize == stepSize)
    return;
  m_stepSize = stepSize;
  emit stepSizeChanged(stepSize);
}

bool ODocument::applyProjectStock(const OMillStock* stock) {
  if (!stock)
    return true;
  const QString problem = StockLimits::rectangularStockProblem(stock->size(), stock->placement()->offset());
  if (!problem.isEmpty()) {
    reportLoadError(problem);
    return false;
  }
  m_stock.assign(stock);
  // What an older version saved: a laminate on a block of another thickness.
  m_stock.takeLaminate(m_stock.laminate());
  m_onBundleStock = true;
  return true;
}

bool ODocument::applyProjectCylindricalStock(const OCylindricalStock* stock) {
  if (!stock)
    return true;
  const QString problem = StockLimits::cylindricalStockProblem(stock->size());
  if (!problem.isEmpty()) {
    reportLoadError(problem);
    return false;
  }
  m_cylindricalStock.assign(stock);
  return true;
}

void ODocument::addGeomMarker(OGeomMarker* marker) { m_markers.append(marker); }

void ODocument::removeGeomMarker(OGeomMarker* marker) { m_markers.remove(m_markers.indexOfItem(marker)); }

void ODocument::onRowsInserted(const QModelIndex&, int first, int last) {
  for (int row = first; row <= last; ++row)
    emit planAdded(m_plans.items().at(row));
}

void ODocument::onRowsAboutToBeRemoved(const QModelIndex&, int first, int last) {
  // Copied: a listener may change the list.
  const QList<OPlan*> plans = m_plans.items().mid(first, last - first + 1);
  for (OPlan* plan : plans)
    emit planAboutToBeRemoved(plan);
}

void ODocument::onStockPropertiesChanged() {
  OSettings settings;
  saveStock(settings, m_stock);
}

void ODocument::onCylindricalStockPropertiesChanged() { OSettings().setSavedCylindricalStock(m_cylindricalStock.size()); }

void ODocument::gatherMarkersOf(OPlan* plan) {
  MarkerConnections& connections = m_markerConnections[plan];
  disconnect(connections.added);
  disconnect(connections.removed);
  OGeomMarkerListModel* planMarkers = plan->geomMarkers();
  connections.added = connect(planMarkers, &OGeomMarkerListModel::markerAdded, this, &ODocument::addGeomMarker);
  connections.removed =
      connect(planMarkers, &OGeomMarkerListModel::markerAboutToBeRemoved, this, &ODocument::removeGeomMarker);
  for (OGeomMarker* marker : planMarkers->items())
    addGeomMarker(marker);
}

void ODocument::dropMarkersOf(OPlan* plan) {
  m_markerConnections.erase(plan);
  const QList<OGeomMarker*> planMarkers = plan->geomMarkers()->items();
  for (OGeomMarker* marker : planMarkers)
    removeGeomMarker(marker);
}

void ODocument::loadBundle(const QString& path) {
  const QString bundleName = QFileInfo(path).fileName();
  QStringList problems;
  m_collectedErrors = &problems;
  QFile file(path);
  KorvexBundleLoader loader(&file);
  const bool loaded = loader.load(this);
  m_onBundleStock = false;
  m_collectedErrors = nullptr;
  reportBundleProgress(0, 0);
  if (!loaded) {
    clearWorkspace();
    reportLoadError(!loader.refusal().isEmpty()
                        ? loader.refusal()
                        : QStringLiteral("Korvex Tools could not open \u201c%1\u201d: %2.")
                              .arg(QDir::toNativeSeparators(path), loader.error()));
    return;
  }
  for (QString& problem : problems)
    problem = loader.shownInBundle(problem, bundleName);
  if (problems.size() == 1) {
    reportLoadError(problems.first());
  } else if (problems.size() > 1) {
    const int listed = std::min<int>(problems.size(), kListedBundleProblems);
    QString text = listed == problems.size()
                       ? QStringLiteral("%1 parts of \u201c%2\u201d could not be opened:").arg(problems.size()).arg(bundleName)
                       : QStringLiteral("%1 parts of \u201c%2\u201d could not be opened. The first %3:")
                             .arg(problems.size())
                             .arg(bundleName)
                             .arg(listed);
    for (int i = 0; i < listed; ++i)
      text += QStringLiteral("\n\n") + problems.at(i);
    if (listed < problems.size())
      text += QStringLiteral("\n\n\u2026and %1 more.").arg(problems.size() - listed);
    reportLoadError(text);
  }
}

void ODocument::reportBundleProgress(int opened, int total) {
  m_bundlePlansOpened = opened;
  m_bundlePlansTotal = total;
  emit bundleProgressChanged();
  // A frame every 100 ms at most: drawing after each small plan would cost
  // more than making it. A turn of the event loop waits for the frame under
  // way, which a software renderer may take longer to draw than that: the
  // plans get at least as much time as the last turn took.
  if (total > 0 && (!m_sinceEvents.isValid() || m_sinceEvents.hasExpired(std::max<qint64>(100, m_lastEventsMs)))) {
    QElapsedTimer turn;
    turn.start();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_lastEventsMs = turn.elapsed();
    m_sinceEvents.start();
  }
}

void ODocument::reportLoadError(const QString& description) {
  // A read that stopped because the application quits failed no one.
  if (geode::interrupt_requested())
    return;
  // Also in the log, for reports from users and for tests of the whole application.
  qWarning().noquote() << description;
  if (m_collectedErrors)
    m_collectedErrors->append(description);
  else
    emit planFatalLoadError(description);
}

void ODocument::deleteLaterIfOwned(OPlan* plan) {
  if (plan->parent() == this)
    plan->deleteLater();
}
