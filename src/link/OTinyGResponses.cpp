// The receiving half of the controller driver: what it does with each
// object the controller sends, the emergency stop and the cancel sequence.
#include "link/OTinyG.h"

#include <QDebug>
#include <QJsonDocument>
#include <QVariantMap>

#include "link/ControllerRefusals.h"
#include "link/OLinkLogging.h"
#include "link/OTemplatedRunnable.h"
#include "link/TinyGProtocol.h"

namespace {

constexpr int kStatusNoop = 3;  // a line that only carried a message
constexpr int kHomingMachineState = 9;
using TinyGProtocol::kHomed;

// Safety bits of "safe".
constexpr int kSafeInterlock = 1;
constexpr int kSafeEscRebooting = 2;
constexpr int kSafeVfdLock = 16;
constexpr int kSafeVfdLock2 = 32;

constexpr int kEstopMask = 0xff;
constexpr int kEstopNeedsAcknowledge = 2;

// The controller's own example of a fault log, printed on {"kfltest":...}.
const char kSampleFaultLog[] =
    R"({"kfl": {"0" : "0x01020038d653000000d8" ,"1" : "0x00010002000000000695" ,)"
    R"("2" : "0x05030002000000000695" ,"3" : "0x00010003000000000697" ,)"
    R"("4" : "0x00020008208300000698" ,"5" : "0x0402002fb7dc00000703" ,"6" : "0x04020041fa7e00000c65" }})";

// A piece of a fault log entry; not hexadecimal or beyond 32 signed bits: 0.
int hexField(const QString& entry, int position, int length) {
  bool ok = false;
  const int value = entry.mid(position, length).toInt(&ok, 16);
  return ok ? value : 0;
}

}  // namespace

void OTinyG::handleReceivedLine(const QString& line, bool parseError) {
  m_commandLog.addLine(line, parseError ? OCommandLog::ParseError : OCommandLog::Received);
}

void OTinyG::handleReceivedJson(const QJsonObject& json, int status) {
  if (json.isEmpty()) return;
  const QJsonObject response = json.value(QLatin1String("r")).toObject();
  const int reported = handleResponse(response, status);
  handleStatusReport(json.value(QLatin1String("sr")).toObject());
  m_status.parseProbeReport(json.value(QLatin1String("prb")).toObject());
  m_status.parseExceptionReport(json.value(QLatin1String("er")).toObject());
  if (reported == 0) return;
  m_commandLog.addLine(QStringLiteral("<TinyG error code: %1>").arg(reported), OCommandLog::TinyGError);
  const QString line = m_writer.repliedLine();
  if (!line.isNull()) {
    emit lineRefused(line, reported);
    return;
  }
  emit commandRefused(tr("The controller refused a command: %1 (error %2).").arg(refusalMeaning(reported)).arg(reported));
}

int OTinyG::handleResponse(const QJsonObject& response, int status) {
  m_status.parseResponse(response);
  if (response.contains(QLatin1String("sr")))
    handleStatusReport(response.value(QLatin1String("sr")).toObject());
  const bool hasMessage = response.contains(QLatin1String("msg"));
  if (response.contains(QLatin1String("sys")))
    handleSystemGroup(response.value(QLatin1String("sys")).toObject());
  if (response.contains(QLatin1String("kfltest"))) {
    const QJsonObject sample = QJsonDocument::fromJson(kSampleFaultLog).object();
    qCDebug(lcTinyG) << "Test KFL JSON: " << sample;
    logKernelFaults(sample.value(QLatin1String("kfl")).toObject());
  }
  return status == kStatusNoop && hasMessage ? 0 : status;
}

void OTinyG::handleSystemGroup(const QJsonObject& system) {
  if (system.contains(QLatin1String("fb"))) setFirmwareVersion(system.value(QLatin1String("fb")).toDouble());
  if (system.contains(QLatin1String("fbs")))
    setFirmwareVersionDetailed(system.value(QLatin1String("fbs")).toString());
  if (system.contains(QLatin1String("wdog"))) m_status.setWdog(system.value(QLatin1String("wdog")).toInt());
}

void OTinyG::setFirmwareVersion(double version) {
  // NaN compares unequal to everything, itself included: it is stored and signalled.
  if (version == m_firmwareVersion) return;
  m_firmwareVersion = version;
  emit firmwareVersionChanged(version);
}

