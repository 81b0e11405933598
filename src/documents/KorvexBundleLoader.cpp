#include "documents/KorvexBundleLoader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>

#include "documents/BundleKeys.h"
#include "documents/BundleLogging.h"
#include "documents/ODocument.h"
#include "documents/ProjectBundle.h"
#include "frame/BackgroundWork.h"
#include "frame/JsonProperties.h"
#include "geode/core/interrupts.h"
#include "libraries/OLaminateLibrary.h"
#include "libraries/OMillToolLibrary.h"
#include "machine/OMillSetup.h"
#include "plans/OConversationalCAMPlan.h"
#include "plans/OGeneratedPlan.h"
#include "plans/OGerberFileListModel.h"
#include "plans/OGerberPlan.h"
#include "plans/OPCBPlan.h"

using namespace BundleKey;

namespace {

// One folder per process, removed when it ends; each bundle unpacks into a
// numbered folder of its own inside.
QString newBundleFolder() {
  static const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  static const bool made = QDir().mkpath(cache);
  static QTemporaryDir processFolder(cache + "/bundles-XXXXXX");
  static int count = 0;
  if (!made || !processFolder.isValid())
    return {};
  const QString folder = processFolder.filePath(QString::number(++count));
  return QDir().mkpath(folder) ? folder : QString();
}

// A bare file name that stays inside the folder it is joined to.
bool isBareFileName(const QString& name) {
  if (name == QLatin1String(".") || name == QLatin1String(".."))
    return false;
  if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
    return false;
  for (const QChar c : name)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
      return false;
  return true;
}

geode::Vec3 vec3(const QJsonObject& object, const char* x, const char* y, const char* z) {
  return geode::Vec3(object.value(QLatin1String(x)).toDouble(), object.value(QLatin1String(y)).toDouble(),
                     object.value(QLatin1String(z)).toDouble());
}

// An EAGLE board, a drawing or a model, in any case of its suffix: the
// design files whose saved programs a workspace restores.
bool restoresSavedProgram(const QUrl& design) {
  const int kind = OPlan::canImportUrl(design);
  return kind == 2 || kind == 4 || kind == 5;
}

// The plans are opened on the stock saved with them (taken from the bundle,
// or the user's is the same).
bool isOnSavedStock(ODocument* document, const QJsonObject& meta) {
  return stockJson(document->stock()) == meta.value(kStock).toObject();
}

// The operation a stored type names; any other text is facing.
OConversationalCAMPlan::ConversationalCAMType conversationalTypeOf(const QJsonValue& text) {
  const QString name = text.toString();
  for (auto type : {OConversationalCAMPlan::HOLE_USING_HELIXING, OConversationalCAMPlan::RECTANGULAR_POCKET,
                    OConversationalCAMPlan::SLOT})
    if (name == QLatin1String(QMetaEnum::fromType<OConversationalCAMPlan::ConversationalCAMType>().valueToKey(type)))
      return type;
  return OConversationalCAMPlan::FACING;
}

}  // namespace

KorvexBundleLoader::KorvexBundleLoader(QIODevice* device, QObject* parent)
    : QObject(parent), m_device(device), m_zip(std::make_unique<QuaZip>(device)), m_folder(newBundleFolder()) {}

KorvexBundleLoader::~KorvexBundleLoader() = default;

QString KorvexBundleLoader::shownInBundle(const QString& text, const QString& bundleName) const {
  if (m_folder.isEmpty())
    return text;
  // Local paths and file URLs of what was unpacked become the entry names.
  const auto escaped = [](const QString& path) { return QRegularExpression::escape(path); };
  const QRegularExpression unpacked(QStringLiteral("(?:%1|%2|%3)/\\d+/")
                                        .arg(escaped(QUrl::fromLocalFile(m_folder).toString()),
                                             escaped(QUrl::fromLocalFile(m_folder).toString(QUrl::FullyEncoded)),
                                             escaped(m_folder)));
  QString shown = text;
  return shown.replace(unpacked, bundleName + QLatin1Char('/') + kPlanFolder);
}

void KorvexBundleLoader::setLimits(qint64 maxMetaBytes, qint64 maxUnpackedBytes) {
  m_maxMetaBytes = maxMetaBytes;
  m_maxUnpackedBytes = maxUnpackedBytes;
}

bool KorvexBundleLoader::load(ODocument* document) {
  // Whatever stops the load, nothing of it stays on disk.
  const bool loaded = loadBundle(document);
  if (!loaded && !m_folder.isEmpty())
    QDir(m_folder).removeRecursively();
  return loaded;
}

