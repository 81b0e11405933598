#include "link/OMachineRunnable.h"

#include "link/OLinkLogging.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <atomic>
#include <sstream>

namespace {

// The real-time characters a control line keeps.
const QString kKeptControlCharacters = QStringLiteral("!%~");
constexpr QChar kCancel(0x18);

// Marks go to the controller as text or as an M100 number, which the
// firmware may read as a 32-bit value, so they stay positive 31-bit numbers.
// A counter from a random start never repeats among the jobs in flight and
// differs from whatever an earlier run left in a controller.
QString nextMarkId() {
  constexpr quint32 kMarkRange = 0x7fffffff;
  static std::atomic<quint32> counter{QRandomGenerator::system()->generate()};
  return QString::number(counter.fetch_add(1) % kMarkRange + 1);
}

// Blanks go up to the first "(": what follows is a comment and stays as written.
QString withoutBlanksBeforeComment(const QString& line) {
  int comment = line.indexOf(QLatin1Char('('));
  if (comment < 0) return QString(line).remove(QLatin1Char(' '));
  return line.left(comment).remove(QLatin1Char(' ')) + line.mid(comment);
}

// Blanks between JSON tokens go; blanks inside string values are data.
QString withoutBlanksOutsideStrings(const QString& line) {
  QString result;
  result.reserve(line.size());
  bool inString = false;
  bool escaped = false;
  for (QChar c : line) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == QLatin1Char('\\')) escaped = true;
      else if (c == QLatin1Char('"')) inString = false;
    } else if (c == QLatin1Char('"')) {
      inString = true;
    } else if (c == QLatin1Char(' ')) {
      continue;
    }
    result.append(c);
  }
  return result;
}

QString printedBlocks(const std::vector<qvd::GCodeBlock>& blocks) {
  std::ostringstream out;
  for (qvd::GCodeBlock block : blocks) {
    block.line_number = -2;  // with no N word either, the printer writes no N
    block.set_n_number(-1);
    out << block;
  }
  return QString::fromStdString(out.str());
}

}  // namespace

OMachineRunnable::OMachineRunnable(const QString& text, const qvd::CanonicalMachineState& state,
                                   int flags, Callback callback)
    : callback(std::move(callback)), m_flags(flags), m_jobState(state), m_markId(nextMarkId()) {
  static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]"));
  static const QRegularExpression dropped(QStringLiteral("[^%1]").arg(kKeptControlCharacters));
  for (const QString& part : text.split(lineBreaks, Qt::SkipEmptyParts)) {
    QString line = part.simplified();
    LineKind kind = lineKind(line);
    if (kind == Json) line = withoutBlanksOutsideStrings(line);
    else if (kind != Comment && kind != Message) line = withoutBlanksBeforeComment(line);
    if (line.isEmpty()) continue;
    if (kind == GCode || kind == Message) m_hasGCode = true;
    if (kind == Control) line.remove(dropped);
    m_lines.push_back({line + QLatin1Char('\n'), kind});
  }
  if (m_lines.empty()) qCWarning(lcJob) << "Job constructed with zero lines.";
}

OMachineRunnable::OMachineRunnable(const QString& text, int flags, Callback callback)
    : OMachineRunnable(text, defaultJobState(), flags, std::move(callback)) {}

OMachineRunnable::~OMachineRunnable() = default;

const qvd::CanonicalMachineState& OMachineRunnable::defaultJobState() {
  static const qvd::CanonicalMachineState state = [] {
    qvd::CanonicalMachineState s;
    s.active_fixture = 1;  // G55
    return s;
  }();
  return state;
}

std::uint32_t OMachineRunnable::bodyLineCount() const { return static_cast<std::uint32_t>(m_lines.size()); }

OMachineRunnable::LineTuple OMachineRunnable::bodyLine(std::uint32_t index) const {
  return m_lines.at(index);
}

OMachineRunnable::LineKind OMachineRunnable::lineKind(const QString& line) {
  if (line.isEmpty()) return Empty;
  const QChar first = line.front();
  if (first == QLatin1Char('{')) return Json;
  if (first == QLatin1Char('!') || first == QLatin1Char('%') || first == QLatin1Char('~') || first == kCancel)
    return Control;
  if (first == QLatin1Char('(')) {
    const QString head = line.left(5).toUpper();
    if (line.size() > 4 && (head == QLatin1String("(MSG@") || head == QLatin1String("(MSG,"))) return Message;
    return Comment;
  }
  return GCode;
}

std::uint32_t OMachineRunnable::totalLines() const {
  return bodyLineCount() + ((m_flags & Sandbox) ? 2 : 0) + ((m_flags & CompletionMark) ? 1 : 0);
}

OMachineRunnable::LinePosition OMachineRunnable::lineSource(std::uint32_t index) const {
  if (index >= totalLines()) return {};
  const std::uint32_t body = bodyLineCount();
  const bool sandbox = m_flags & Sandbox;
  if ((m_flags & CompletionMark) && index == body + (sandbox ? 2 : 0)) return {Mark};
  if (!sandbox) return {Body, index};
  if (index == 0) return {SandboxEntry};
  if (index == body + 1) return {SandboxExit};
  return {Body, index - 1};
}

OMachineRunnable::LineTuple OMachineRunnable::sandboxLine(const qvd::CanonicalMachineState& state,
                                                          const char* note) const {
  return {printedBlocks(qvd::state_to_blocks(state, qvd::kStateAll)) + QLatin1String(note), GCode};
}

OMachineRunnable::LineTuple OMachineRunnable::lineAt(std::uint32_t index) const {
  const LinePosition position = lineSource(index);
  switch (position.source) {
    case SandboxEntry:
      return sandboxLine(m_jobState, " (starting sandbox)\n");
    case SandboxExit:
      return sandboxLine(m_restoreState, " (exiting sandbox)\n");
    case Body:
      return bodyLine(position.bodyIndex);
    case Mark:
      // The writer turns a Message line into the controller's mark form.
      if (m_hasGCode) return {m_markId, Message};
      return {QStringLiteral("{\"msg\":\"@mark:%1\"}\n").arg(m_markId), Json};
    case Invalid:
      break;
  }
  qCWarning(lcJob) << "Invalid line source.";
  return {QStringLiteral("\n"), GCode};
}

QDebug operator<<(QDebug debug, const OMachineRunnable& job) {
  QDebugStateSaver saver(debug);
  debug.nospace().noquote() << "OMachineRunnable(";
  if (!job.label.isEmpty()) debug << job.label;
  else if (!job.verificationJob.isNull())
    debug << static_cast<const void*>(job.verificationJob.getWorkplan());
  else if (job.totalLines() > 0) debug << job.lineAt(0).text.trimmed();
  debug << " lines: " << job.totalLines() << ')';
  return debug;
}

QDebug operator<<(QDebug debug, const OMachineRunnable::UPtr& job) {
  if (!job) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "OMachineRunnable::UPtr(nullptr)";
    return debug;
  }
  return debug << *job;
}
