/*
 * Builds the bundle archive: each plan's files are packed as zip entries while its JSON element is
 * assembled, and the description that refers to those entries by name is written last.
 * writeProjectBundle drives this and calls packPlanFiles once per plan, which gathers the paths
 * first and then hands them to the shared BundleEntryWriter. A failed entry does not stop the
 * loop; the writer's failed state is combined with the zip state in the final result. Tools are
 * collected across the plans so that each is recorded once, and the plans refer to them by id.
 */
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <QUuid>
#include <quazip5/quazip.h>
#include <vector>

#include "documents/BundleEntryWriter.h"
#include "documents/BundleKeys.h"
#include "documents/BundleLogging.h"
#include "documents/ODocument.h"
#include "documents/ProjectBundle.h"
#include "frame/JsonProperties.h"
#include "libraries/OMillTool.h"
#include "machine/OMillSetup.h"
#include "plans/OGeneratedPlan.h"
#include "plans/OGeneratedTextPlan.h"
#include "plans/OGerberFileListModel.h"
#include "plans/OGerberPlan.h"
#include "plans/OPlan.h"
#include "plans/OWorkplan.h"

using namespace BundleKey;

namespace {

// Kept by other members of the element, derived, or not settable.
const QSet<QString> kExcludedProperties{
    "fileUrl",  "geomMarkers", "placement", "progress",      "hasUncuttableGeometry",
    "messages", "parentStock", "readyToCut", "runningTime", "tools",
    "extraFileUrls", "cylindricalStock", "needsGCodeRegenerated"};

QJsonObject xyzObject(const geode::Vec3& v) { return {{kX, v.x}, {kY, v.y}, {kZ, v.z}}; }

QString bracedUuid(const QUuid& uuid) { return uuid.toString(QUuid::WithBraces); }

}  // namespace

QJsonObject stockJson(const OMillStock* stock) {
  // The const_cast serves only to reach placement(), and nothing is modified through it.
  const OLocatablePlacement* placement = const_cast<OMillStock*>(stock)->placement();
  const geode::Vec3 offset = placement->offset();
  const geode::Vec3 size = stock->size();
  // A stock without a laminate writes the null id, so the member is present either way.
  return {{"xOffset", offset.x},
          {"yOffset", offset.y},
          {"zOffset", offset.z},
          {"xSize", size.x},
          {"ySize", size.y},
          {"zSize", size.z},
          {kAnchorRight, placement->anchorRight()},
          {kAnchorBack, placement->anchorBack()},
          {kAnchorCenterYZ, placement->anchorCenterYZ()},
          {"laminate", bracedUuid(stock->laminate() ? stock->laminate()->uuid() : QUuid())},
          {"zrotation", stock->zrotation()}};
}

QJsonObject cylindricalStockJson(const OCylindricalStock* stock) {
  return {{"xSize", stock->size().x}, {"ySize", stock->size().y}};
}

namespace {

QJsonObject lpvJson(const OLPVGeometry& geometry) {
  return {{"attached", geometry.isSet()},
          {"xOrigin", geometry.origin().x()},
          {"yOrigin", geometry.origin().y()},
          {"horizontal", geometry.horizontal()},
          {"surface", geometry.surface()},
          {"leftEndstop", geometry.leftEndstop()},
          {"rightEndstop", geometry.rightEndstop()},
          {"bottomEndstop", geometry.bottomEndstop()},
          {"topEndstop", geometry.topEndstop()}};
}

QJsonObject aAxisJson(const OAAxis& aaxis) {
  const OAAxisGeometry geometry = aaxis.geometry();
  const geode::Vec3 draw = geometry.drawOrigin();
  const geode::Vec3 center = geometry.centerOrigin();
  return {{"attached", aaxis.attached()},  {"xDrawOrigin", draw.x},     {"yDrawOrigin", draw.y},
          {"zDrawOrigin", draw.z},         {"xCenterOrigin", center.x}, {"yCenterOrigin", center.y},
          {"zCenterOrigin", center.z}};
}

// Moves an STL plan's vector property out of the properties into its own member.
void moveVectorProperty(OPlan* plan, QJsonObject& properties, QLatin1String property, QLatin1String member,
                        QJsonObject& element) {
  // A plan without this property, or whose value had no JSON form, leaves the element unchanged.
  // The vector is read from the plan itself, not from the converted JSON, and property must view a
  // null-terminated literal because data() is passed on as a C string.
  if (!properties.contains(property))
    return;
  element.insert(member, xyzObject(plan->property(property.data()).value<geode::Vec3>()));
  properties.remove(property);
}

// The archive's view of the target: everything but closing. QuaZip closes
// its device when the archive is done, and commits a QSaveFile it closes
// even after a failed entry; whether the target is replaced is the caller's
// decision.
class ArchiveDevice : public QIODevice {
 public:
  // The target must already be open, since this opens only the wrapper. Unbuffered, so a write
  // goes straight to the target and the two positions stay in step.
  explicit ArchiveDevice(QIODevice* target) : m_target(target) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
  bool isSequential() const override { return false; }
  // Both positions move together; if the wrapper refuses the seek, the target stays where it is.
  bool seek(qint64 pos) override { return QIODevice::seek(pos) && m_target->seek(pos); }
  qint64 size() const override { return m_target->size(); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 length) override { return m_target->write(data, length); }

