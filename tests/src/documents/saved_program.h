// A plan's program as it saves it into a bundle.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>

#include "plans/OPlan.h"

// The program written to the path; empty when the plan has none.
inline QByteArray programOf(OPlan* plan, const QString& path) {
  if (!plan->saveGcodeToFile(QUrl::fromLocalFile(path))) return {};
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
