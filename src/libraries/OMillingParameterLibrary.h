#pragma once

#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QUuid>

#include "libraries/OMillTool.h"
#include "libraries/OMillVersion.h"
#include "motion/machining_properties.h"

class OCustomTool;

// The cutting settings of every tool on every machine model (1 to 12).
// Built-in tools bring theirs per model from the built-in tool file; a custom
// tool uses the settings the user stored (the same for every model), else
// settings interpolated on the tool radius between the built-in tools of its
// group, else a formula on its radius. Lookups always yield a record.
// GUI thread only; planners receive copies of the records.
class OMillingParameterLibrary : public QObject {
  Q_OBJECT

 public:
  // A library of its own; the application uses instance().
  explicit OMillingParameterLibrary(QObject* parent = nullptr);

  // The process-wide library, created without parent on first use.
  static OMillingParameterLibrary* instance();

  // The lookup with stored records, for the plans; tool must not be null.
  qvd::MachiningProperties propertiesFor(OMillVersion version, const OMillTool* tool) const;
  // The settings interpolated between the built-in tools of the tool's group
  // by the radius at height 0.1; the zero record where there is nothing to
  // interpolate (engraving bits then take the nearest end of the range).
  qvd::MachiningProperties interpolatedDefaultProperties(OMillVersion version,
                                                         const OMillTool* tool) const;
  // Settings computed from the tool's largest cutting radius and group.
  static qvd::MachiningProperties fallbackProperties(const OMillTool* tool);
  // The dwell after the spindle starts, in seconds: 4 on model 3, else 1.5.
  static double versionFactor(int version);

  // One element per model holding a record for the tool, "millVersion" being
  // the model key; the radius, tool number and extra value are not written.
  QJsonArray propertiesToJson(const OMillTool* tool) const;
  // Stores the elements of a tool's "params"; the first element for a model
  // wins. Elements with an unknown model, a record already stored, or any
  // value (or the tool's radius at 0.1) not above 0 are skipped. False when
  // any element was skipped.
  bool propertiesFromJson(const OMillTool* tool, const QJsonArray& params);

 signals:
  void changedPropertiesForTool(OCustomTool* tool);

 public slots:
  // The zero record for a null tool; otherwise the stored record, else the
  // interpolated one (custom tools), else the fallback.
  qvd::MachiningProperties getProperties(OMillVersion version, OMillTool* tool) const;
  // As getProperties, but a custom tool's stored record is passed over.
  qvd::MachiningProperties getDefaultProperties(OMillVersion version, OMillTool* tool) const;
  bool hasNonDefaultProperties(OCustomTool* tool) const;
  // Store (unclamped) or remove a custom or imported tool's record for every
  // model; built-in tools are left alone and nothing is emitted for them.
  void setPropertiesForAllMillVersions(OCustomTool* tool,
                                       const qvd::MachiningProperties& properties);
  void clearPropertiesForAllMillVersions(OCustomTool* tool);
  // Within what a planner can use: feeds at least 0.1, spindle speed at
  // least 1, stepover 0.01 to 1, pass depth at least 0.01, ramp angle 0.01
  // to 90 (NaN becomes the lower limit).
  qvd::MachiningProperties clamp(const qvd::MachiningProperties& properties) const;

 private:
  qvd::MachiningProperties lookup(OMillVersion version, const OMillTool* tool,
                                  bool useStored) const;
  // The stored record, or the zero record.
  qvd::MachiningProperties stored(OMillVersion version, const QUuid& uuid) const;

  QMap<OMillVersion, QMap<QUuid, qvd::MachiningProperties>> m_propertiesByModel;
  // Built-in tools by model, group and reference radius.
  QMap<OMillVersion, QMap<OMillTool::Group, QMap<double, QUuid>>> m_defaultToolsByRadius;
};
