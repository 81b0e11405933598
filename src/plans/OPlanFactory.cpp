// Which plan reads which file: the one place that recognises file types.
#include <QDir>
#include <QFileInfo>

#include "plans/ODownloadingPlan.h"
#include "plans/OEaglePlan.h"
#include "plans/OGCodePlan.h"
#include "plans/OGerberPlan.h"
#include "plans/OPlan.h"
#include "plans/OSTLPlan.h"
#include "plans/OSVGPlan.h"
#include "plans/PlansLogging.h"

// Maps a file's URL to the plan object that can read it, in two lookups: the URL gives a
// lower-case suffix, and the suffix gives a numeric kind. createFromUrl then uses that kind to
// pick the class to build, while canImportUrl stops at the number. No state is kept between calls,
// and the file itself is not opened here.
QString OPlan::fileTypeOfUrl(const QUrl& url) {
  // The path alone: a query such as "?dl=1" is not part of the file name.
  const QString path = url.path();
  // Without a dot, lastIndexOf returns -1, so mid(0) yields the whole path; "/jobs/Part.v2.STL"
  // yields "stl".
  return path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
}

int OPlan::isImportableType(const QString& type) {
  if (type == QLatin1String("nc") || type == QLatin1String("gcode") || type == QLatin1String("tap"))
    return 1;
  if (type == QLatin1String("brd"))
    return 2;
  if (OGerberPlan::isGerberTopSuffix(type))
    return 3;
  if (type == QLatin1String("svg"))
    return 4;
  if (type == QLatin1String("kxm"))
    return 6;
  if (type == QLatin1String("stl"))
    return 5;
  return 0;
}

QString unrecognizedFileTypeText(const QUrl& url) {
  const QString shown = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
  return QStringLiteral("Korvex Tools doesn't recognize the type of this file (%1). It opens G-code programs (.nc, "
                        ".gcode, .tap), EAGLE boards (.brd), Gerber top layers (.gbr, .gtl, .cmp), SVG drawings "
                        "(.svg), STL models (.stl) and saved jobs and projects (.kxm, .kxp).")
      .arg(shown);
}

// Gives 0 for "json", although createFromUrl does build a plan for that suffix.
int OPlan::canImportUrl(const QUrl& url) { return isImportableType(fileTypeOfUrl(url)); }

OPlan* OPlan::createFromUrl(const QUrl& url, QObject* parent) {
  const QString type = fileTypeOfUrl(url);
  const int code = isImportableType(type);
  // Metadata of a remote design, local or not, and any remote design file
  // are fetched first.
  if (type == QLatin1String("json"))
    return new ODownloadingPlan(url, parent);
  // An unknown remote type gives null without the log line that a local one gets.
  if (!url.isLocalFile())
    return code != 0 ? new ODownloadingPlan(url, parent) : nullptr;
  OPlan* plan = nullptr;
  switch (code) {
    case 1:
      plan = new OGCodePlan(parent);
      break;
    case 2:
      plan = new OEaglePlan(parent);
      break;
    case 3:
      plan = new OGerberPlan(parent);
      break;
    case 4:
      plan = new OSVGPlan(parent);
      break;
    case 5:
      plan = new OSTLPlan(parent);
      break;
    // Kind 6 has no case above, so a local .kxm ends here with null, just as kind 0 does.
    default:
      qCWarning(lcPlans) << "Cannot import unknown file type";
      return nullptr;
  }
  plan->setFileUrl(url);
  // The name keeps its suffix: "/jobs/part.nc" becomes "part.nc".
  plan->setName(QFileInfo(url.toLocalFile()).fileName());
  return plan;
}
