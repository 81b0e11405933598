/*
 * Keeps a copy of the settings stored in the controller and turns requests to change them into
 * queued commands. A setter such as setToolOffset compares with the copy and renders a template,
 * but leaves the copy as it is; the controller's later report reaches a load method through the
 * status model's signals, and that method updates the copy. Tool and offset arrive in separate
 * reports, so each getter checks the other value before it answers. The milled time takes a longer
 * path: it waits for a timer and for the first report of both times.
 */
#include "libraries/OMillConfigurationManager.h"

#include <QDebug>
#include <QTimer>
#include <cmath>
#include <memory>

#include "libraries/LibraryMetaTypes.h"
#include "libraries/UserDataWords.h"
#include "link/OTemplatedRunnable.h"
#include "link/OTinyG.h"

namespace {

// What an unread maintenance time used to be written as.
constexpr std::uint32_t kUnreadTimeWord = 0xffffffffu;

}  // namespace

OMillConfigurationManager::OMillConfigurationManager(OTinyG* driver, OMillToolLibrary* tools)
    : QObject(driver), m_driver(driver), m_tools(tools) {
  qRegisterMetaType<OToolOffset>("OToolOffset");
  registerLibraryMetaTypes();

  // Only changes from here on are followed; values the status model already holds are not read at
  // this point.
  const OTinyGState* status = driver->tinygState();
  connect(status, &OTinyGState::g55Changed, this,
          &OMillConfigurationManager::loadToolOffsetFromG55);
  connect(status, &OTinyGState::g57Changed, this, &OMillConfigurationManager::loadBracketFromG57);
  connect(status, &OTinyGState::g58Changed, this, &OMillConfigurationManager::loadBracketFromG58);
  connect(status, &OTinyGState::udaChanged, this, &OMillConfigurationManager::loadToolFromUda);
  connect(status, &OTinyGState::udbChanged, this,
          &OMillConfigurationManager::loadMilledTimeFromUdb);
  connect(status, &OTinyGState::tofsChanged, this,
          &OMillConfigurationManager::loadToolOffsetsFromTofs);
  connect(status, &OTinyGState::tuidChanged, this, &OMillConfigurationManager::loadToolsFromTuid);
}

OMillTool* OMillConfigurationManager::tool() const {
  // m_tool is a QPointer, so a tool deleted elsewhere reads as null here, and toolOffset() then
  // reads as invalid.
  return m_toolOffset.valid() ? m_tool.data() : nullptr;
}

OToolOffset OMillConfigurationManager::toolOffset() const {
  return m_tool ? m_toolOffset : OToolOffset();
}

OMillTool* OMillConfigurationManager::atcTool(int slot) const {
  // The slot check stands first because it guards the array index.
  return isSlot(slot) && m_atcOffsets[slot].valid() ? m_atcTools[slot].data() : nullptr;
}

OToolOffset OMillConfigurationManager::atcToolOffset(int slot) const {
  return isSlot(slot) && m_atcTools[slot] ? m_atcOffsets[slot] : OToolOffset();
}

// Stored offsets are relative to this length, so changing a value shifts the offsets already
// stored in controllers of that type.
double OMillConfigurationManager::referenceLength(OTinyGType type) {
  switch (type) {
    case TinyGBridge:
      return 72.206;
    case TinyGDualOld:
    case TinyGBootloader:
      return 74.87;
    case TinyGDual:
    case TinyGSingle:
    case TinyGVurdo:
      return 127.0;
    case TinyGMk3:
      return 235.0;
    default:
      return 74.87;
  }
}

OToolOffset OMillConfigurationManager::offsetFromStored(double stored) const {
  // Exactly 0 is kept for "no offset". Any other value is added to the reference length: with
  // 127.0, a stored -30 gives 97.0.
  if (stored == 0) return OToolOffset();
  return OToolOffset(referenceLength(m_driver->type()) + stored);
}

double OMillConfigurationManager::storedFromOffset(const OToolOffset& offset) const {
  // The inverse of offsetFromStored: 97.0 less 127.0 is stored as -30. An invalid offset and a
  // length of 0 are both written as 0, which reads back as no offset.
  if (!offset.valid() || offset.value() == 0) return 0;
  return offset.value() - referenceLength(m_driver->type());
}

void OMillConfigurationManager::enqueueTemplate(const QString& name, const QVariantMap& variables) {
  m_driver->enqueue(
      OTemplatedRunnable::fromResource(name, variables, OMachineRunnable::CompletionMark),
      OTinyG::kCommandPriority);
}

