#include "plans/OGCodePlan.h"

#include <QHash>
#include <QMap>
#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <string_view>

#include "frame/BackgroundWork.h"
#include "geode/core/error.h"
#include "libraries/OMillToolLibrary.h"
#include "motion/dropped_line.h"
#include "motion/gcode_parser.h"
#include "motion/gcode_text.h"
#include "motion/missing_feed.h"

namespace {

// How many skipped lines are named one by one before the rest are counted.
constexpr int kSkippedLinesNamed = 5;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Follows the parenthesised comments of G-code text, character by character;
// a line end closes any comment left open.
class CommentDepth {
 public:
  // Whether c, the next character, lies outside every comment.
  bool outside(char c) {
    if (c == '(')
      m_depth++;
    else if (c == ')' && m_depth > 0)
      m_depth--;
    else if (c == '\n')
      m_depth = 0;
    else
      return m_depth == 0;
    return false;
  }

 private:
  int m_depth = 0;
};

// Removes every M30 word: not when a digit follows (M300) nor inside a comment.
QByteArray withoutProgramEnds(const QByteArray& data) {
  QByteArray out;
  out.reserve(data.size());
  CommentDepth comments;
  for (int i = 0; i < data.size(); i++) {
    const char c = data[i];
    const bool programEnd = comments.outside(c) && c == 'M' && data.mid(i, 3) == "M30" &&
                            !(i + 3 < data.size() && isDigit(data[i + 3])) && !(i > 0 && std::isalpha(uchar(data[i - 1])));
    if (programEnd) {
      i += 2;
      continue;
    }
    out += c;
  }
  return out;
}

// The end of the tool comment starting at `from`: its ")\n" or ")\r\n".
int toolCommentEnd(const QByteArray& data, int from) {
  const int lf = data.indexOf(")\n", from);
  const int crlf = data.indexOf(")\r\n", from);
  if (crlf >= 0 && (lf < 0 || crlf < lf))
    return crlf;
  return lf;
}

}  // namespace

OGCodePlan::OGCodePlan(QObject* parent) : OPlan(parent) {
  connect(tools(), &OToolListModel::mapped, this, &OGCodePlan::onToolMapped);
}

bool OGCodePlan::isOlderExport(const QByteArray& data) {
  return data.startsWith("(<QVD>)") && !data.contains("(Export version:");
}

QByteArray OGCodePlan::rewriteOlderExport(const QByteArray& data) {
  QByteArray text = withoutProgramEnds(data);
  text.replace("(MSG@end)", "");
  QHash<QByteArray, int> numbers;
  int position = 0;
  while ((position = text.indexOf("(tool: ", position)) >= 0) {
    const int end = toolCommentEnd(text, position);
    const QByteArray key = text.mid(position, (end >= 0 ? end : text.size() - 1) - position);
    const int number = numbers.value(key, numbers.size() + 1);
    numbers.insert(key, number);
    const QByteArray change = "\nT" + QByteArray::number(number) + "M6\n";
    text.insert(position, change);
    position += change.size() + (end >= 0 ? end - position + 1 : key.size());
  }
  return text;
}

bool OGCodePlan::load() {
  setProgress(0);
  const QUrl url = fileUrl();
  // A long program takes a while to read and parse: the window keeps drawing.
  std::optional<ParsedProgram> parsed;
  try {
    parsed = runInBackground(url.fileName(), [url]() -> std::optional<ParsedProgram> {
      const QByteArray bytes = readFileBytes(url);
      if (bytes.isEmpty())
        return std::nullopt;
      return parseProgram(bytes);
    });
  } catch (const geode::InterruptError&) {
    // The application quits: the program is not needed.
  }
  bool loaded = false;
  if (parsed) {
    loaded = takeProgram(std::move(*parsed));
  } else {
    m_skippedLineMessages.clear();
    m_notGCodeText.clear();
    clearWorkplans();
    tools()->clear();
  }
  setProgress(100);
  return loaded;
}

bool OGCodePlan::loadFromByteArray(const QByteArray& data) { return takeProgram(parseProgram(data)); }

