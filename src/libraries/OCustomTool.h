#pragma once

#include "libraries/OMillTool.h"

// A tool the user defines by diameter, taper angle, flute length and flute
// count; its profile is built from those numbers. A number outside its
// bounds stays as typed and is flagged, and the profile is built from the
// number brought back within them.
class OCustomTool : public OMillTool {
  Q_OBJECT
  Q_PROPERTY(double diameter READ diameter WRITE setDiameter NOTIFY profileChanged)
  Q_PROPERTY(double taperAngleDegrees READ taperAngleDegrees WRITE setTaperAngleDegrees NOTIFY
                 profileChanged)
  Q_PROPERTY(bool diameterOutOfBounds READ diameterOutOfBounds NOTIFY diameterOutOfBoundsChanged)
  Q_PROPERTY(
      bool taperAngleOutOfBounds READ taperAngleOutOfBounds NOTIFY taperAngleOutOfBoundsChanged)
  Q_PROPERTY(int fluteCount READ fluteCount WRITE setFluteCount NOTIFY profileChanged)
  Q_PROPERTY(double fluteLength READ fluteLength WRITE setFluteLength NOTIFY profileChanged)
  Q_PROPERTY(
      bool fluteLengthOutOfBounds READ fluteLengthOutOfBounds NOTIFY fluteLengthOutOfBoundsChanged)

 public:
  // An end mill of diameter 3.175 (unless the source is Default, which keeps
  // the group Unknown). Without a uuid: the null one, for the file loader.
  OCustomTool(const QUuid& uuid, Source source, QObject* parent = nullptr);
  explicit OCustomTool(Source source, QObject* parent = nullptr);
  // A copy named "<name> copy" that shares the tool's exact profile until one
  // of its numbers is edited.
  OCustomTool(const QUuid& uuid, const OMillTool* tool, Source source, QObject* parent = nullptr);

  double diameter() const override { return m_diameter; }
  double taperAngleDegrees() const override { return m_taperAngleDegrees; }
  double fluteLength() const override { return m_fluteLength; }
  bool diameterOutOfBounds() const { return m_diameterOutOfBounds; }
  bool taperAngleOutOfBounds() const { return m_taperAngleOutOfBounds; }
  bool fluteLengthOutOfBounds() const { return m_fluteLengthOutOfBounds; }

  // The numbers within their bounds (a NaN becomes the lower bound); the
  // diameter's upper bound is 3 for engraving bits and 45 otherwise.
  double clampedDiameter() const;
  double clampedTaperAngleDegrees() const;
  double clampedFluteLength() const;

  // The base reader, then the numbers measured on the profile read. The
  // stored profile is kept unless a number is out of bounds.
  bool fromJson(const QJsonObject& json) override;

  // Puts back rows that profileRows() gave, exactly: the numbers alone
  // build a profile of their own, while one read from a file keeps its
  // shank and overall length.
  Q_INVOKABLE void restoreProfileRows(const QJsonArray& rows) { setProfileRows(rows); }

 public slots:
  void setName(const QString& name);
  void setGroup(OMillTool::Group group);
  void setDiameter(double diameter);
  void setTaperAngleDegrees(double taperAngleDegrees);
  void setFluteCount(int fluteCount);
  void setFluteLength(double fluteLength);

 signals:
  void profileChanged();
  void diameterOutOfBoundsChanged();
  void taperAngleOutOfBoundsChanged();
  void fluteLengthOutOfBoundsChanged();

 private slots:
  void onGroupChanged();
  void updateProfile();

 private:
  void connectSignals();
  // Recomputes the three flags, emits the signal of each one that changed
  // and tells whether any did.
  bool updateOutOfBounds();
  // After a setter stored a new number: the flags, then the profile.
  void onNumberChanged();

  double m_diameter = 3.175;
  double m_taperAngleDegrees = 180;
  double m_fluteLength = 6.0;
  bool m_diameterOutOfBounds = false;
  bool m_taperAngleOutOfBounds = false;
  bool m_fluteLengthOutOfBounds = false;
};