// --- The spindle tool ---------------------------------------------------

void OMillConfigurationManager::setTool(OMillTool* tool) {
  // Remembered before the early return, so that sendUnsentTool compares with the latest request
  // even when nothing was queued for it.
  m_setTool = tool;
  m_toolSet = true;
  // Compares with the reported tool itself and not with tool(), which is null while the offset is
  // unknown.
  if (tool == m_tool) return;
  enqueueTemplate(QStringLiteral("SetCachedTool"),
                  toolUuidTemplateVars(tool ? tool->uuid() : QUuid()));
}

void OMillConfigurationManager::sendUnsentTool() {
  // m_toolSet tells a tool set to null from none set at all: the first is sent again as a null
  // uuid, the second leaves the controller's tool alone.
  if (!m_toolSet || m_setTool == m_tool) return;
  enqueueTemplate(QStringLiteral("SetCachedTool"), toolUuidTemplateVars(m_setTool ? m_setTool->uuid() : QUuid()));
}

void OMillConfigurationManager::setToolOffset(const OToolOffset& offset) {
  // An invalid offset counts as different from another invalid one, so it is sent even when the
  // stored offset is unknown.
  if (!(offset != m_toolOffset)) return;
  enqueueTemplate(QStringLiteral("SetCachedToolOffset"),
                  {{QStringLiteral("toolOffset"), storedFromOffset(offset)}});
}

void OMillConfigurationManager::emitSpindleChanges(OMillTool* oldTool,
                                                   const OToolOffset& oldOffset) {
  // Callers read the old values through tool() and toolOffset() before they change a member,
  // because one report can alter both readings. With a tool known, a "g55" c going from 0 to -30
  // emits both signals.
  if (tool() != oldTool) emit toolChanged(tool());
  // Invalid offsets never compare equal, so an unknown offset is announced
  // on every load.
  if (toolOffset() != oldOffset) emit toolOffsetChanged(toolOffset());
}

void OMillConfigurationManager::loadToolFromUda(const QVariantMap& uda) {
  OMillTool* newTool = m_tools->toolForUuid(toolUuidFromUda(uda));
  if (newTool == m_tool) return;
  OMillTool* oldTool = tool();
  const OToolOffset oldOffset = toolOffset();
  m_tool = newTool;
  emitSpindleChanges(oldTool, oldOffset);
}

void OMillConfigurationManager::loadToolOffsetFromG55(const OTinyGCoord& g55) {
  // A report without c, or with c above 0, leaves the last offset in place.
  if (!g55.hasC() || g55.c() > 0) return;
  OMillTool* oldTool = tool();
  const OToolOffset oldOffset = toolOffset();
  m_toolOffset = offsetFromStored(g55.c());
  emitSpindleChanges(oldTool, oldOffset);
}

// --- The bracket ----------------------------------------------------------

void OMillConfigurationManager::saveBracketGeometry(const OBracketGeometry& geometry) {
  // In the geometry's terms the origin is the bottom left corner, "far" means the right side and
  // "offset" the top.
  const bool set = geometry.isSet();
  const auto corner = [set](const QPointF& point) { return set ? point : QPointF(0, 0); };
  const QPointF bottomLeft = corner(geometry.origin());
  const QPointF topLeft = corner(geometry.originOffsetPoint());
  const QPointF bottomRight = corner(geometry.farPoint());
  const QPointF topRight = corner(geometry.farOffsetPoint());
  // Only new reports of both offsets make the bracket known again.
  m_bracketCornersKnown = 0;
  enqueueTemplate(QStringLiteral("SetCachedBracket"),
                  {
                      {QStringLiteral("bottomLeftX"), bottomLeft.x()},
                      {QStringLiteral("bottomLeftY"), bottomLeft.y()},
                      {QStringLiteral("topLeftX"), topLeft.x()},
                      {QStringLiteral("topLeftY"), topLeft.y()},
                      {QStringLiteral("bottomRightX"), bottomRight.x()},
                      {QStringLiteral("bottomRightY"), bottomRight.y()},
                      {QStringLiteral("topRightX"), topRight.x()},
                      {QStringLiteral("topRightY"), topRight.y()},
                  });
}

void OMillConfigurationManager::storeBracketCorner(int corner, double x, double y) {
  // Each corner has its own bit, so the two offsets may be reported in either order: corners 0 and
  // 1 give 0x3, corners 2 and 3 complete 0xf. A NaN in either coordinate clears the bit, which
  // holds bracketChanged back until that corner is reported again.
  const int bit = 1 << corner;
  const bool known = !std::isnan(x) && !std::isnan(y);
  m_bracketCorners[static_cast<size_t>(corner)] = known ? QPointF(x, y) : QPointF(0, 0);
  m_bracketCornersKnown = known ? (m_bracketCornersKnown | bit) : (m_bracketCornersKnown & ~bit);
}

