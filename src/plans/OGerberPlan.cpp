/*
 * Finds the files of a Gerber board and reads them into the regions the board plan works on. A
 * change of the plan's file URL records the top file and a guessed companion for each other kind
 * in the layer list. Later loadBoard() reads the top layer from the plan's URL and the rest from
 * that list, so edits made in between count. Unreadable or empty required layers throw, which
 * OPCBPlan::load() turns into a failure message.
 */
#include "plans/OGerberPlan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

#include "geode/exact/offset.h"
#include "geode/exact/split.h"
#include "geometry/arc_transforms.h"
#include "geometry/region_operations.h"
#include "import/excellon_reader.h"
#include "import/gerber_reader.h"
#include "plans/OGerberFileListModel.h"
#include "plans/PlansLogging.h"

namespace {

using Region = geode::Nested<geode::CircleArc>;

// 0.01 inch around the copper when the board has no outline file.
constexpr double kBoundsMargin = 0.254;
// Passed negated to offset_arcs, so the outline moves inward by this much.
constexpr double kOutlineShrink = 0.01;

// The file name up to its first ".".
QString baseName(const QString& fileName) { return fileName.left(fileName.indexOf(QLatin1Char('.'))); }

// A layer named as the user knows it: a reopened workspace reads its files
// from the cache folder its bundle was unpacked to.
QString layerName(const QUrl& url) { return url.fileName(); }

// Puts the file name on a line of its own below the text. The type matters: OPCBPlan::load()
// catches std::runtime_error.
std::runtime_error layerError(const QString& text, const QUrl& url) {
  return std::runtime_error((text + QLatin1Char('\n') + layerName(url)).toStdString());
}

}  // namespace

OGerberPlan::OGerberPlan(QObject* parent) : OPCBPlan(parent), m_extraFileUrls(new OGerberFileListModel(this)) {
  connect(this, &OPlan::fileUrlChanged, this, &OGerberPlan::findCompanionLayers);
}

OGerberPlan::~OGerberPlan() = default;

bool OGerberPlan::isGerberTopSuffix(const QString& suffix) {
  return suffix == QLatin1String("gbr") || suffix == QLatin1String("gtl") || suffix == QLatin1String("cmp");
}

bool OGerberPlan::isGerberTopFile(const QUrl& url) {
  if (!url.isLocalFile())
    return false;
  const QString name = QFileInfo(url.toLocalFile()).fileName();
  // The suffix starts after the last dot, so "board.top.GTL" gives "gtl". Without a dot
  // lastIndexOf returns -1 and the whole name is compared.
  return isGerberTopSuffix(name.mid(name.lastIndexOf(QLatin1Char('.')) + 1).toLower());
}

void OGerberPlan::findCompanionLayers() {
  // The top file goes first, so that the companions announced next already show paths relative to
  // its folder.
  m_extraFileUrls->set(Top, fileUrl());
  pickCompanionFile(Bottom, {QStringLiteral("*.gbl")});
  pickCompanionFile(Holes, {QStringLiteral("*.drl"), QStringLiteral("*.txt")});
  pickCompanionFile(Outline, {QStringLiteral("*.gko"), QStringLiteral("*.gm*"), QStringLiteral("*.outline")});
  qCDebug(lcPlans) << "gerber" << fileUrl() << ": found extra URLs" << m_extraFileUrls->files();
}

