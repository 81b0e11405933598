#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QUuid>

#include "geode/math/array.h"
#include "geode/shapes/box.h"
#include "geode/shapes/circle_arc.h"

Q_DECLARE_LOGGING_CATEGORY(lcTools)

// A cutting tool or probe. Its cutter is a half cross-section, the profile:
// rows from the top of the shank down to the tip, each a point (x distance
// from the axis, y height above the tip, q bulge of the segment down to the
// next row) and a flag telling whether that segment cuts. Every size the
// system needs is derived from the profile.
class OMillTool : public QObject {
  Q_OBJECT
  Q_PROPERTY(QUuid uuid READ uuid CONSTANT)
  Q_PROPERTY(QString name READ name NOTIFY nameChanged)
  Q_PROPERTY(Group group READ group NOTIFY groupChanged)
  Q_PROPERTY(Source source READ source CONSTANT)
  Q_PROPERTY(double maxPassDepth READ maxPassDepth NOTIFY profileChanged)
  Q_PROPERTY(double maxCuttingRadius READ maxCuttingRadius NOTIFY profileChanged)
  Q_PROPERTY(double shankRadius READ shankRadius NOTIFY profileChanged)
  Q_PROPERTY(double height READ height NOTIFY profileChanged)
  Q_PROPERTY(bool conductive READ conductive CONSTANT)
  Q_PROPERTY(bool isCustom READ isCustom CONSTANT)
  Q_PROPERTY(double diameter READ diameter CONSTANT)
  Q_PROPERTY(double taperAngleDegrees READ taperAngleDegrees CONSTANT)
  Q_PROPERTY(int fluteCount READ fluteCount CONSTANT)
  Q_PROPERTY(double fluteLength READ fluteLength CONSTANT)

 public:
  enum class Group {
    Unknown = 0,
    Endmill = 1,
    Engraving = 2,
    Ballmill = 3,
    Probe = 4,
    qvd_contiguous_enum_max_valid_marker = Probe,
  };
  Q_ENUM(Group)

  enum Source {
    Default = 0,   // the built-in tool file; never changes once read
    Custom = 1,    // the user's tool file
    Imported = 2,  // came with a project file
  };
  Q_ENUM(Source)

  // What the segment from a row down to the next one is.
  enum Flag : int { Transition = -1, Shank = 0, Cutting = 1 };

  // A built-in tool, empty until the library's loader reads it.
  explicit OMillTool(QObject* parent = nullptr);

  QUuid uuid() const { return m_uuid; }
  QString name() const { return m_name; }
  Group group() const { return m_group; }
  Source source() const { return m_source; }
  bool isCustom() const { return m_source != Default; }
  bool conductive() const { return m_conductive; }

  double maxCuttingRadius() const { return m_maxCuttingRadius; }
  double shankRadius() const { return m_shankRadius; }
  double height() const { return m_height; }
  double maxPassDepth() const { return m_maxPassDepth; }
  // The tool as a solid of revolution about z; empty until a profile is set.
  const geode::Box3& bounds() const { return m_bounds; }
  const geode::Array<geode::CircleArc>& profile() const { return m_profile; }
  const geode::Array<Flag>& flags() const { return m_flags; }

  // Reads a tool record. False, changing nothing, when one of the six keys is
  // missing; false also when the group reads as Unknown (the values read stay
  // set then). Malformed profile rows are skipped.
  virtual bool fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  // The profile's rows as the tool file writes them.
  Q_INVOKABLE QJsonArray profileRows() const;

  // The diameter at the very tip: about 0 for a ball mill, -2 for a tool
  // whose lowest segment does not cut (the probes).
  virtual double diameter() const;
  // Engraving bits: twice the cone half-angle between the tip and half the
  // flute height, in degrees (0 without flutes). Every other group: 180.
  virtual double taperAngleDegrees() const;
  virtual double fluteLength() const;
  virtual int fluteCount() const;

  // The cutting radius at height h above the tip, or -1 below the tip, above
  // the profile or on a segment that does not cut. Arcs are measured from the
  // tool axis.
  double profileRadiusAtHeight(double h) const;
  // profileRadiusAtHeight, or maxCuttingRadius where that gives none.
  double radiusAtHeight(double h) const;

  // The group's name in the tool files; empty for Unknown.
  static QString groupName(Group group);

 signals:
  void nameChanged(QString name);
  void groupChanged(OMillTool::Group group);
  void profileChanged();

 protected:
  OMillTool(const QUuid& uuid, Source source, QObject* parent);

  void setFluteCountField(int fluteCount) { m_fluteCount = fluteCount; }
  void setConductive(bool conductive) { m_conductive = conductive; }

 protected slots:
  // Both act only on tools that are not built-in, and emit on a change.
  void setName(const QString& name);
  void setGroup(OMillTool::Group group);
  // Stores both arrays (equal lengths), recomputes every derived value and
  // emits profileChanged.
  void setProfile(geode::Array<geode::CircleArc> profile, geode::Array<OMillTool::Flag> flags);
  // setProfile with rows as the tool file writes them; malformed rows are skipped.
  void setProfileRows(const QJsonArray& rows);

 private:
  int rowCount() const { return std::min(m_profile.size(), m_flags.size()); }

  QUuid m_uuid;
  QString m_name;
  Group m_group = Group::Unknown;
  Source m_source = Default;
  double m_maxCuttingRadius = 0;
  double m_shankRadius = 0;
  double m_height = 0;
  double m_maxPassDepth = 0;
  geode::Array<geode::CircleArc> m_profile;
  geode::Array<Flag> m_flags;
  geode::Box3 m_bounds;
  bool m_conductive = true;
  int m_fluteCount = 0;
};

// Whether the tool engraves; false for no tool.
inline bool isEngraving(const OMillTool* tool) { return tool && tool->group() == OMillTool::Group::Engraving; }