bool KorvexBundleLoader::loadBundle(ODocument* document) {
  if (!m_device->isOpen() && !m_device->open(QIODevice::ReadOnly))
    return fail(QStringLiteral("the file cannot be read (%1)").arg(m_device->errorString()));
  if (m_folder.isEmpty())
    return fail(QStringLiteral("no folder could be made in the cache to unpack it"));
  // A zip's first bytes are kept by a cut: its directory is at the end.
  const bool looksLikeZip = m_device->peek(4) == QByteArrayLiteral("PK\x03\x04");
  if (!m_zip->open(QuaZip::mdUnzip))
    return fail(looksLikeZip ? QStringLiteral("the archive is cut short or damaged (its list of entries cannot be read)")
                             : QStringLiteral("it is not a Korvex Tools bundle (no zip archive)"));
  if (!indexEntries())
    return false;
  const QJsonObject meta = readMeta();
  if (!m_error.isEmpty())
    return false;
  qCDebug(lcBundle) << "Loading environment:" << meta.keys();
  const QJsonValue version = meta.value(kVersion);
  if (!version.isDouble())
    return fail(QStringLiteral("its %1 names no format version").arg(kMetaEntry));
  if (version.toDouble() > kFormatVersion)
    return fail(QStringLiteral("it was saved by a newer version of Korvex Tools (bundle format %1; this version reads "
                               "format %2)")
                    .arg(version.toDouble())
                    .arg(kFormatVersion));
  if (version.toDouble() != kFormatVersion)
    return fail(QStringLiteral("its bundle format %1 is unknown (this version reads format %2)")
                    .arg(version.toDouble())
                    .arg(kFormatVersion));
  if (meta.contains(kPlans) && !meta.value(kPlans).isArray())
    return fail(QStringLiteral("its list of plans is malformed"));
  const int planCount = meta.value(kPlans).toArray().size();
  if (planCount > kMaxPlans) {
    m_refusal = QStringLiteral("This bundle holds %1 plans; Korvex Tools opens at most %2 plans at once.")
                    .arg(planCount)
                    .arg(kMaxPlans);
    return false;
  }
  if (document->useProjectStock())
    applyStockAndFixtures(document, meta);
  const bool loaded = loadPlans(document, meta);
  m_zip->close();
  return loaded;
}

bool KorvexBundleLoader::fail(const QString& reason) {
  if (m_error.isEmpty())
    m_error = reason;
  m_failed = true;
  return false;
}

bool KorvexBundleLoader::indexEntries() {
  // The first entry of a name counts, for "meta.json" as for plan files.
  for (bool more = m_zip->goToFirstFile(); more; more = m_zip->goToNextFile()) {
    const QString name = m_zip->getCurrentFileName();
    if (m_entries.contains(name))
      continue;
    unz64_file_pos position{};
    if (unzGetFilePos64(m_zip->getUnzFile(), &position) != UNZ_OK)
      break;
    m_entries.insert(name, position);
  }
  if (m_zip->getZipError() != UNZ_OK)
    return fail(QStringLiteral("the archive is cut short or damaged (its list of entries cannot be read)"));
  return true;
}

bool KorvexBundleLoader::selectEntry(const QString& name) {
  const auto found = m_entries.constFind(name);
  if (found == m_entries.constEnd())
    return false;
  // QuaZip opens its current file; going to the first marks one as current,
  // the stored position then moves to the entry.
  unz64_file_pos position = *found;
  return m_zip->goToFirstFile() && unzGoToFilePos64(m_zip->getUnzFile(), &position) == UNZ_OK &&
         m_zip->getCurrentFileName() == name;
}

QJsonObject KorvexBundleLoader::readMeta() {
  if (!selectEntry(kMetaEntry)) {
    fail(QStringLiteral("it has no %1, the description of its plans").arg(kMetaEntry));
    return {};
  }
  QuaZipFile entry(m_zip.get());
  const QString tooBig = QStringLiteral("its %1 is larger than %2 MiB").arg(kMetaEntry).arg(m_maxMetaBytes >> 20);
  if (!entry.open(QIODevice::ReadOnly)) {
    fail(QStringLiteral("its %1 cannot be read (the archive is damaged)").arg(kMetaEntry));
    return {};
  }
  if (entry.usize() > m_maxMetaBytes) {
    fail(tooBig);
    return {};
  }
  const QByteArray text = entry.read(m_maxMetaBytes + 1);
  entry.close();
  if (text.size() > m_maxMetaBytes) {
    fail(tooBig);
    return {};
  }
  if (entry.getZipError() != UNZ_OK) {
    fail(QStringLiteral("its %1 is cut short or damaged").arg(kMetaEntry));
    return {};
  }
  const QJsonDocument json = QJsonDocument::fromJson(text);
  if (!json.isObject())
    fail(QStringLiteral("its %1 is no JSON object").arg(kMetaEntry));
  return json.object();
}

