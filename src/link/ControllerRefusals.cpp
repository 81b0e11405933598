/*
 * Turns a refused line and its status code into a sentence, and tells whether the loss of that
 * line means a lost move. describeRefusedLine names the line and takes the reason from
 * refusalMeaning. isMotionLine is independent of both and leaves the reading of the line to the
 * G-code parser.
 */
#include "link/ControllerRefusals.h"

#include <QByteArray>
#include <QRegularExpression>

#include "motion/gcode_parser.h"

// Each text is a clause without capital or full stop, because describeRefusedLine puts it between
// a colon and the error number.
QString refusalMeaning(int status) {
  // Numbered as the controller family numbers them.
  switch (status) {
    case 100: return QStringLiteral("the controller does not know a name in it");
    case 101: return QStringLiteral("it is malformed");
    case 102: return QStringLiteral("a number in it is malformed");
    case 104: return QStringLiteral("it would change a value the controller only reports");
    case 107: return QStringLiteral("the line is too long for the controller");
    case 111: return QStringLiteral("its JSON is malformed");
    case 130: return QStringLiteral("the controller cannot read a word of it");
    case 131: return QStringLiteral("the controller does not support a G command in it");
    case 132: return QStringLiteral("the controller does not support an M command in it");
    case 153: return QStringLiteral("the move has no feed rate, as none was set before it");
    case 155: return QStringLiteral("the arc cannot be made as it is programmed");
    default: return QStringLiteral("a reason this application does not know");
  }
}

bool isMotionLine(const QString& line) {
  // Held in a variable because constData() points into it during the parse.
  const QByteArray text = line.toUtf8();
  qvd::GCodeBlock block;
  if (!qvd::parse_gcode_line(text.constData(), 0, block)) return true;
  switch (block.command(qvd::GCommandStage::offsets_and_motion)) {
    case qvd::GCommand::G00:
    case qvd::GCommand::G01:
    case qvd::GCommand::G02:
    case qvd::GCommand::G03:
    case qvd::GCommand::G38_2:
    case qvd::GCommand::G28:
    case qvd::GCommand::G30:
      return true;
    // No command of this stage on the line, as in "X10 Y5": the axis words alone continue the
    // motion mode set earlier.
    case qvd::GCommand::noop:
      return block.params.has_motion_words();
    // Another command of this stage is no move, even when the line carries axis words.
    default:
      return false;
  }
}

QString describeRefusedLine(const QString& line, int status) {
  // The N word must come first, in either case and with blanks allowed: "n 44 G01" gives 44. A
  // line without it is named by its text alone.
  static const QRegularExpression kNumber(QStringLiteral(R"(^\s*[Nn]\s*(\d+))"));
  const QString text = line.trimmed();
  const QRegularExpressionMatch number = kNumber.match(text);
  const QString named = number.hasMatch() ? QStringLiteral("line %1, \u201c%2\u201d").arg(number.captured(1), text)
                                          : QStringLiteral("the line \u201c%1\u201d").arg(text);
  return QStringLiteral("%1: %2 (error %3)").arg(named, refusalMeaning(status)).arg(status);
}