OGCodePlan::ParsedProgram OGCodePlan::parseProgram(const QByteArray& data) {
  ParsedProgram parsed;
  std::string_view bytes(data.constData(), size_t(data.size()));
  // Read as G-code, a picture's bytes still make a few "lines" with words
  // that a controller would run.
  if (!qvd::is_plain_text(bytes)) {
    parsed.notGCode = qvd::is_utf16_text(bytes) ? NotGCode::utf16 : NotGCode::binary;
    return parsed;
  }
  // Editors on Windows start UTF-8 text with a byte order mark.
  const std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom)
    bytes.remove_prefix(kUtf8Bom.size());
  const QByteArray text = isOlderExport(data) ? rewriteOlderExport(data) : QByteArray();
  if (!text.isEmpty())
    bytes = std::string_view(text.constData(), size_t(text.size()));
  parsed.blocks = qvd::parse_gcode(bytes, nullptr, &parsed.reports);
  // Lines that are not G-code and none that is: some other text. A file of
  // blank lines or comments alone stays a plan with nothing to mill.
  const bool linesDropped =
      std::any_of(parsed.reports.begin(), parsed.reports.end(),
                  [](const qvd::LineReport& report) { return report.dropped() || report.unlisted_dropped > 0; });
  const bool hasWords = std::any_of(parsed.blocks.begin(), parsed.blocks.end(),
                                    [](const qvd::GCodeBlock& block) { return block.has_words(); });
  if (linesDropped && !hasWords)
    parsed.notGCode = NotGCode::otherText;
  // Nothing to run: no job is offered, not even one that only installs a tool.
  if (!hasWords)
    parsed.blocks.clear();
  return parsed;
}

bool OGCodePlan::takeProgram(ParsedProgram parsed) {
  std::vector<qvd::GCodeBlock>& blocks = parsed.blocks;
  const std::vector<qvd::LineReport>& reports = parsed.reports;
  m_skippedLineMessages.clear();
  m_notGCodeText.clear();
  if (parsed.notGCode != NotGCode::no) {
    const QString file = name().isEmpty() ? QStringLiteral("The file") : QStringLiteral("\u201c%1\u201d").arg(name());
    if (parsed.notGCode == NotGCode::utf16)
      m_notGCodeText = QStringLiteral("%1 is not UTF-8 or ASCII text: it is UTF-16 text. Save it as UTF-8 to open it.")
                           .arg(file);
    else
      m_notGCodeText = QStringLiteral("%1 is not a G-code program: %2.")
                           .arg(file, parsed.notGCode == NotGCode::binary
                                          ? QStringLiteral("it holds binary data, such as a picture or an archive, not text")
                                          : QStringLiteral("none of its lines holds a G-code word"));
    clearWorkplans();
    tools()->clear();
    recalculateWarnings();
    return false;
  }
  int skipped = 0;
  int skippedWithChanges = 0;
  for (const qvd::LineReport& report : reports) {
    // The parser's summing-up report counts the dropped lines it left unlisted.
    if (report.unlisted_dropped) {
      skipped += report.unlisted_dropped;
      skippedWithChanges += report.unlisted_dropped_with_changes;
      continue;
    }
    if (!report.dropped())
      continue;
    if (++skipped > kSkippedLinesNamed) {
      skippedWithChanges += !report.lost_changes.empty();
      continue;
    }
    m_skippedLineMessages << skippedLineMessage(report);
  }
  if (skipped > kSkippedLinesNamed) {
    QString text = QStringLiteral("%1 more lines were skipped").arg(skipped - kSkippedLinesNamed);
    if (skippedWithChanges)
      text += QStringLiteral(", %1 of them with moves or modal changes. Without them the rest of the program "
                             "would run differently, so it is not milled")
                  .arg(skippedWithChanges);
    text += QLatin1Char('.');
    m_skippedLineMessages << OPlanMessage(skippedWithChanges ? OPlanMessage::Failure : OPlanMessage::Warning, text, this);
  }

  // Refused on opening, as the controller would refuse the move and each
  // one after it that has no feed rate either.
  if (const std::optional<qvd::FeedlessMove> feedless = qvd::first_feedless_move(blocks))
    m_skippedLineMessages << feedlessMoveMessage(blocks[feedless->index], feedless->missing);

  QMap<int, QUuid> assignedTools;
  for (OWorkplan* workplan : workplans())
    if (!assignedTools.contains(workplan->toolNumber()))
      assignedTools.insert(workplan->toolNumber(), workplan->tool());
  clearWorkplans();
  tools()->clear();

  QList<int> toolNumbers;
  for (OWorkplan* workplan : workplansFromProgram(std::move(blocks))) {
    const int number = workplan->toolNumber();
    if (assignedTools.contains(number))
      workplan->setTool(assignedTools.value(number));
    else
      assignedTools.insert(number, QUuid());
    appendWorkplan(workplan);
    if (!toolNumbers.contains(number))
      toolNumbers << number;
  }
  for (int number : qAsConst(toolNumbers)) {
    OToolListModel::Entry entry;
    entry.key = number;
    // A program without a T word has no tool number to show (-1).
    entry.display = number < 0 ? QStringLiteral("Tool (the program names none)") : QStringLiteral("T%1").arg(number);
    tools()->addEntry(entry);
    const QUuid uuid = assignedTools.value(number);
    OMillTool* tool = uuid.isNull() ? nullptr : OMillToolLibrary::instance()->toolForUuid(uuid);
    tools()->setMapping(number, tool);
  }
  recalculateWarnings();
  return true;
}