QList<QUrl> KorvexBundleLoader::unpack(const QJsonArray& files, const QString& subfolder) {
  const QString target = QDir(m_folder).filePath(subfolder);
  QList<QUrl> urls;
  if (!QDir().mkpath(target)) {
    fail(QStringLiteral("no folder could be made in the cache to unpack it"));
    return {};
  }
  for (const QJsonValue& file : files) {
    const QString name = file.toString();
    if (!file.isString()) {
      fail(QStringLiteral("a plan lists a file name that is not text"));
      return {};
    }
    if (!isBareFileName(name)) {
      qCWarning(lcBundle) << "Refusing the plan file name" << file;
      fail(QStringLiteral("a plan names the file \u201c%1\u201d, which is not a bare file name: a name with folders or a "
                          "drive could write outside the bundle's folder, so it was refused")
               .arg(name));
      return {};
    }
    if (name.isEmpty()) {
      urls << QUrl::fromLocalFile(target);
      continue;
    }
    const QString path = QDir(target).filePath(name);
    const QString problem = extractEntry(kPlanFolder + name, path);
    if (!problem.isEmpty()) {
      // A plan saved planned plans again without its program.
      const bool cachedProgram = urls.size() >= 1 && urls.size() == files.size() - 1 &&
                                 name.endsWith(QLatin1String(".gcode"));
      if (!cachedProgram || m_overAllowance) {
        fail(problem);
        return {};
      }
      qCWarning(lcBundle) << "The cached program" << name << "cannot be used:" << problem;
      m_damagedPrograms.insert(path);
    } else {
      qCDebug(lcBundle) << "Unpacking" << name << "to" << path;
    }
    urls << QUrl::fromLocalFile(path);
  }
  return urls;
}

QString KorvexBundleLoader::extractEntry(const QString& entryName, const QString& target) {
  if (!selectEntry(entryName)) {
    qCWarning(lcBundle) << "The bundle has no entry" << entryName;
    return QStringLiteral("the entry \u201c%1\u201d that a plan names is missing").arg(entryName);
  }
  const QString damaged = QStringLiteral("the entry \u201c%1\u201d is cut short or damaged").arg(entryName);
  QuaZipFile entry(m_zip.get());
  QFile out(target);
  if (!entry.open(QIODevice::ReadOnly))
    return damaged;
  const QString unwritable = QStringLiteral("\u201c%1\u201d could not be written to the cache (%2)");
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return unwritable.arg(entryName, out.errorString());
  const qint64 declared = entry.usize();
  qint64 copied = 0;
  char block[kBundleBlockBytes];
  qint64 count = 0;
  while ((count = entry.read(block, kBundleBlockBytes)) > 0) {
    copied += count;
    m_unpackedBytes += count;
    // A header that understates its entry, or a bundle that unpacks to more
    // than any workspace needs, stops here.
    if (declared >= 0 && copied > declared) {
      qCWarning(lcBundle) << "The entry" << entryName << "is larger than its header says";
      return QStringLiteral("the entry \u201c%1\u201d is larger than its header says (the archive is damaged)")
          .arg(entryName);
    }
    if (m_unpackedBytes > m_maxUnpackedBytes) {
      qCWarning(lcBundle) << "The entry" << entryName << "is larger than allowed";
      m_overAllowance = true;
      return QStringLiteral("it unpacks to more than %1 MiB, more than any workspace needs").arg(m_maxUnpackedBytes >> 20);
    }
    if (out.write(block, count) != count)
      return unwritable.arg(entryName, out.errorString());
  }
  entry.close();
  if (count != 0 || entry.getZipError() != UNZ_OK)
    return damaged;
  if (!out.flush())
    return unwritable.arg(entryName, out.errorString());
  return {};
}