void OMillConfigurationManager::emitBracketWhenKnown() {
  // While all four bits are set, each further report of either offset emits again.
  if (m_bracketCornersKnown == 0xf)
    emit bracketChanged(OBracketGeometry::fromStoredCoordinates(m_bracketCorners));
}

void OMillConfigurationManager::loadBracketFromG57(const OTinyGCoord& g57) {
  // In both offsets x and y hold the bottom corner, z and a the top one, which is why the corner
  // order differs between this method and the next.
  storeBracketCorner(0, g57.z(), g57.a());
  storeBracketCorner(1, g57.x(), g57.y());
  emitBracketWhenKnown();
}

void OMillConfigurationManager::loadBracketFromG58(const OTinyGCoord& g58) {
  storeBracketCorner(2, g58.x(), g58.y());
  storeBracketCorner(3, g58.z(), g58.a());
  emitBracketWhenKnown();
}

// --- Milled time and maintenance ------------------------------------------

void OMillConfigurationManager::setMilledTime(double seconds) {
  qDebug() << " MillCnfMgr setMilledTime: " << seconds;
  if (seconds == m_milledTime) return;
  // Each call starts a timer of its own but overwrites the one pending value. With 100 given and
  // 105 half a second later, both timers send 105.
  m_pendingMilledTime = seconds;
  m_timeSendsDue++;
  QTimer::singleShot(kTimeSendDelayMs, this, &OMillConfigurationManager::onTimeSendDue);
}

void OMillConfigurationManager::onTimeSendDue() {
  m_timeSendsDue--;
  // Timers are not told apart: sends already made are counted off against the next ones to fire.
  // With two due and both made by sendUnsentTime, the two firings send nothing and bring both
  // counts back to 0.
  if (m_timeSendsDone > 0) {
    m_timeSendsDone--;
    return;
  }
  sendTimeToMill();
}

void OMillConfigurationManager::sendTimeToMill() {
  qDebug() << " MillCnfMgr sendTimeToMill: " << m_pendingMilledTime;
  // The command writes both times, and m_lastMaintenanceTime is still -1 before the first report.
  if (!m_timesRead) {
    qDebug() << " MillCnfMgr sendTimeToMill: the controller's times are not read yet, nothing sent";
    return;
  }
  enqueueTemplate(QStringLiteral("SetMilledTime"),
                  {{QStringLiteral("milledtime"), secondsWord(m_pendingMilledTime)},
                   {QStringLiteral("lasttensioned"), secondsWord(m_lastMaintenanceTime)}});
}

void OMillConfigurationManager::sendUnsentTime() {
  // Equal counts mean that nothing given is waiting. A time given after an earlier call raises
  // only the due count, say to 3 against 2, and is sent by the next call.
  if (m_timeSendsDue == m_timeSendsDone) return;
  m_timeSendsDone = m_timeSendsDue;
  sendTimeToMill();
}

void OMillConfigurationManager::setMaintenanceDone() {
  qDebug() << " MillCnfMgr setMaintenanceDone: " << m_milledTime;
  if (!m_timesRead) {
    qDebug()
        << " MillCnfMgr setMaintenanceDone: the controller's times are not read yet, nothing sent";
    return;
  }
  // Writing one value to both words brings the time since maintenance to 0. It is the last
  // reported time, not one still waiting in m_pendingMilledTime.
  const QString now = secondsWord(m_milledTime);
  enqueueTemplate(QStringLiteral("SetMilledTime"),
                  {{QStringLiteral("milledtime"), now}, {QStringLiteral("lasttensioned"), now}});
}

void OMillConfigurationManager::loadMilledTimeFromUdb(const QVariantMap& udb) {
  const std::uint32_t milled = userDataWord(udb, QStringLiteral("0"));
  const std::uint32_t maintained = userDataWord(udb, QStringLiteral("1"));
  qDebug() << " MillCnfMgr loadMilledTimeFromUdb: " << milled << maintained;
  // Set before the signals, so that a slot reacting to them can already send times.
  m_timesRead = true;
  m_lastMaintenanceTime = maintained == kUnreadTimeWord ? 0 : maintained;
  emit lastMaintenanceTimeChanged(m_lastMaintenanceTime);
  // Stored after the maintenance time, so a slot on milledTimeChanged finds both values current.
  m_milledTime = milled;
  emit milledTimeChanged(m_milledTime);
}

