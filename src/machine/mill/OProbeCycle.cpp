/*
 * Runs a probe as a chain of queued jobs, where the completion callback of one job decides on the
 * next. run goes through the optional setup program to startProbe, which fixes the target and
 * queues the probing move; finishProbe then picks a back-off, a second touch or neither, and
 * report passes the outcome to updateFromGCode. follow ties the cycle to one machine and is undone
 * by a cancel, an emergency-stop change or a lost connection, after which a late callback fails
 * the check in current and does nothing.
 */
#include "machine/mill/OProbeCycle.h"

#include <QDebug>
#include <cmath>

#include "link/OTemplatedRunnable.h"
#include "machine/mill/ModalValue.h"

namespace {

constexpr int kProbePriority = OTinyG::kCommandPriority;
constexpr int kFlags = OMachineRunnable::Sandbox | OMachineRunnable::CompletionMark;
constexpr int kModelWithReprobe = 1;
// An upper bound: finishProbe backs off less when the probe travelled less than this.
constexpr double kReprobeBackOff = 0.8;
// A retract cut back at a travel limit stops this far inside it.
constexpr double kLimitMargin = 0.1;
// A contact within this of the start came with no travel: positions come
// back in thousandths.
constexpr double kNoTravelMm = 0.005;

// The state alone is not enough: the probe coordinates start out unspecified, so a contact counts
// only when X, Y and Z are all finite.
bool probeSucceeded(OGCodeState* state) {
  const OMachineCoordinates* probe = state->probeCoordinates();
  return state->probingState() == OGCodeState::ProbingStateSucceeded && std::isfinite(probe->x()) &&
         std::isfinite(probe->y()) && std::isfinite(probe->z());
}

}  // namespace

OProbeCycle::OProbeCycle(QObject* parent)
    : QObject(parent), m_coordinates(qvd::MachineCoordinates(), this) {}

// The sign has to hold until the cycle ends: startProbe has fixed the target by then, but
// finishProbe reads the sign again to choose the direction of the back-off.
void OProbeCycle::setProbeDistance(double distance) {
  if (!differs(distance, m_probeDistance)) return;
  m_probeDistance = distance;
  emit probeDistanceChanged();
}

void OProbeCycle::setProbeSpeed(double speed) {
  if (!differs(speed, m_probeSpeed)) return;
  m_probeSpeed = speed;
  emit probeSpeedChanged();
}

void OProbeCycle::setRetractDistance(double distance) {
  if (!differs(distance, m_retractDistance)) return;
  m_retractDistance = distance;
  emit retractDistanceChanged();
}

void OProbeCycle::setContactRetractDistance(double distance) {
  if (!differs(distance, m_contactRetractDistance)) return;
  m_contactRetractDistance = distance;
  emit contactRetractDistanceChanged();
}

void OProbeCycle::setAxis(Axis axis) {
  if (axis == m_axis) return;
  m_axis = axis;
  emit axisChanged();
}

void OProbeCycle::setSetupGCode(ORunGCode* run) {
  if (run == m_setupGCode) return;
  // Without this, the end of the replaced setup run would still start a probe.
  if (m_setupGCode) disconnect(m_setupGCode, nullptr, this, nullptr);
  m_setupGCode = run;
  if (run)
    connect(run, &ORunGCode::finished, this, [this] {
      if (m_setupGCode) startProbe(m_setupGCode->machine());
    });
  emit setupGCodeChanged();
}

void OProbeCycle::run(OQuarvelin* mill) {
  if (!mill) {
    emit failure();
    return;
  }
  if (!m_setupGCode) {
    startProbe(mill);
    return;
  }
  // Has to come before the start: the finished handler takes the machine for the probe back from
  // the run.
  m_setupGCode->setMachine(mill);
  emit m_setupGCode->start();
}

