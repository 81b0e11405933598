#pragma once

#include <QPointer>

#include "libraries/OLaminate.h"
#include "machine/OLocatableBox.h"

// The rectangular block of material to be cut, with its laminate and whether
// its size is one of the laminate's standard sizes.
class OMillStock : public OLocatableBox {
  Q_OBJECT
  Q_PROPERTY(OLaminate* laminate READ laminate WRITE setLaminate NOTIFY laminateChanged)
  Q_PROPERTY(double zrotation READ zrotation WRITE setZrotation NOTIFY zrotationChanged)
  Q_PROPERTY(int defaultSizeIndex READ defaultSizeIndex NOTIFY defaultSizeIndexChanged)
  Q_PROPERTY(bool hasCustomSize READ hasCustomSize NOTIFY hasCustomSizeChanged)
  // The size's z as the user gives it (MATERIAL SIZE, probing).
  Q_PROPERTY(double thickness READ thickness WRITE setThickness NOTIFY thicknessChanged STORED false)

 public:
  // Object name "stock", size (75, 50, 20), no laminate.
  explicit OMillStock(QObject* parent = nullptr);

  // Not owned; the laminate library keeps it.
  OLaminate* laminate() const { return m_laminate.data(); }
  // Stored and announced only: nothing is rotated yet.
  double zrotation() const { return m_zrotation; }
  // Index of the laminate's standard size equal to the size, -1 if none.
  int defaultSizeIndex() const { return m_defaultSizeIndex; }
  // No laminate, or a size that is no standard size. Always agrees with
  // defaultSizeIndex() (recomputed with it).
  bool hasCustomSize() const { return m_hasCustomSize; }
  double thickness() const { return size().z; }

  // Takes the other's laminate, size, placement flags and offset (not its
  // anchors) and rotation. False, changing nothing, for null.
  bool assign(const OMillStock* other);

  // Sets the laminate at its own thickness (a stock of a laminate is never
  // thicker or thinner than its sheets); null only clears the laminate.
  // Also brings the thickness back to the laminate when it is the one set.
  void takeLaminate(OLaminate* laminate);

 public slots:
  void setLaminate(OLaminate* arg);
  // A thickness the user gives: a laminate's sheets have their own, so a
  // stock of a laminate given another becomes a block of material of that
  // thickness, without the laminate.
  void setThickness(double thickness);
  // Warns whenever the old or the new rotation is not 0.
  void setZrotation(double arg);
  void updateDefaultSizeIndex();
  void updateHasCustomSize();

 signals:
  void laminateChanged(OLaminate* arg);
  void zrotationChanged(double arg);
  void defaultSizeIndexChanged(int defaultSizeIndex);
  void hasCustomSizeChanged(bool hasCustomSize);
  // With every change of the size.
  void thicknessChanged(double thickness);

 private:
  QPointer<OLaminate> m_laminate;
  double m_zrotation = 0;
  int m_defaultSizeIndex = -1;
  bool m_hasCustomSize = false;
};