OPlanMessage OGCodePlan::skippedLineMessage(const qvd::LineReport& report) {
  QString text = QStringLiteral("Line %1 was skipped: %2")
                     .arg(report.line_number + 1)
                     .arg(QString::fromStdString(report.errors.front()));
  if (report.lost_changes.empty())
    return OPlanMessage(OPlanMessage::Warning, text + QLatin1Char('.'), this);
  // A lost move leaves every later one elsewhere; a lost modal change (units,
  // plane, offset, tool...) changes how the rest runs. Either way the file's
  // program is not the one that would be cut.
  QStringList lost;
  for (const std::string& word : report.lost_changes)
    lost << QString::fromStdString(word);
  text += QStringLiteral("; lost with it: %1. Without it the rest of the program would run differently, so it is "
                         "not milled.")
              .arg(lost.join(QLatin1Char(' ')));
  // Most such words come from a CAM setting: the user is told which.
  const std::string fix = qvd::how_to_export_without(report.lost_changes);
  if (!fix.empty())
    text += QLatin1Char(' ') + QString::fromStdString(fix);
  return OPlanMessage(OPlanMessage::Failure, text, this);
}

OPlanMessage OGCodePlan::feedlessMoveMessage(const qvd::GCodeBlock& block, qvd::MissingFeed missing) {
  qvd::GCodeBlock shown = block;
  shown.set_n_number(-1);
  shown.line_number = -2;  // printed without an N word
  std::ostringstream move;
  move << shown;
  const QString text =
      missing == qvd::MissingFeed::own_in_g93
          ? QStringLiteral("Line %1 is a feed move (%2) in inverse time mode (G93) without a feed rate of its own, "
                           "which the controller needs on every such move, so it would refuse it. Give each feed "
                           "move in G93 its own F, then open the program again.")
          : QStringLiteral("Line %1 is a feed move (%2) without a feed rate: the program sets none before it, so "
                           "the controller would refuse it and every later move would start from a place the "
                           "program does not expect. Set a feed rate (F) before the program's first feed move, "
                           "then open it again.");
  return OPlanMessage(OPlanMessage::Failure,
                      text.arg(block.line_number + 1).arg(QString::fromStdString(move.str()).trimmed()), this);
}

void OGCodePlan::onToolMapped(QVariant key) {
  OMillTool* tool = tools()->toolForKey(key);
  if (!tool)
    return;
  for (OWorkplan* workplan : workplans())
    if (workplan->toolNumber() == key.toInt())
      workplan->setTool(tool->uuid());
}

QString OGCodePlan::cutRefusal() const {
  for (const OPlanMessage& message : m_skippedLineMessages)
    if (message.priority == OPlanMessage::Failure)
      return message.message;
  return OPlan::cutRefusal();
}

void OGCodePlan::recalculateWarnings() {
  OPlan::recalculateWarnings();
  if (!m_notGCodeText.isEmpty())
    messages()->addMessage(OPlanMessage(OPlanMessage::Failure, m_notGCodeText, this));
  for (const OPlanMessage& message : qAsConst(m_skippedLineMessages))
    messages()->addMessage(message);
  if (workplans().isEmpty())
    messages()->addMessage(OPlanMessage(OPlanMessage::Failure, "The file contains no millable data", this));
}