void OProbeCycle::follow(OQuarvelin* mill) {
  if (m_following) {
    // Drops the old connections first, so that following the same machine again does not deliver
    // its signals twice. The machine state is a separate sender and needs its own disconnect.
    disconnect(m_following, nullptr, this, nullptr);
    disconnect(m_following->machineState(), nullptr, this, nullptr);
  }
  m_following = mill;
  if (!mill) return;
  // A cancel flushes the cycle's jobs, whose marks then never come.
  const auto drop = [this] { follow(nullptr); };
  connect(mill, &OQuarvelin::canceled, this, drop);
  connect(mill->machineState(), &OMachineState::estopChanged, this, drop);
  connect(mill->machineState(), &OMachineState::connectedChanged, this, &OProbeCycle::onConnectedChanged);
}

void OProbeCycle::onConnectedChanged(bool connected) {
  if (connected || !m_following) return;
  // Written before follow(nullptr), which clears the pointer used here.
  m_following->tinyg()->tinygState()->setErrorMessage(
      tr("The connection to the machine was lost, so the probing was stopped."));
  follow(nullptr);
  emit failure();
}

std::optional<OProbeCycle::AxisFrame> OProbeCycle::axisFrame(OQuarvelin* mill) const {
  const OMachineCoordinates* mpos = mill->gcodeState()->mpos();
  const OPosLimits& limits = mill->travelLimits();
  AxisFrame frame;
  switch (m_axis) {
    case X:
    case Y:
    case Z: {
      // X is 1 in the enumeration and component 0 in the coordinates, so Z (3) gives index 2.
      const int index = int(m_axis) - 1;
      frame.name = QStringList{"X", "Y", "Z"}[index];
      frame.position = mpos->component(index);
      frame.lower = limits.min[index];
      frame.upper = limits.max[index];
      return frame;
    }
    case A:
      frame.name = QStringLiteral("A");
      // Counted from the G55 origin: a machine angle of 100 with a G55 offset of 30 gives 70.
      frame.position = mpos->a() - mill->gcodeState()->g55()->a();
      // The limits stay at 0 for this axis; clamping to them would turn every target into 0.
      frame.clamped = false;
      return frame;
    case None:
      break;
  }
  return std::nullopt;
}

void OProbeCycle::startProbe(OQuarvelin* mill) {
  if (!mill) return;
  const std::optional<AxisFrame> frame = axisFrame(mill);
  if (!frame) {
    emit failure();
    return;
  }
  double target = frame->position + m_probeDistance;
  // At Z -10 with a distance of -50 and a lower limit of -40, the target becomes -40 instead of
  // -60, and older firmware is sent -30.
  if (frame->clamped) target = std::max(std::min(target, frame->upper), frame->lower);

  const bool current = mill->firmwareAtLeast100();
  QVariantMap vars;
  vars[QStringLiteral("axis")] = frame->name;
  // Older builds probe in incremental distance (G91): they get the way to
  // the target, newer ones the target itself.
  vars[QStringLiteral("pos")] = current ? target : target - frame->position;
  vars[QStringLiteral("speed")] = m_probeSpeed;
  // The key is left out when there is no retract, and finishProbe tests for its presence. The sign
  // is opposite to the probe's: a distance of -50 with a retract of 2 gives +2.
  if (m_retractDistance > 0)
    vars[QStringLiteral("retract")] = m_probeDistance < 0 ? std::abs(m_retractDistance) : -std::abs(m_retractDistance);
  vars[QStringLiteral("code")] = current ? QStringLiteral("38.3") : QStringLiteral("38.2");
  vars[QStringLiteral("codeB")] = current ? QStringLiteral("90") : QStringLiteral("91");
  // The A target counts from the G55 origin, so it is commanded in G55.
  vars[QStringLiteral("codeC")] =
      current ? (m_axis == A ? QStringLiteral("G55") : QStringLiteral("G54")) : QString();

  // A new number makes callbacks of an earlier cycle fail current(), even on the same machine.
  const quint64 id = ++m_cycleId;
  const double start = frame->position;
  setContactWithoutTravel(false);
  // Has to precede the queueing, since current() is false while no machine is followed.
  follow(mill);
  QPointer<OProbeCycle> self(this);
  QPointer<OQuarvelin> machine(mill);
  mill->enqueueRunnable(OTemplatedRunnable::fromResource(QStringLiteral("ProbeCycleStart"), vars, kFlags,
                                                         [self, machine, vars, start, target, id] {
                                                           if (self && machine && self->current(id))
                                                             self->finishProbe(machine, vars, start, target, id);
                                                         }),
                        kProbePriority);
}

