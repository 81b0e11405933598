// Reads a job or project bundle into the document: the stock and fixtures
// when the document asks for them, the tools, and every plan with its
// placement, tool choices, settings and cached programs. Bundles come from
// anywhere, so names, sizes and kinds of their files are checked: plan files
// are opened only as local design files, never as bundles or links. Lives for
// one load; used on the GUI thread, which hands the unpacking to a worker
// and waits for it with the window drawing.
#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <quazip5/unzip.h>

class ODocument;
class OGeneratedPlan;
class QIODevice;
class QuaZip;

class KorvexBundleLoader : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kMaxMetaBytes = 16 << 20;
  static constexpr qint64 kMaxUnpackedBytes = qint64(2) << 30;
  // More plans than any bench job holds; refused before anything is unpacked.
  static constexpr int kMaxPlans = 500;

  // Unpacks below a folder of its own inside the process's bundle folder
  // (below the cache location, removed when the process ends).
  explicit KorvexBundleLoader(QIODevice* device, QObject* parent = nullptr);
  ~KorvexBundleLoader() override;

  // For tests of the limits.
  void setLimits(qint64 maxMetaBytes, qint64 maxUnpackedBytes);

  // True when every plan was handled (a plan the document cannot recreate
  // is reported by it and skipped). False for an archive that cannot be
  // read, a format version other than 1, a malformed description, an unsafe
  // or oversized entry, or settings that cannot be applied (error() says
  // which); what was unpacked is then removed.
  bool load(ODocument* document);
  // "meta.json" as an object; empty when missing, too big or no object.
  QJsonObject readMeta();
  // Extracts "plan-files/" + name for each name into the subfolder and gives
  // their local URLs in the same order (the subfolder itself for the empty
  // name). Empty, with failed() set, for a name that is not a bare file name
  // or not text, a missing entry, or data beyond the limits. A plan's cached
  // program (a last ".gcode" after a design file) that is missing or damaged
  // only keeps that program from being restored.
  QList<QUrl> unpack(const QJsonArray& files, const QString& subfolder);
  bool failed() const { return m_failed; }
  // After a failed load: a whole sentence for a bundle refused for its size
  // (too many plans); empty otherwise, where error() gives the reason.
  QString refusal() const { return m_refusal; }
  // Why the load failed, as the end of a sentence naming the bundle (entries
  // by their names in the archive); empty after a load that succeeded.
  QString error() const { return m_error; }
  // The text with the paths of what this loader unpacked given as the
  // bundle's name and the entry ("job.kxp/plan-files/a.gbr").
  QString shownInBundle(const QString& text, const QString& bundleName) const;
  // The folder this bundle unpacks into.
  QString folder() const { return m_folder; }

 private:
  bool loadBundle(ODocument* document);
  // Keeps the first reason; always false.
  bool fail(const QString& reason);
  // Notes where the first entry of each name is; false for a damaged list.
  bool indexEntries();
  // Makes the first entry of the name current; false when there is none.
  bool selectEntry(const QString& name);
  bool loadPlans(ODocument* document, const QJsonObject& meta);
  void applyStockAndFixtures(ODocument* document, const QJsonObject& meta);
  // Copies the entry into the file; why it could not, or empty. Beyond the
  // bundle's allowance it also sets m_overAllowance.
  QString extractEntry(const QString& entryName, const QString& target);
  // Restores the plan's cached program when it provably is what the plan
  // makes now: its entry intact and matching the checksum saved with it,
  // made for the stock (and board side) the plan has now, reading as it was
  // saved. Why it cannot be used, or empty once it is in place.
  QString restoreCachedProgram(ODocument* document, const QJsonObject& meta, const QJsonObject& element,
                               OGeneratedPlan* plan, const QUrl& program);

  QIODevice* m_device;
  std::unique_ptr<QuaZip> m_zip;
  QString m_folder;
  qint64 m_maxMetaBytes = kMaxMetaBytes;
  qint64 m_maxUnpackedBytes = kMaxUnpackedBytes;
  qint64 m_unpackedBytes = 0;
  bool m_overAllowance = false;
  // Local paths of cached programs whose entries are missing or damaged.
  QSet<QString> m_damagedPrograms;
  bool m_failed = false;
  QString m_refusal;
  QString m_error;
  QHash<QString, unz64_file_pos> m_entries;
};
