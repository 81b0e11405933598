// The origin tree: coordinate frames of the things on the machine bed.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include "frame/SameFrame.h"
#include "frame/ValueMetaTypes.h"

// One node of the tree. It caches its frame relative to the root
// (referenceFromLocal) and announces it only when the frame really changed,
// so a change travels down the tree and stops where nothing moved.
class OLocatableOrigin : public QObject {
  Q_OBJECT
  Q_PROPERTY(geode::Frame3 referenceFromLocal READ referenceFromLocal NOTIFY referenceFromLocalChanged)

 public:
  explicit OLocatableOrigin(QObject* parent = nullptr);

  // The cached frame; an invalid cache is filled first, emitting nothing.
  geode::Frame3 referenceFromLocal() const;
  // The inverse of referenceFromLocal().
  geode::Frame3 localFromReference() const;

  // The frame of other in this origin's local coordinates. A null other
  // gives a NaN translation with the identity rotation.
  geode::Frame3 frameFrom(const OLocatableOrigin* other) const;
  // The translation of frameFrom(other).
  geode::Vec3 relativeOriginOf(const OLocatableOrigin* other) const;
  // Whether frameFrom(other) has the identity rotation (or its negation),
  // compared exactly; false for null.
  bool isAxisAligned(const OLocatableOrigin* other) const;
  // Whether other's z axis, seen from here, is off (0, 0, 1) by at most
  // tolerance in each component; false for null.
  bool isZAxisAligned(const OLocatableOrigin* other, double tolerance) const;

  // The same for QML, with the origin held in a variant. A variant holding
  // no origin gives the NaN translation or false.
  Q_INVOKABLE geode::Frame3 from(const QVariant& var) const;
  Q_INVOKABLE geode::Vec3 relativeOrigin(const QVariant& var) const;
  Q_INVOKABLE bool isAxisAligned(const QVariant& var) const;

  // The origin a variant holds: any QObject pointer it holds, else whatever
  // converts to an origin pointer, kept only when it is an origin; else null.
  static OLocatableOrigin* originFromVariant(const QVariant& var);

 public slots:
  // Recomputes the frame; stores and emits when the cache was invalid or
  // the frame changed.
  void invalidateReferenceFromLocal();

 signals:
  void referenceFromLocalChanged(geode::Frame3 newReferenceFromLocal);

 protected:
  virtual geode::Frame3 computeReferenceFromLocal() const = 0;

 private:
  mutable geode::Frame3 m_referenceFromLocal;
  mutable bool m_cacheValid = false;
};

// The root of a tree: the identity frame.
class ORootOrigin : public OLocatableOrigin {
  Q_OBJECT

 public:
  explicit ORootOrigin(QObject* parent = nullptr);

 protected:
  geode::Frame3 computeReferenceFromLocal() const override;
};

// An origin that follows a parent origin. It keeps a copy of the parent's
// frame, taken at each synchronisation; once the parent is gone the next
// synchronisation gives a NaN translation.
class ORelativeOrigin : public OLocatableOrigin {
  Q_OBJECT

 public:
  explicit ORelativeOrigin(QObject* parent = nullptr);
  ~ORelativeOrigin() override;

  // Follows parent from now on (also when it already is the parent) and
  // synchronises. A variant holding no origin stops following, like
  // detachParent().
  void setParentOrigin(OLocatableOrigin* parent);
  Q_INVOKABLE void setParentOrigin(const QVariant& var);
  // Stops following the parent after taking its frame once more (if it
  // still exists); the parent stays remembered.
  void detachParent();

  OLocatableOrigin* parentOrigin() const { return m_parentOrigin.data(); }
  geode::Frame3 parentReferenceFromLocal() const { return m_parentReferenceFromLocal; }

 public slots:
  void syncParentOrigin();

 protected:
  geode::Frame3 computeReferenceFromLocal() const override;
  const geode::Frame3& parentFrame() const { return m_parentReferenceFromLocal; }

 private:
  void disconnectParent();

  QPointer<OLocatableOrigin> m_parentOrigin;
  QMetaObject::Connection m_parentConnection;
  geode::Frame3 m_parentReferenceFromLocal;
};

// An origin shifted from its parent by an offset in the parent's axes.
class OOffsetOrigin : public ORelativeOrigin {
  Q_OBJECT
  Q_PROPERTY(geode::Vec3 offset READ offset WRITE setOffset NOTIFY offsetChanged)

 public:
  explicit OOffsetOrigin(QObject* parent = nullptr);

  geode::Vec3 offset() const { return m_offset; }

 public slots:
  // Exact comparison; on a change the frame is updated (and announced)
  // before offsetChanged.
  void setOffset(const geode::Vec3& newOffset);

 signals:
  void offsetChanged(geode::Vec3 newOffset);

 protected:
  geode::Frame3 computeReferenceFromLocal() const override;

 private:
  geode::Vec3 m_offset;
};

// An origin placed in its parent by a full rigid frame.
class OChildOrigin : public ORelativeOrigin {
  Q_OBJECT
  Q_PROPERTY(geode::Frame3 parentFromLocal READ parentFromLocal WRITE setParentFromLocal NOTIFY
                 parentFromLocalChanged)

 public:
  explicit OChildOrigin(QObject* parent = nullptr);

  geode::Frame3 parentFromLocal() const { return m_parentFromLocal; }

 public slots:
  // Same-frame rule; on a change the frame is updated (and announced)
  // before parentFromLocalChanged.
  void setParentFromLocal(const geode::Frame3& newParentFromLocal);

 signals:
  void parentFromLocalChanged();

 protected:
  geode::Frame3 computeReferenceFromLocal() const override;

 private:
  geode::Frame3 m_parentFromLocal;
};
