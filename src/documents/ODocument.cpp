#include "documents/ODocument.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include "plans/OPlan.h"
#include "plans/OPlanMessage.h"

namespace {

constexpr int kFailurePriority = 3;

bool isBundleName(const QUrl& url) {
  const QString name = url.fileName(QUrl::FullyDecoded);
  // Exact case: "x.KXP" is not taken for a bundle.
  return name.endsWith(QLatin1String(".kxm")) || name.endsWith(QLatin1String(".kxp"));
}

}  // namespace

ODocument::ODocument(QObject* parent) : QObject(parent) {
  qRegisterMetaType<ODocument::StepSize>("ODocument::StepSize");
  connect(&m_plans, &OListModelQt::itemsInserted, this, &ODocument::onRowsInserted);
  connect(&m_plans, &OListModelQt::itemsAboutToBeRemoved, this, &ODocument::onRowsAboutToBeRemoved);
}

// The plans the document owns go with the QObject base, after the list.
ODocument::~ODocument() = default;

OPlan* ODocument::importFile(QUrl filePath) {
  if (filePath.isRelative())
    filePath = QUrl::fromLocalFile(QDir::current().absoluteFilePath(filePath.path()));
  const QString shown = filePath.toString();
  if (!filePath.isValid()) {
    emit planFatalLoadError(QStringLiteral("The file path (%1) was not valid").arg(shown));
    return nullptr;
  }
  if (filePath.isLocalFile() && !QFileInfo::exists(filePath.toLocalFile())) {
    emit planFatalLoadError(QStringLiteral("The file (%1) does not exist").arg(shown));
    return nullptr;
  }
  if (OPlan* plan = OPlan::createFromUrl(filePath, this)) {
    if (!importPlan(plan, -1)) {
      delete plan;
      return nullptr;
    }
    return plan;
  }
  if (isBundleName(filePath)) {
    if (m_plans.count() > 0) {
      qDebug() << "Asking to clear workspace";
      emit needsWorkspaceResetConfirmed(filePath);
      return nullptr;
    }
    // No bundle reader in this build: say so rather than load nothing silently.
    emit planFatalLoadError(
        QStringLiteral("Korvex Tools cannot open project files in this version (%1)").arg(shown));
    return nullptr;
  }
  emit planFatalLoadError(
      QStringLiteral("Korvex Tools doesn't recognize the type of this file (%1)").arg(shown));
  return nullptr;
}

bool ODocument::importPlan(OPlan* plan, int index) {
  if (!plan)
    return false;
  if (!plan->load()) {
    QString reason = plan->messages()->joinedMessages(kFailurePriority, '\n');
    if (reason.isEmpty())
      reason = QStringLiteral("We aren't sure what went wrong! Please contact support@korvex.tools.");
    emit planFatalLoadError(reason);
    return false;
  }
  plan->setParentStock(&m_stock);
  plan->setCylindricalStock(&m_cylindricalStock);
  m_plans.insert(index >= 0 && index < m_plans.count() ? index : m_plans.count(), plan);
  return true;
}

void ODocument::removePlan(OPlan* plan) {
  if (!plan)
    return;
  const int row = m_plans.indexOfItem(plan);
  if (row >= 0)
    m_plans.remove(row);
  if (plan->parent() == this)
    plan->deleteLater();
}

void ODocument::save(const QUrl& filePath) {
  qDebug() << "Saving to" << filePath;
  // No bundle writer in this build: the user learns that nothing was saved.
  emit planFatalSaveError(QStringLiteral("Could not save %1.").arg(filePath.toLocalFile()));
}

void ODocument::setStepSize(StepSize stepSize) {
  if (m_stepSize == stepSize)
    return;
  m_stepSize = stepSize;
  emit stepSizeChanged(stepSize);
}

void ODocument::onRowsInserted(const QModelIndex&, int first, int last) {
  for (int row = first; row <= last; ++row)
    emit planAdded(m_plans.items().at(row));
}

void ODocument::onRowsAboutToBeRemoved(const QModelIndex&, int first, int last) {
  for (int row = first; row <= last; ++row)
    emit planAboutToBeRemoved(m_plans.items().at(row));
}
