/*
 * Renders a G-code template with its variables, queues it on the machine as one job and waits for
 * the job's completion mark. Emitting start, abort or finished drives the state, because the
 * constructor wires each to a private method. The job's callback emits finished, while a cancel,
 * an emergency stop change or a lost connection leads to abort. The text, suffix and variables are
 * read as a run begins, so setting them later affects only the next run.
 */
#include "machine/mill/ORunGCode.h"

#include <QFile>

#include "link/OTemplatedRunnable.h"

namespace {

// A comment ends at its first ")": a variable holding "(name)" inside a
// "({{name}})" comment would leave a stray ")" that the controller refuses.
// Inner parentheses of a comment are dropped.
QString withFlatComments(const QString& text) {
  QString result;
  result.reserve(text.size());
  // "(a (b) c)" becomes "(a b c)": the inner pair moves the depth 1 to 2 and back and is dropped.
  // A ")" at depth 0 is copied as it is.
  int depth = 0;
  for (QChar c : text) {
    // An unclosed comment ends with its line, so it cannot swallow parentheses further down.
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
      depth = 0;
    } else if (c == QLatin1Char('(')) {
      if (depth++ > 0) continue;
    } else if (c == QLatin1Char(')') && depth > 0) {
      if (--depth > 0) continue;
    }
    result.append(c);
  }
  return result;
}

}  // namespace

ORunGCode::ORunGCode(QObject* parent) : QObject(parent) {
  connect(this, &ORunGCode::start, this, &ORunGCode::run);
  connect(this, &ORunGCode::abort, this, &ORunGCode::stop);
  // Connected before outside code can connect, so a directly connected listener of finished
  // already reads running as false.
  connect(this, &ORunGCode::finished, this, &ORunGCode::stop);
}

void ORunGCode::run() {
  if (m_running || !m_machine) return;
  // The line break keeps the suffix a line of its own when the program lacks a final one.
  const QString text = m_gcode + QLatin1Char('\n') + m_suffix;
  m_running = true;
  emit runningChanged(true);
  // If run 1 is aborted and run 2 started, the late mark of run 1 carries id 1, not 2, and is
  // ignored.
  const quint64 id = ++m_runId;
  const int flags = m_runInModalSandbox ? OMachineRunnable::Sandbox | OMachineRunnable::CompletionMark
                                        : OMachineRunnable::CompletionMark;
  QPointer<ORunGCode> self(this);
  // Flattened after rendering, since the variables' values can bring in parentheses.
  const QString program = withFlatComments(OTemplatedRunnable::render(text, m_vars));
  auto job = std::make_unique<OMachineRunnable>(program, OMachineRunnable::defaultJobState(), flags, [self, id] {
    if (self && self->m_running && self->m_runId == id) emit self->finished();
  });
  job->setModalState(m_machine->gcodeState()->canonicalState());
  m_machine->enqueueRunnable(std::move(job), OTinyG::kCommandPriority);
}

void ORunGCode::stop() {
  m_running = false;
  emit runningChanged(false);
}

// A run waiting for its mark would otherwise wait forever: the driver drops
// such jobs without a word when the port closes.
void ORunGCode::onConnectedChanged(bool connected) {
  if (connected) return;
  // Tested before abort is emitted, because stop() clears m_running.
  if (m_running && m_machine)
    m_machine->tinyg()->tinygState()->setErrorMessage(
        tr("The connection to the machine was lost, so the running program was stopped."));
  emit abort();
}

void ORunGCode::setMachine(OQuarvelin* machine) {
  if (machine == m_machine) return;
  if (m_machine) {
    disconnect(m_machine, nullptr, this, nullptr);
    disconnect(m_machine->machineState(), nullptr, this, nullptr);
  }
  m_machine = machine;
  if (machine) {
    connect(machine, &OQuarvelin::canceled, this, &ORunGCode::abort);
    connect(machine->machineState(), &OMachineState::estopChanged, this, &ORunGCode::abort);
    connect(machine->machineState(), &OMachineState::connectedChanged, this, &ORunGCode::onConnectedChanged);
  }
  emit machineChanged(machine);
}

void ORunGCode::setGcode(const QString& gcode) {
  if (gcode == m_gcode) return;
  if (!m_file.isEmpty()) {
    // Forgetting the path also lets setFile() load the same file again, which it otherwise skips
    // as unchanged.
    m_file.clear();
    emit fileChanged(QString());
  }
  m_gcode = gcode;
  emit gcodeChanged(gcode);
}

void ORunGCode::setFile(const QString& path) {
  if (path == m_file) return;
  m_file = path;
  QByteArray bytes;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  const int zero = bytes.indexOf('\0');
  if (zero >= 0) bytes.truncate(zero);
  m_gcode = QString::fromUtf8(bytes);
  emit gcodeChanged(m_gcode);
  emit fileChanged(path);
}

void ORunGCode::setSuffix(const QString& suffix) {
  if (suffix == m_suffix) return;
  m_suffix = suffix;
  emit suffixChanged(suffix);
}

void ORunGCode::setVars(const QVariantMap& vars) {
  if (vars == m_vars) return;
  m_vars = vars;
  emit varsChanged(vars);
}

void ORunGCode::setRunInModalSandbox(bool b) {
  if (b == m_runInModalSandbox) return;
  m_runInModalSandbox = b;
  emit runInModalSandboxChanged(b);
}
