#include "link/OMachineRunnable.h"

#include "link/OLinkLogging.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <atomic>
#include <cmath>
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

// The words of a G-code line, comments left out; letters in upper case.
struct LineWords {
  std::vector<double> g;
  bool hasA = false;
  bool hasZ = false;
  double z = 0;

  bool hasG(double code) const {
    for (double value : g)
      if (std::abs(value - code) < 0.001) return true;
    return false;
  }
};

LineWords wordsOf(const QString& line) {
  LineWords words;
  int depth = 0;
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line.at(i);
    if (c == QLatin1Char('(')) ++depth;
    else if (c == QLatin1Char(')') && depth > 0) --depth;
    if (depth > 0 || c == QLatin1Char(')')) continue;
    if (c == QLatin1Char(';')) break;
    if (!c.isLetter()) continue;
    int end = i + 1;
    while (end < line.size() && (line.at(end).isDigit() || line.at(end) == QLatin1Char('.') ||
                                 line.at(end) == QLatin1Char('-') || line.at(end) == QLatin1Char('+')))
      ++end;
    bool ok = false;
    const double value = line.mid(i + 1, end - i - 1).toDouble(&ok);
    const QChar letter = c.toUpper();
    if (letter == QLatin1Char('G') && ok) words.g.push_back(value);
    else if (letter == QLatin1Char('A')) words.hasA = true;
    else if (letter == QLatin1Char('Z')) {
      words.hasZ = true;
      words.z = ok ? value : std::nan("");
    }
    i = end - 1;
  }
  return words;
}

// An A word that moves the axis: with a motion word, and not one of the
// codes that take axis words as data (offsets, stored or set positions).
bool turnsAxis(const LineWords& words) {
  if (!words.hasA) return false;
  static const double kData[] = {10, 28.1, 28.3, 30.1, 92, 92.1, 92.2, 92.3};
  for (double code : kData)
    if (words.hasG(code)) return false;
  static const double kMotion[] = {0, 1, 2, 3, 28, 28.2, 30, 38.2, 38.3, 38.4, 38.5};
  for (double code : kMotion)
    if (words.hasG(code)) return true;
  return false;
}

bool liftsTool(const LineWords& words) {
  return words.hasG(53) && (words.hasG(0) || words.hasG(1)) && words.hasZ && words.z == 0;
}

// Puts the lift before each line that turns the axis with the tool not
// known to be at machine Z 0 within these lines.
void liftBeforeTurns(std::vector<OMachineRunnable::LineTuple>& lines) {
  bool lifted = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != OMachineRunnable::GCode) continue;
    const LineWords words = wordsOf(lines[i].text);
    if (turnsAxis(words) && !lifted) {
      lines.insert(lines.begin() + i, {OMachineRunnable::kLiftLine + QLatin1Char('\n'), OMachineRunnable::GCode});
      ++i;
      lifted = true;
    }
    if (liftsTool(words)) lifted = true;
    else if (words.hasZ) lifted = false;
  }
}

// Splits the text into lines and cleans each up: blanks and control
// characters go as their kind says.
std::vector<OMachineRunnable::LineTuple> cleanedLines(const QString& text, bool& hasGCode) {
  static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]"));
  static const QRegularExpression dropped(QStringLiteral("[^%1]").arg(kKeptControlCharacters));
  std::vector<OMachineRunnable::LineTuple> lines;
  for (const QString& part : text.split(lineBreaks, Qt::SkipEmptyParts)) {
    QString line = part.simplified();
    OMachineRunnable::LineKind kind = OMachineRunnable::lineKind(line);
    if (kind == OMachineRunnable::Json) line = withoutBlanksOutsideStrings(line);
    else if (kind != OMachineRunnable::Comment && kind != OMachineRunnable::Message)
      line = withoutBlanksBeforeComment(line);
    if (line.isEmpty()) continue;
    if (kind == OMachineRunnable::GCode || kind == OMachineRunnable::Message) hasGCode = true;
    if (kind == OMachineRunnable::Control) line.remove(dropped);
    lines.push_back({line + QLatin1Char('\n'), kind});
  }
  liftBeforeTurns(lines);
  return lines;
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

const QString OMachineRunnable::kLiftLine = QStringLiteral("G53G0Z0");

OMachineRunnable::OMachineRunnable(const QString& text, const qvd::CanonicalMachineState& state,
                                   int flags, Callback callback)
    : callback(std::move(callback)), m_flags(flags), m_jobState(state), m_markId(nextMarkId()) {
  m_lines = cleanedLines(text, m_hasGCode);
  if (m_lines.empty()) qCWarning(lcJob) << "Job constructed with zero lines.";
}

void OMachineRunnable::setLeadIn(const QString& text) {
  bool gcode = false;
  m_leadIn = cleanedLines(text, gcode);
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
  return static_cast<std::uint32_t>(m_leadIn.size()) + bodyLineCount() + ((m_flags & Sandbox) ? 2 : 0) +
         ((m_flags & CompletionMark) ? 1 : 0);
}

OMachineRunnable::LinePosition OMachineRunnable::lineSource(std::uint32_t index) const {
  if (index >= totalLines()) return {};
  const auto leadIn = static_cast<std::uint32_t>(m_leadIn.size());
  if (index < leadIn) return {LeadIn, index};
  index -= leadIn;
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
    case LeadIn:
      return m_leadIn.at(position.bodyIndex);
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
