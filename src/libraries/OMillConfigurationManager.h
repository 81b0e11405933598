// Settings that belong to the machine and live in the controller's storage.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <array>

#include "libraries/OAAxisGeometry.h"
#include "libraries/OBracketGeometry.h"
#include "libraries/OLPVGeometry.h"
#include "libraries/OMillTool.h"
#include "libraries/OMillToolLibrary.h"
#include "link/OTinyGCoord.h"
#include "link/OTinyGType.h"
#include "link/OToolOffset.h"

class OTinyG;

// The one place that knows where the controller keeps our settings:
//   "uda" 0..3     uuid of the spindle tool, four words "0x" + 8 digits
//   "udb" 0, 1     total milled seconds and the total at the last maintenance
//   "g55" c        stored length offset of the spindle tool (0: none)
//   "g57", "g58"   the bracket's four corners, two per offset (x y and z a)
//   "tofs" 1..8    stored length offsets of the tool changer's slots
//   "tuid" 1..8    uuids of the tool changer's tools, "0x" + 32 digits
//
// A write is only a command to the controller: the values here change when
// the controller reports what it stored, so they always show what it last
// reported. Writes render a command template and queue it on the driver at
// the priority of ordinary commands, with a completion mark.
//
// A stored offset s is the tool's length less the reference length of the
// controller type: s = 0 means no offset, s > 0 is ignored.
//
// The spindle tool counts only with a known offset, and the offset only with
// a tool: tool() is null while the offset is unknown and toolOffset() is
// invalid while there is no tool. GUI thread only.
class OMillConfigurationManager : public QObject {
  Q_OBJECT
  Q_PROPERTY(OMillTool* tool READ tool WRITE setTool NOTIFY toolChanged)
  Q_PROPERTY(double milledTime READ milledTime WRITE setMilledTime NOTIFY milledTimeChanged)
  Q_PROPERTY(double lastMaintenanceTime READ lastMaintenanceTime NOTIFY lastMaintenanceTimeChanged)

 public:
  static constexpr int kSlotCount = 8;
  // A new milled time is sent this long after it was given.
  static constexpr int kTimeSendDelayMs = 1000;

  // A child of the driver, following its status model; tools are looked up
  // in `tools`.
  explicit OMillConfigurationManager(OTinyG* driver,
                                     OMillToolLibrary* tools = OMillToolLibrary::instance());

  OMillTool* tool() const;
  OToolOffset toolOffset() const;
  double milledTime() const { return m_milledTime; }
  // -1 until the controller's "udb" has been read.
  double lastMaintenanceTime() const { return m_lastMaintenanceTime; }

  // The slot's tool while its offset is valid, else null; null outside 1..8.
  OMillTool* atcTool(int slot) const;
  // The slot's offset while it has a tool, else invalid; invalid outside 1..8.
  OToolOffset atcToolOffset(int slot) const;

  // Millimetres; the controller stores offsets relative to it.
  static double referenceLength(OTinyGType type);

  // Makes the tool changer's slot holding `newTool` the spindle tool: writes
  // its offset, then the tool, after an "M6 T<slot>" line when asked for.
  // False when no slot holds the tool with a valid offset; then it writes
  // that the spindle holds no tool and has no offset. A null tool gives
  // false and writes nothing.
  Q_INVOKABLE bool setToolFromATC(OMillTool* newTool, bool issueToolChangeCmd = false);

  // The rotary axis and the vise live in the application settings, not in
  // the controller: the pages may call these, and nothing is stored.
  Q_INVOKABLE void saveAAxisGeometry(const OAAxisGeometry&) {}
  Q_INVOKABLE void saveLPVGeometry(const OLPVGeometry&) {}

 public slots:
  // Each write does nothing when the value equals the stored one.
  void setTool(OMillTool* tool);
  void setToolOffset(const OToolOffset& offset);
  // The time is sent a second later, with the value given last by then.
  void setMilledTime(double seconds);
  // Nothing is sent before the controller's "udb" has been read: the write
  // carries both times and would overwrite the stored ones with guesses.
  void sendTimeToMill();
  // Sends at once a time given but not sent yet (the application quits and
  // will not wait the second); nothing when every time given was sent.
  void sendUnsentTime();
  // The spindle's tool last set goes to the controller again while the
  // controller reports another: a flush (the cancel before the application
  // quits) may have dropped it.
  void sendUnsentTool();
  // The current milled time becomes the time of the last maintenance.
  void setMaintenanceDone();
  // Writes the four corners, or eight zeros for a geometry that is not set;
  // bracketChanged follows once both offsets have been reported again.
  void saveBracketGeometry(const OBracketGeometry& geometry);
  // Slots 1 to 8; other numbers are ignored.
  void setATCToolOffset(int slot, const OToolOffset& offset);
  void setATCTool(int slot, OMillTool* tool);

  void loadToolOffsetFromG55(const OTinyGCoord& g55);
  void loadBracketFromG57(const OTinyGCoord& g57);
  void loadBracketFromG58(const OTinyGCoord& g58);
  void loadToolFromUda(const QVariantMap& uda);
  // "1" = 0xffffffff (what an unread time used to be written as) reads as
  // never maintained, 0.
  void loadMilledTimeFromUdb(const QVariantMap& udb);
  void loadToolOffsetsFromTofs(const QVariantMap& tofs);
  void loadToolsFromTuid(const QVariantMap& tuid);

 signals:
  void toolOffsetChanged(OToolOffset offset);
  void toolChanged(OMillTool* tool);
  void bracketChanged(OBracketGeometry geometry);
  // Stored rotary-axis and vise geometry; the controller keeps none, so
  // these stay silent (the fixtures still follow them, as they do the
  // bracket).
  void aAxisChanged(OAAxisGeometry geometry);
  void lpvChanged(OLPVGeometry geometry);
  void milledTimeChanged(double time);
  void lastMaintenanceTimeChanged(double time);

 private:
  void onTimeSendDue();
  // The offset of a stored value, which must be at most 0.
  OToolOffset offsetFromStored(double stored) const;
  double storedFromOffset(const OToolOffset& offset) const;
  void enqueueTemplate(const QString& name, const QVariantMap& variables);
  // Emits what changed of the two readings since they were `oldTool` and
  // `oldOffset`.
  void emitSpindleChanges(OMillTool* oldTool, const OToolOffset& oldOffset);
  // Corner 0 top left, 1 bottom left, 2 bottom right, 3 top right.
  void storeBracketCorner(int corner, double x, double y);
  void emitBracketWhenKnown();
  static bool isSlot(int slot) { return slot >= 1 && slot <= kSlotCount; }

  OTinyG* m_driver;
  OMillToolLibrary* m_tools;
  OToolOffset m_toolOffset;
  QPointer<OMillTool> m_tool;
  // The tool last set, and whether one was.
  QPointer<OMillTool> m_setTool;
  bool m_toolSet = false;
  int m_bracketCornersKnown = 0;  // bit n: corner n
  OBracketGeometry::Corners m_bracketCorners{};
  // Index 0 stays empty: slots count from 1.
  std::array<QPointer<OMillTool>, kSlotCount + 1> m_atcTools;
  std::array<OToolOffset, kSlotCount + 1> m_atcOffsets;
  double m_milledTime = 0;
  double m_pendingMilledTime = 0;
  // Sends scheduled by setMilledTime that are still to come, and how many of
  // them sendUnsentTime has made needless.
  int m_timeSendsDue = 0;
  int m_timeSendsDone = 0;
  double m_lastMaintenanceTime = -1;
  bool m_timesRead = false;
};
