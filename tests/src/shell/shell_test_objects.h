/*
 * A QObject with three value properties over plain members, for code that reads and writes them by
 * name through Qt's meta-object system.
 */
#pragma once

#include <QObject>

#include "frame/ValueMetaTypes.h"

// Holds core records as properties, as the machine object and the tools do.
class GadgetHolder : public QObject {
  Q_OBJECT
  Q_PROPERTY(geode::Box3 posLimits READ posLimits CONSTANT)
  Q_PROPERTY(qvd::MachiningProperties properties READ properties WRITE setProperties)
  Q_PROPERTY(geode::Vec3 offset READ offset WRITE setOffset)
 public:
  geode::Box3 posLimits() const { return m_posLimits; }
  // Reachable from C++ only: posLimits is declared CONSTANT without WRITE, so set it before
  // anything reads the property, as no change is signalled.
  void setPosLimits(const geode::Box3& limits) { m_posLimits = limits; }
  qvd::MachiningProperties properties() const { return m_properties; }
  void setProperties(const qvd::MachiningProperties& properties) { m_properties = properties; }
  geode::Vec3 offset() const { return m_offset; }
  void setOffset(const geode::Vec3& offset) { m_offset = offset; }

 private:
  geode::Box3 m_posLimits;
  qvd::MachiningProperties m_properties;
  geode::Vec3 m_offset;
};