void OTinyG::setFirmwareVersionDetailed(const QString& text) {
  if (text == m_firmwareVersionText) return;
  m_firmwareVersionText = text;
  emit firmwareVersionDetailedChanged(text);
}

void OTinyG::handleStatusReport(const QJsonObject& report) {
  if (report.isEmpty()) return;
  m_status.parseStatusReport(report);
  const QJsonValue interlock = report.value(QLatin1String("ilck"));
  if (interlock.isDouble()) m_machineState.setInterlock(interlock.toInt() != 0);
  if (report.contains(QLatin1String("safe"))) {
    const int safe = report.value(QLatin1String("safe")).toInt();
    m_machineState.setEscRebooting(safe & kSafeEscRebooting);
    m_machineState.setInterlock(safe & kSafeInterlock);
    m_machineState.setVfdlock(safe & kSafeVfdLock);
    m_machineState.setVfdlock2(safe & kSafeVfdLock2);
  }
  for (const char* key : {"estp", "estpc"})
    if (report.contains(QLatin1String(key))) handleEstop(report.value(QLatin1String(key)).toInt());
  if (report.contains(QLatin1String("kfl"))) logKernelFaults(report.value(QLatin1String("kfl")).toObject());
  confirmMarksAtRest();
}

void OTinyG::handleEstop(int value) {
  const int estop = value & kEstopMask;
  if (estop != 0) {
    if (!m_machineState.estop()) {
      const bool wasInitializing = m_machineState.initializing();
      const std::vector<OMachineRunnable::UPtr> flushed = takeAllJobs();
      m_connection.flush();
      m_writer.setNextLine({});
      m_writer.clearFlowControlState();
      announceFlushed(flushed);
      if (wasInitializing) machineInit();
    }
    if (estop & kEstopNeedsAcknowledge) {
      enqueueText(QStringLiteral("{\"estpc\":\"\"}\n"), kEmergencyPriority);
      enqueueText(QStringLiteral("{\"sr\":\"\"}\n"), kCommandPriority);
    }
  } else if (m_machineState.estop()) {
    enqueueText(QStringLiteral("M30"), kEmergencyPriority);
  }
  m_machineState.setEstop(estop != 0);
}

void OTinyG::logKernelFaults(const QJsonObject& faultLog) {
  if (faultLog.isEmpty()) return;
  const QVariantMap entries = faultLog.toVariantMap();
  m_commandLog.addLine(QStringLiteral("Kernel Fault Log:"), OCommandLog::Info);
  for (int i = 0; i < entries.size(); ++i) {
    const QString entry = entries.value(QString::number(i)).toString();
    m_commandLog.addLine(QStringLiteral("%1 - Task ID %2, Fault %3, Data %4, Timestamp %5")
                             .arg(i)
                             .arg(hexField(entry, 2, 2))
                             .arg(hexField(entry, 4, 2))
                             .arg(hexField(entry, 6, 8))
                             .arg(hexField(entry, 14, 8)),
                         OCommandLog::Info);
  }
}

void OTinyG::cancel(bool flushQueue, bool retractZ) {
  const bool unhomed = m_status.state() == kHomingMachineState || m_status.homingState() != kHomed;
  std::vector<OMachineRunnable::UPtr> flushed;
  if (flushQueue) {
    flushed = takeAllJobs();
  } else {
    // A jog queued behind other lines would start moving after its own stop;
    // the mark of one that went out may have been the dropped pending line.
    std::lock_guard<std::mutex> lock(m_queue.mutex());
    flushed = m_queue.takeFlagged(OMachineRunnable::Jog);
  }
  m_writer.setNextLine({});
  m_writer.cancelMotion(false);
  m_requestPending = false;
  // After the kill, so that a line that a handler queues is not dropped.
  announceFlushed(flushed);
  // The clean-up belongs to the stop: whatever is queued after the cancel,
  // a line the user types included, follows it whole. Interleaved, its
  // spindle stop and lift would undo that line.
  enqueue(OTemplatedRunnable::fromResource(QStringLiteral("PostCancel"),
                                           {{QStringLiteral("retractZ"), retractZ && !unhomed}},
                                           OMachineRunnable::Sandbox | OMachineRunnable::CompletionMark),
          kEmergencyPriority);
}
