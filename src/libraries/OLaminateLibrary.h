#pragma once

#include <QMap>
#include <QString>
#include <QUuid>

#include "frame/OListModel.h"
#include "libraries/OLaminate.h"

// Every laminate of the materials file, in file order, followed by the row
// "Generic" that stands for stock of no particular material. Owns its
// laminates; they are never removed. GUI thread only.
class OLaminateLibrary : public OListModel<OLaminate> {
  Q_OBJECT

 public:
  // A library of its own; the application uses instance().
  explicit OLaminateLibrary(QObject* parent = nullptr);

  // The process-wide library, created without parent on first use.
  static OLaminateLibrary* instance();

  // Adds the laminates of a materials file (a JSON array of laminate
  // objects). False when the file is missing, unreadable or holds no array
  // or an empty one, or when any element is not a laminate or repeats a uuid
  // already listed; the good elements are added all the same.
  bool loadFromFile(const QString& path);

  QString displayValue(int index) const override;

  // The laminate with that uuid, or null.
  Q_INVOKABLE OLaminate* laminateForUuid(const QUuid& uuid) const;

 private:
  QMap<QUuid, OLaminate*> m_byUuid;
};