void KorvexBundleLoader::applyStockAndFixtures(ODocument* document, const QJsonObject& meta) {
  if (meta.contains(kStock)) {
    const QJsonObject json = meta.value(kStock).toObject();
    OMillStock stock;
    stock.placement()->setOffset(vec3(json, "xOffset", "yOffset", "zOffset"));
    stock.setSize(vec3(json, "xSize", "ySize", "zSize"));
    stock.placement()->setAnchorRight(json.value(kAnchorRight).toBool());
    stock.placement()->setAnchorBack(json.value(kAnchorBack).toBool());
    stock.placement()->setAnchorCenterYZ(json.value(kAnchorCenterYZ).toBool());
    stock.setZrotation(json.value("zrotation").toDouble());
    stock.setLaminate(OLaminateLibrary::instance()->laminateForUuid(QUuid(json.value("laminate").toString())));
    document->applyProjectStock(&stock);
  }
  if (meta.contains(kCylindricalStock)) {
    const QJsonObject json = meta.value(kCylindricalStock).toObject();
    OCylindricalStock cylinder;
    cylinder.setSize(geode::Vec2(json.value("xSize").toDouble(), json.value("ySize").toDouble()));
    document->applyProjectCylindricalStock(&cylinder);
  }
  OMillSetup* setup = document->setup;
  if (!setup)
    return;
  if (meta.contains(kLpv)) {
    const QJsonObject json = meta.value(kLpv).toObject();
    OLPV lpv(this);
    lpv.setAttached(json.value("attached").toBool());
    if (lpv.attached()) {
      lpv.updateOrigin(json.value("xOrigin").toDouble(), json.value("yOrigin").toDouble());
      lpv.setHorizontal(json.value("horizontal").toBool());
      OLPVGeometry geometry = lpv.geometry();
      geometry.setEndstops(json.value("leftEndstop").toDouble(), json.value("rightEndstop").toDouble(),
                           json.value("bottomEndstop").toDouble(), json.value("topEndstop").toDouble());
      lpv.setLPVGeometry(geometry);
      lpv.recalculateOffsets();
      setup->adoptLPV(&lpv);
    }
  }
  if (meta.contains(kAAxis)) {
    const QJsonObject json = meta.value(kAAxis).toObject();
    OAAxis aaxis(this);
    aaxis.setAttached(json.value("attached").toBool());
    if (aaxis.attached()) {
      aaxis.updateDrawOrigin(json.value("xDrawOrigin").toDouble(), json.value("yDrawOrigin").toDouble(),
                             json.value("zDrawOrigin").toDouble());
      aaxis.updateCenterOrigin(json.value("xCenterOrigin").toDouble(), json.value("yCenterOrigin").toDouble(),
                               json.value("zCenterOrigin").toDouble());
      setup->adoptAAxis(&aaxis);
    }
  }
}

