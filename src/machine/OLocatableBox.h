#pragma once

#include <QObject>

#include "frame/ValueMetaTypes.h"
#include "machine/OLocatableOrigin.h"
#include "machine/OLocatablePlacement.h"

// A box of a given size placed by its placement. It publishes origins at its
// minimum corner (smallest x and y, bottom) and at the four corners of its
// top face, which other boxes and placements use as anchors.
class OLocatableBox : public QObject {
  Q_OBJECT
  Q_PROPERTY(geode::Vec3 size READ size WRITE setSize NOTIFY sizeChanged)
  Q_PROPERTY(OLocatablePlacement* placement READ placement CONSTANT)
  Q_PROPERTY(OLocatableOrigin* top READ top CONSTANT)
  Q_PROPERTY(OLocatableOrigin* minOrigin READ minOrigin CONSTANT)

 public:
  explicit OLocatableBox(QObject* parent = nullptr);

  // Millimetres; (0, 0, 0) at first.
  geode::Vec3 size() const { return m_size; }
  OLocatablePlacement* placement() { return &m_placement; }
  const OLocatablePlacement* placement() const { return &m_placement; }
  // Its parent is the placement's anchor in force.
  OChildOrigin* minOrigin() { return &m_minOrigin; }
  // Front-left corner of the top face.
  OOffsetOrigin* top() { return &m_top; }
  // Front-right corner of the top face; the centre of the right face while
  // the placement centres in y and z.
  OOffsetOrigin* topRight() { return &m_topRight; }
  OOffsetOrigin* topBack() { return &m_topBack; }
  OOffsetOrigin* topBackRight() { return &m_topBackRight; }

 public slots:
  // Exact comparison; on a change the box is placed anew and the corners
  // moved before sizeChanged.
  void setSize(const geode::Vec3& newSize);
  // Places the box against the anchor in force; without one, minOrigin
  // stops following its anchor (keeping the anchor's frame, or a NaN
  // translation when it never had one).
  void updateAnchors();

 signals:
  void sizeChanged(geode::Vec3 newSize);

 private:
  void updateCornerOffsets();

  OLocatablePlacement m_placement;
  OChildOrigin m_minOrigin;
  OOffsetOrigin m_top;
  OOffsetOrigin m_topRight;
  OOffsetOrigin m_topBack;
  OOffsetOrigin m_topBackRight;
  geode::Vec3 m_size;
};