void OGerberPlan::pickCompanionFile(FileType type, const QStringList& patterns) {
  const QFileInfo top(fileUrl().toLocalFile());
  // Linux names differ by case: match without it, and order by name with
  // case ignored, the exact name breaking ties so that the pick is always
  // the same.
  QVector<QRegularExpression> wildcards;
  // The converted wildcard is anchored to the whole name: "*.gbl" takes "board.GBL" but not
  // "board.gbl.bak".
  for (const QString& pattern : patterns)
    wildcards << QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
  QFileInfoList matches;
  for (const QFileInfo& entry : top.dir().entryInfoList(QDir::Files | QDir::Hidden)) {
    const QString name = entry.fileName();
    if (std::any_of(wildcards.begin(), wildcards.end(),
                    [&](const QRegularExpression& wildcard) { return wildcard.match(name).hasMatch(); }))
      matches << entry;
  }
  // "Board.drl" and "board.drl" compare equal with case ignored; the exact comparison then puts
  // "Board.drl" first.
  std::sort(matches.begin(), matches.end(), [](const QFileInfo& a, const QFileInfo& b) {
    const int folded = a.fileName().compare(b.fileName(), Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.fileName() < b.fileName();
  });
  // A single match is taken whatever its name. Among several, those sharing the top file's base
  // name win: for "board.gtl", "board.drl" is preferred to "alt.drl" although it sorts later. This
  // comparison does respect case. If none shares the base name, all stay and the first in order is
  // taken.
  if (matches.size() > 1) {
    const QString topBase = baseName(top.fileName());
    QFileInfoList sameBase;
    for (const QFileInfo& entry : qAsConst(matches))
      if (baseName(entry.fileName()) == topBase)
        sameBase << entry;
    if (!sameBase.isEmpty())
      matches = sameBase;
  }
  m_extraFileUrls->set(type, matches.isEmpty() ? QUrl() : QUrl::fromLocalFile(matches.first().absoluteFilePath()));
}

OPCBPlan::BoardRegions OGerberPlan::loadBoard() {
  BoardRegions board;
  board.topTraces = loadLayer(Top, fileUrl());
  board.bottomTraces = loadOptionalLayer(Bottom);
  // Set before the outline is added to the copper, from the bottom layer alone. A chosen bottom
  // file without data never gets here, since loadLayer() throws for it.
  board.hasBottomTraces = !board.bottomTraces.empty();
  board.outline = loadOutline();
  // Must follow both copper layers, whose boxes make up the replacement outline, and come before
  // the outline is joined with the top copper.
  if (board.outline.empty()) {
    board.outline = outlineFromBounds(board.topTraces, board.bottomTraces);
    addBoardWarning(QStringLiteral(
        "No outline file was chosen, so the board is taken as the copper's bounding box grown by 0.254 mm and is "
        "cut out along that rectangle. To cut it out along its edge, open the board again and choose its outline "
        "layer (the edge cuts, such as a .gko or .gm1 file) as Outline in the Choose Gerber Files dialog."));
  }
  // Outline and copper together: what is covered twice is the copper on
  // the board.
  board.topTraces = geode::split_circle_arcs(geode::concatenate(board.outline, board.topTraces), 1);
  board.holes = loadOptionalLayer(Holes);
  // Holes run clockwise, opposite to the outline that loadOutline() turns counterclockwise.
  qvd::orient_arcs_cw(board.holes);
  // A drill file without holes has its reader's own warning.
  if (m_extraFileUrls->url(Holes).isEmpty())
    addBoardWarning(QStringLiteral(
        "No drill file was chosen, so no holes will be drilled. To drill them, open the board again and choose its "
        "drill file (such as a .drl or .txt file) as Holes in the Choose Gerber Files dialog."));
  return board;
}

Region OGerberPlan::loadLayer(FileType type, const QUrl& url) {
  const std::string path = QFile::encodeName(url.toLocalFile()).toStdString();
  const qvd::ImportedLayer layer = type == Holes ? qvd::read_excellon_file(path, qvd::kMillimetreFlag)
                                                 : qvd::read_gerber_file(path, qvd::kMillimetreFlag);
  if (!layer.error.empty())
    throw layerError((type == Holes ? QStringLiteral("The drill file could not be read: ")
                                    : QStringLiteral("The Gerber file could not be read: ")) +
                         QString::fromStdString(layer.error),
                     url);
  // Only a drill file may be empty; the board then simply has no holes.
  if (type != Holes && layer.arcs.total_size() == 0)
    throw layerError(QStringLiteral("A gerber file layer did not have any data."), url);
  addReaderWarnings(layerName(url), layer.warnings);
  return layer.arcs;
}

Region OGerberPlan::loadOptionalLayer(FileType type) {
  const QUrl url = m_extraFileUrls->url(type);
  return url.isEmpty() ? Region() : loadLayer(type, url);
}

Region OGerberPlan::loadOutline() {
  Region region = loadOptionalLayer(Outline);
  // Returned as it is, so that loadBoard() can fall back to the copper's bounds.
  if (region.empty())
    return region;
  // With every contour counterclockwise, overlapping strokes add to the coverage count instead of
  // cancelling out, which the two splits below rely on.
  qvd::orient_arcs_ccw(region);
  // Outlines are often drawn as strokes that overlap at their corners; the
  // area covered many times is no part of the board.
  const Region covered = geode::split_circle_arcs(region, 0);
  // An area covered twice, as at a stroke's corner, is in covered but not in deep, so it stays.
  // One covered four times is in both and is subtracted.
  const Region deep = geode::split_circle_arcs(region, 3);
  return geode::offset_arcs(qvd::subtract_arcs(covered, deep), -kOutlineShrink);
}

Region OGerberPlan::outlineFromBounds(const Region& a, const Region& b) {
  geode::Box2 box = qvd::arcs_bounding_box(a);
  box.enlarge(qvd::arcs_bounding_box(b));
  // Copper from (0, 0) to (50, 30) gives a rectangle from (-0.254, -0.254) to (50.254, 30.254).
  const geode::Vec2 lo = box.min - geode::Vec2(kBoundsMargin, kBoundsMargin);
  const geode::Vec2 hi = box.max + geode::Vec2(kBoundsMargin, kBoundsMargin);
  Region outline;
  outline.append_empty();
  // The corners run counterclockwise from the lower left, the same direction as an outline read
  // from a file. The 0 makes each edge straight.
  for (const geode::Vec2& corner : {lo, geode::Vec2(hi.x, lo.y), hi, geode::Vec2(lo.x, hi.y)})
    outline.append_to_back(geode::CircleArc(corner, 0));
  return outline;
}