void OProbeCycle::setContactWithoutTravel(bool without) {
  if (without == m_contactWithoutTravel) return;
  m_contactWithoutTravel = without;
  emit contactWithoutTravelChanged();
}

void OProbeCycle::finishProbe(OQuarvelin* mill, QVariantMap vars, double start, double target, quint64 id) {
  const bool touched = probeSucceeded(mill->gcodeState());
  // Read afresh: the position is now where the probe stopped, not where it started.
  const std::optional<AxisFrame> frame = axisFrame(mill);
  if (!frame) {
    follow(nullptr);
    emit failure();
    return;
  }
  // Only the way the probe just came is known to be free: no back-off goes
  // further, and after a contact where it started none goes anywhere.
  const double travel = std::abs(frame->position - start);
  if (touched && travel < kNoTravelMm) {
    setContactWithoutTravel(true);
    report(mill, id);
    return;
  }
  // A contact retract takes precedence over the second touch, so the two never happen in one
  // cycle.
  const bool backOffFromContact = touched && m_contactRetractDistance > 0;
  const bool reprobe = !backOffFromContact && mill->millSetup()->millVersion() == kModelWithReprobe && touched;
  if (reprobe) {
    const double backOffDistance = std::min(kReprobeBackOff, travel);
    // With a contact at -12, a target of -40 and a downward probe, the back-off is +0.8 and the
    // second touch gets -40 - (-11.2) = -28.8.
    const double backOff = std::signbit(m_probeDistance) ? backOffDistance : -backOffDistance;
    vars[QStringLiteral("mk1ReprobeRetract")] = backOff;
    // The re-probe follows the incremental back-off: it gets the way from
    // there to the target.
    vars[QStringLiteral("pos")] = target - (frame->position + backOff);
  } else if (!backOffFromContact && !vars.contains(QStringLiteral("retract"))) {
    report(mill, id);
    return;
  }
  const double distance = std::min(std::abs(backOffFromContact ? m_contactRetractDistance : m_retractDistance), travel);
  const double r = m_probeDistance < 0 ? distance : -distance;
  double retract = r;
  // At -0.5 with an upper limit of 0, a retract of 2 would end at 1.5; it is cut to 0 + 0.5 - 0.1
  // = 0.4, ending at -0.1.
  if (frame->clamped) {
    const double d = frame->position;
    if (frame->upper - kLimitMargin < d + r)
      retract = frame->upper - d - kLimitMargin;
    else if (frame->lower + kLimitMargin > d + r)
      retract = frame->lower - d + kLimitMargin;
  }
  // A zero retract still needs the job when a second touch is due.
  if (!reprobe && retract == 0) {
    report(mill, id);
    return;
  }
  vars[QStringLiteral("retract")] = retract;
  QPointer<OProbeCycle> self(this);
  QPointer<OQuarvelin> machine(mill);
  mill->enqueueRunnable(OTemplatedRunnable::fromResource(QStringLiteral("ProbeCycleFinish"), vars, kFlags,
                                                         [self, machine, id] {
                                                           if (self && machine && self->current(id))
                                                             self->report(machine, id);
                                                         }),
                        kProbePriority);
}

void OProbeCycle::report(OQuarvelin* mill, quint64 id) {
  if (!current(id)) return;
  // Comes before the result is emitted, so that a slot which starts the next cycle from success or
  // failure does not have its new tie dropped afterwards.
  follow(nullptr);
  updateFromGCode(mill->gcodeState());
}

void OProbeCycle::updateFromGCode(OGCodeState* state) {
  if (state && probeSucceeded(state)) {
    qDebug() << "----OProbeCycle update found success";
    // Assigned before success is emitted, so its slots read the new point. After a failure the
    // previous contact point stays in place.
    m_coordinates.assign(*state->probeCoordinates());
    emit success();
    emit coordinatesChanged();
    return;
  }
  qDebug() << "----OProbeCycle update found failure";
  emit failure();
}