 private:
  QIODevice* m_target;
};

// What the loader checks a cached program against before it restores it.
QJsonObject programRecord(const OPlan* plan, const QString& path) {
  // The hash is taken over the very file that is to be packed. When it cannot be read the record
  // is empty, and writeProjectBundle then leaves out the program member.
  QFile file(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
    return {};
  QJsonArray workplans;
  for (const OWorkplan* workplan : plan->workplans())
    workplans.append(QJsonObject{
        {kBlocks, workplan->blockCount()}, {kSide, workplan->side()}, {kGenerated, workplan->generated()}});
  QJsonObject record{{kSha256, QString::fromLatin1(hash.result().toHex())}, {kWorkplans, workplans}};
  if (const auto* generated = qobject_cast<const OGeneratedPlan*>(plan))
    record.insert(kParameters, generated->programParameters());
  return record;
}

}  // namespace

QJsonArray packPlanFiles(OPlan* plan, BundleEntryWriter& entries, QJsonObject* layers, QJsonObject* program) {
  struct DesignFile {
    QString path;
    QString layer;  // Gerber layer kind, else empty
  };
  std::vector<DesignFile> files;
  // A Gerber plan has one file per layer kind, so it may contribute none or several; another plan
  // contributes exactly one design file, with an empty path when its URL is not local.
  if (auto* gerber = qobject_cast<OGerberPlan*>(plan)) {
    const QMetaEnum kinds = QMetaEnum::fromType<OGerberPlan::FileType>();
    const auto& layerFiles = gerber->extraFileUrls()->files();
    for (auto it = layerFiles.begin(); it != layerFiles.end(); ++it)
      if (!it.value().isEmpty())
        files.push_back({it.value().toLocalFile(), QString::fromLatin1(kinds.valueToKey(it.key()))});
  } else {
    files.push_back({plan->fileUrl().isLocalFile() ? plan->fileUrl().toLocalFile() : QString(), QString()});
  }

  // Generated plans keep their programs, so reopening needs no replanning;
  // a program out of date is left out, so the plan reopens unplanned.
  QTemporaryDir cacheFolder;
  // Converted without kExcludedProperties, because that set hides needsGCodeRegenerated, whose
  // presence is tested next.
  const QJsonObject stored = propertiesToJson(plan);
  auto* generated = qobject_cast<OGeneratedPlan*>(plan);
  if (stored.contains(kNeedsGCodeRegenerated) && generated && !generated->needsGCodeRegenerated()) {
    // completeBaseName drops only the last suffix, so a design file named part.v2.svg gives
    // part.v2.gcode. A name left empty means that no program is stored.
    QString cacheName;
    // Plans without a design file (an operation, a text) name theirs afresh.
    if (stored.contains(kConversationalCAMType) || qobject_cast<OGeneratedTextPlan*>(plan))
      cacheName = QUuid::createUuid().toString(QUuid::WithoutBraces) + ".gcode";
    else if (!plan->fileUrl().isEmpty())
      cacheName = QFileInfo(plan->fileUrl().fileName()).completeBaseName() + ".gcode";
    if (!cacheName.isEmpty() && cacheFolder.isValid()) {
      const QUrl cache = QUrl::fromLocalFile(cacheFolder.filePath(cacheName));
      qCDebug(lcBundle) << "packPlanFiles will attempt to write GCode to temp file " << cache;
      // A failed G-code save costs only the cached program; the plan is still packed without it.
      if (plan->saveGcodeToFile(cache)) {
        files.push_back({cache.toLocalFile(), QString()});
        if (program)
          *program = programRecord(plan, cache.toLocalFile());
      }
    }
  }

  QJsonArray names;
  // cacheFolder must outlive this loop: its destructor deletes the G-code file that writeFile
  // still has to read.
  for (const DesignFile& file : files) {
    // A plan without a design file names the folder entry.
    const QString name = file.path.isEmpty() ? QString() : entries.writeFile(file.path);
    names.append(name);
    if (layers && !file.layer.isEmpty())
      layers->insert(file.layer, name);
  }
  return names;
}

bool writeProjectBundle(ODocument* document, QIODevice* device) {
  if (!device->open(QIODevice::WriteOnly)) {
    qCWarning(lcBundle) << "Could not open:" << device->errorString();
    return false;
  }
  // Closing the archive closes this wrapper only, so device is still open when the function
  // returns and the caller must finish or discard it.
  ArchiveDevice archive(device);
  QuaZip zip(&archive);
  zip.setUtf8Enabled(true);
  if (!zip.open(QuaZip::mdCreate)) {
    qCWarning(lcBundle) << "Could not open zip wrapper!";
    return false;
  }
  BundleEntryWriter entries(&zip);
  // Written even when no plan has a file, so that empty names in the description have an entry to
  // refer to.
  entries.writeFolder();

  QJsonArray plans;
  QList<OMillTool*> tools;
  QStringList planNames;
  for (OPlan* plan : document->plans()->items()) {
    qCDebug(lcBundle) << "Saving" << plan;
    planNames << plan->name();
    QJsonObject element;
    QJsonObject properties = propertiesToJson(plan, kExcludedProperties);
    // Both moves come before properties is inserted, because insert copies the object and a later
    // removal would not reach the element.
    moveVectorProperty(plan, properties, kOffsetsProperty, kStlOffsets, element);
    moveVectorProperty(plan, properties, kRotationsProperty, kStlRotations, element);
    element.insert(kProperties, properties);
    QJsonObject placement = xyzObject(plan->placement()->offset());
    placement.insert(kAnchorRight, plan->placement()->anchorRight());
    element.insert(kPlacement, placement);
    QJsonObject mappings;
    // Two plans that share a tool give two mappings but one tool record, since tools is searched
    // by pointer. Keys without a tool are left out.
    for (const OToolListModel::Entry& entry : plan->tools()->entries()) {
      if (!entry.tool)
        continue;
      mappings.insert(entry.key.toString(), bracedUuid(entry.tool->uuid()));
      if (!tools.contains(entry.tool))
        tools << entry.tool;
    }
    element.insert(kTools, mappings);
    QJsonObject layers;
    QJsonObject program;
    element.insert(kFiles, packPlanFiles(plan, entries, &layers, &program));
    if (qobject_cast<OGerberPlan*>(plan))
      element.insert(kLayers, layers);
    if (!program.isEmpty())
      element.insert(kProgram, program);
    plans.append(element);
  }

  QJsonArray toolRecords;
  for (const OMillTool* tool : tools)
    toolRecords.append(tool->toJson());
  QJsonObject meta{{kPlans, plans},
                   {kTools, toolRecords},
                   {kStock, stockJson(document->stock())},
                   {kCylindricalStock, cylindricalStockJson(document->cylindricalStock())},
                   {kVersion, kFormatVersion},
                   {kVersionSW, QStringLiteral(KORVEX_VERSION_TEXT)}};
  // Without a setup the two fixture members are missing, not written as detached.
  if (OMillSetup* setup = document->setup) {
    meta.insert(kLpv, lpvJson(setup->lpv()->geometry()));
    meta.insert(kAAxis, aAxisJson(*setup->aaxis()));
  }
  // Names only: links may carry access tokens.
  qCDebug(lcBundle) << "Export" << plans.size() << "plans" << planNames;

  // Must follow the plan loop, which yields the entry names that meta holds.
  entries.writeMeta(QJsonDocument(meta).toJson(QJsonDocument::Indented));
  // The zip directory is written on closing, so the error is read only afterwards; the archive can
  // fail here though every entry succeeded.
  zip.close();
  if (zip.getZipError() != ZIP_OK)
    qCWarning(lcBundle) << "Could not finish the archive" << zip.getZipError();
  return !entries.failed() && zip.getZipError() == ZIP_OK;
}