// --- The tool changer -------------------------------------------------------

void OMillConfigurationManager::setATCToolOffset(int slot, const OToolOffset& offset) {
  if (!isSlot(slot) || !(offset != m_atcOffsets[slot])) return;
  enqueueTemplate(
      QStringLiteral("SetATCToolOffset"),
      {{QStringLiteral("toolOffset"), storedFromOffset(offset)}, {QStringLiteral("slot"), slot}});
}

void OMillConfigurationManager::setATCTool(int slot, OMillTool* tool) {
  if (!isSlot(slot) || tool == m_atcTools[slot]) return;
  enqueueTemplate(QStringLiteral("SetATCTool"),
                  {{QStringLiteral("uuid"), toolUuidDigits(tool ? tool->uuid() : QUuid())},
                   {QStringLiteral("slot"), slot}});
}

void OMillConfigurationManager::loadToolOffsetsFromTofs(const QVariantMap& tofs) {
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    bool ok = false;
    double stored = tofs.value(QString::number(slot)).toString().toDouble(&ok);
    // A missing or unreadable entry counts as 0 and clears the slot's offset, while a positive one
    // leaves the slot as it was. With a reference length of 74.87, "-10" gives 64.87 and "5"
    // changes nothing.
    if (!ok) stored = 0;
    if (stored <= 0) m_atcOffsets[slot] = offsetFromStored(stored);
    qDebug() << " MillCnfMgr loadToolOffsetsFromTofs: " << slot << stored
             << m_atcOffsets[slot].value();
  }
}

void OMillConfigurationManager::loadToolsFromTuid(const QVariantMap& tuid) {
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const QVariant entry = tuid.value(QString::number(slot));
    const QUuid uuid = toolUuidFromTuid(entry);
    // A null uuid empties the slot without asking the library. The slots have no change signal, so
    // readers call atcTool() when they need the value.
    m_atcTools[slot] = uuid.isNull() ? nullptr : m_tools->toolForUuid(uuid);
    // The message is printed when this object is destroyed at the end of the pass, so the name can
    // still be added below.
    auto line = qDebug().noquote();
    line << " MillCnfMgr loadToolsFromTuid: " << slot << entry.toString() << uuid.toString();
    if (m_atcTools[slot]) line << m_atcTools[slot]->name();
  }
}

bool OMillConfigurationManager::setToolFromATC(OMillTool* newTool, bool issueToolChangeCmd) {
  qDebug() << "}}} entering setToolFromATC";
  if (!newTool) {
    qDebug() << " !! setToolFromATC with null tool ptr";
    return false;
  }
  // The lowest matching slot is taken: a tool in slots 2 and 5 uses 2. The search ends at 9 when
  // no slot matches. It looks at the tools alone; the offset is checked separately below.
  int slot = 1;
  while (slot <= kSlotCount && m_atcTools[slot] != newTool) ++slot;
  const auto clearSpindle = [this] {
    setTool(nullptr);
    // A length of 0 is written as a stored 0, the mark for no offset.
    setToolOffset(OToolOffset(0.0));
  };
  if (slot > kSlotCount) {
    qDebug().noquote() << " !!!!! No matching tool found in ATC for tool " << newTool->name();
    clearSpindle();
    return false;
  }
  qDebug() << "}}}}} found a slot";
  if (!m_atcOffsets[slot].valid()) {
    qDebug().noquote() << " !!!!! No valid offset found in ATC data for tool " << newTool->name();
    clearSpindle();
    return false;
  }
  qDebug() << "}}}}} found an offset";
  if (issueToolChangeCmd) {
    qDebug() << "}}}}}}} in issueToolChangeCmd";
    const QString line = QStringLiteral("M6 T%1\n").arg(slot);
    // Queued ahead of the offset and tool writes, at the same priority as they are.
    m_driver->enqueue(std::make_unique<OMachineRunnable>(line, OMachineRunnable::CompletionMark),
                      OTinyG::kCommandPriority);
    qDebug().noquote() << "}}}}}}} queued M6 cmd: " << line;
  }
  qDebug() << "}}}}} after issueToolChangeCmd if asked for";
  setToolOffset(m_atcOffsets[slot]);
  setTool(newTool);
  qDebug() << "}}}}} end of setToolFromATC";
  // True means that the slot was usable, not that the controller has stored anything yet; tool()
  // follows its reports.
  return true;
}