bool KorvexBundleLoader::loadPlans(ODocument* document, const QJsonObject& meta) {
  // Every plan is unpacked before the first is made, each into a folder of
  // its own: a board finds its own layer files there and no one else's.
  QList<QPair<QJsonObject, QList<QUrl>>> unpacked;
  const QJsonArray plans = meta.value(kPlans).toArray();
  // Large design files take long to unpack: the progress shows meanwhile,
  // and the window keeps drawing.
  document->reportBundleProgress(0, plans.size());
  const auto* file = qobject_cast<QFile*>(m_device);
  bool allUnpacked = false;
  try {
    allUnpacked = runInBackground(file ? QFileInfo(file->fileName()).fileName() : QString(), [&] {
      for (int i = 0; i < plans.size(); ++i) {
        geode::check_interrupts();
        const QJsonObject element = plans.at(i).toObject();
        qCDebug(lcBundle) << "Loading plan" << i;
        const QJsonValue files = element.value(kFiles);
        if (!plans.at(i).isObject() || (element.contains(kFiles) && !files.isArray()))
          return fail(QStringLiteral("the description of plan %1 is malformed").arg(i + 1));
        unpacked.append({element, unpack(files.toArray(), QString::number(i))});
        if (m_failed)
          return false;
      }
      return true;
    });
  } catch (const geode::InterruptError&) {
    return fail(QStringLiteral("Korvex Tools quit while it was opened"));
  }
  if (!allUnpacked)
    return false;

  const QJsonArray toolRecords = meta.value(kTools).toArray();
  qCDebug(lcBundle) << "Loading tools" << toolRecords.size();
  for (const QJsonValue& record : toolRecords) {
    if (!record.isObject())
      continue;
    qCDebug(lcBundle) << "Importing " << record.toObject().value(kUuid);
    OMillToolLibrary::instance()->addImportedTool(record.toObject());
  }

  // The plans saved with a program, and whether the bundle restores it.
  struct SavedProgram {
    QPointer<OGeneratedPlan> plan;
    int index;
    bool restorable;
  };
  QList<SavedProgram> saved;
  // Each with why its saved program could not be used (empty: none saved
  // that a bundle restores).
  QList<QPair<QPointer<OGeneratedPlan>, QString>> toPlanAgain;
  for (int i = 0; i < unpacked.size(); ++i) {
    // The first plan's count went out before the unpacking.
    if (i > 0)
      document->reportBundleProgress(i, unpacked.size());
    const auto& [element, urls] = unpacked.at(i);
    qCDebug(lcBundle) << "unpacked plans" << urls;
    if (urls.isEmpty())
      return fail(QStringLiteral("plan %1 lists no files").arg(i + 1));
    QJsonObject properties = element.value(kProperties).toObject();
    properties.remove(kNeedsGCodeRegenerated);
    OPlan* plan = nullptr;
    // Plans without a design file, whose programs are saved under fresh names.
    bool hasNoDesignFile = false;
    if (properties.contains(kConversationalCAMType)) {
      hasNoDesignFile = true;
      plan = document->importConversationalCAMPlan(conversationalTypeOf(properties.take(kConversationalCAMType)));
    } else if (urls.first().isLocalFile() && QFileInfo(urls.first().toLocalFile()).isDir() &&
               properties.contains(QLatin1String("text")) && properties.contains(QLatin1String("fontFamily"))) {
      // A text plan has no design file; its properties bring the text.
      hasNoDesignFile = true;
      plan = document->importConversationalCAMPlan(OConversationalCAMPlan::TEXT);
    } else {
      const QJsonObject layers = element.value(kLayers).toObject();
      const QString planFolder = QFileInfo(urls.first().toLocalFile()).absolutePath();
      plan = document->importDesignFile(urls.first(), [&](OPlan* made) {
        auto* gerber = qobject_cast<OGerberPlan*>(made);
        if (!gerber || layers.isEmpty())
          return;
        for (int kind = OGerberPlan::Bottom; kind <= OGerberPlan::Holes; ++kind)
          gerber->extraFileUrls()->clear(OGerberPlan::FileType(kind));
        const QMetaEnum kinds = QMetaEnum::fromType<OGerberPlan::FileType>();
        for (auto it = layers.begin(); it != layers.end(); ++it) {
          bool known = false;
          const int kind = kinds.keyToValue(it.key().toLatin1().constData(), &known);
          const QString name = it.value().toString();
          if (known && kind != OGerberPlan::Top && !name.isEmpty() && isBareFileName(name))
            gerber->extraFileUrls()->set(OGerberPlan::FileType(kind), QUrl::fromLocalFile(QDir(planFolder).filePath(name)));
        }
      });
    }
    if (!plan)
      continue;

    qCDebug(lcBundle) << "Applying" << plan->name();
    // The corner the offset is measured from is the one the plan takes from
    // its stock (a board's side, the rotary axis): the saved one holds on
    // the saved stock only. On the user's, a board saved for its other side
    // is planned for the side that stock gives and anchored as a fresh board
    // of that side is.
    const QJsonObject placement = element.value(kPlacement).toObject();
    plan->placement()->setOffset(vec3(placement, "x", "y", "z"));
    const bool onSavedStock = isOnSavedStock(document, meta);
    if (onSavedStock)
      plan->placement()->setAnchorRight(placement.value(kAnchorRight).toBool());

    for (const OToolListModel::Entry& entry : plan->tools()->entries())
      plan->tools()->setMapping(entry.key, nullptr);
    const QJsonObject mappings = element.value(kTools).toObject();
    for (auto it = mappings.begin(); it != mappings.end(); ++it) {
      qCDebug(lcBundle) << "mapping tool" << it.key();
      plan->tools()->setMapping(it.key(), OMillToolLibrary::instance()->toolForUuid(QUuid(it.value().toString())));
    }

    // The scale last: a fit to the viewport or a new text would replace it.
    // A scale the plan fitted to the stock saved with it is that stock's:
    // on another the plan fits its model as a fresh one does. A workspace
    // that does not say how the scale came keeps it as typed.
    const QJsonValue scale = properties.take(QLatin1String("scale"));
    const QJsonValue fitted = properties.take(QLatin1String("scaleFitted"));
    const bool refit = fitted.toBool() && !onSavedStock;
    const auto apply = [plan](const QJsonObject& values) { return applyJsonToProperties(plan, values); };
    if (!apply(properties) || (!refit && !scale.isUndefined() && !apply({{QLatin1String("scale"), scale}})) ||
        (!refit && !fitted.isUndefined() && !apply({{QLatin1String("scaleFitted"), fitted}})))
      return fail(QStringLiteral("the settings of plan %1 (%2) cannot be applied").arg(i + 1).arg(plan->name()));

    for (const auto& [member, property] :
         {std::pair{kStlOffsets, kOffsetsProperty}, std::pair{kStlRotations, kRotationsProperty}}) {
      if (element.contains(member) && plan->metaObject()->indexOfProperty(property.data()) >= 0)
        plan->setProperty(property.data(), QVariant::fromValue(vec3(element.value(member).toObject(), "x", "y", "z")));
    }

    auto* generated = qobject_cast<OGeneratedPlan*>(plan);
    // Saved planned, its program is the last file; fitted to another scale,
    // the plan no longer makes it.
    const bool rescaled = refit && plan->property("scale") != scale.toVariant();
    if (generated && urls.size() >= 2 && urls.last().fileName().endsWith(QLatin1String(".gcode"))) {
      if (rescaled)
        toPlanAgain.append({generated, QStringLiteral("it was made for another stock")});
      else
        saved.append({generated, i, hasNoDesignFile || restoresSavedProgram(urls.first())});
    }
  }
  // Programs are checked against the stock once every plan is in: a board
  // opened after another plan may still bring its own stock.
  for (const SavedProgram& program : qAsConst(saved)) {
    if (!program.plan)
      continue;
    QString problem;
    if (program.restorable) {
      const auto& [element, urls] = unpacked.at(program.index);
      qDebug() << "Found second plan file that should be cached GCode";
      problem = restoreCachedProgram(document, meta, element, program.plan, urls.at(1));
      qDebug() << (problem.isEmpty() ? "Restore GCode reported success" : "Restore GCode reported failure");
      if (problem.isEmpty())
        continue;
      qCWarning(lcBundle) << "The cached program of plan" << program.index + 1 << "cannot be used:" << problem;
    }
    toPlanAgain.append({program.plan, problem});
  }
  // A plan saved planned whose program is not restored (a Gerber board, or a
  // program that cannot be used) plans again by itself once every plan is in
  // place: a reopened workspace needs no Generate.
  for (const auto& [plan, problem] : qAsConst(toPlanAgain))
    if (plan)
      plan->planAgainWithoutSavedProgram(problem);
  return true;
}

