/*
 * Makes input files and drawings for the plan tests and reduces plan messages and traces to
 * comparable values.
 */
#include "plans_test_support.h"

#include <QFile>

TempFile::TempFile(const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly))
    file.write(bytes);
  url = QUrl::fromLocalFile(path);
}

QStringList messageTexts(OPlan& plan, int priority) {
  const QString joined = plan.messages()->joinedMessages(priority, '\n');
  // Splitting an empty string would yield one empty text, so no messages would count as one.
  return joined.isEmpty() ? QStringList() : joined.split('\n');
}

QByteArray rectangleDrawing(double w, double h) {
  // The viewBox repeats the size, so one drawing unit is one millimetre.
  return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1mm' height='%2mm' viewBox='0 0 %1 %2'>"
                        "<rect width='%1' height='%2'/></svg>")
      .arg(w)
      .arg(h)
      .toUtf8();
}

geode::Box3 feedEndsBox(const std::vector<geode::Vec3>& ends, const std::string& kinds) {
  // Stays empty when every move is a traverse.
  geode::Box3 box = geode::Box3::empty_box();
  for (size_t i = 0; i < ends.size() && i < kinds.size(); ++i)
    if (kinds[i] != 'T')
      box.enlarge(ends[i]);
  return box;
}