QString KorvexBundleLoader::restoreCachedProgram(ODocument* document, const QJsonObject& meta,
                                                 const QJsonObject& element, OGeneratedPlan* plan,
                                                 const QUrl& program) {
  if (m_damagedPrograms.contains(program.toLocalFile()))
    return QStringLiteral("its entry in the workspace is missing or damaged");
  // Only a program that was up to date when saved has its record.
  const QJsonObject record = element.value(kProgram).toObject();
  if (record.isEmpty())
    return QStringLiteral("the workspace does not record what it was made from");
  QFile file(program.toLocalFile());
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("it cannot be read (%1)").arg(file.errorString());
  const QByteArray bytes = file.readAll();
  if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() != record.value(kSha256).toString().toLatin1())
    return QStringLiteral("it does not match the checksum saved with it");
  // Opened without their stock, the plans sit on the user's: a program made
  // for another stock or board side would cut the wrong place.
  if (!isOnSavedStock(document, meta)) {
    auto* board = qobject_cast<OPCBPlan*>(plan);
    const bool otherSide = board && document->stock()->placement()->anchorRight() !=
                                        meta.value(kStock).toObject().value(kAnchorRight).toBool();
    return otherSide ? QStringLiteral("it was made for the other side of the board")
                     : QStringLiteral("it was made for another stock");
  }
  if (cylindricalStockJson(document->cylindricalStock()) != meta.value(kCylindricalStock).toObject())
    return QStringLiteral("it was made for another stock");
  QList<OGeneratedPlan::SavedWorkplan> layout;
  for (const QJsonValue& value : record.value(kWorkplans).toArray()) {
    const QJsonObject workplan = value.toObject();
    layout << OGeneratedPlan::SavedWorkplan{workplan.value(kBlocks).toInt(), workplan.value(kSide).toInt(),
                                            workplan.value(kGenerated).toBool()};
  }
  if (layout.isEmpty())
    return QStringLiteral("the workspace does not record its workplans");
  return plan->restoreSavedProgram(bytes, layout, record.value(kParameters).toObject());
}
