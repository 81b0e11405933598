// The board plan of a set of fabrication files: the top copper Gerber file
// is the plan's own file; the bottom copper, the outline and the drill file
// are companions in the same folder, guessed from their names whenever the
// file changes and kept in the layer list, where the user may change them
// before the plan loads.
#pragma once

#include <QStringList>
#include <QUrl>

#include "plans/OPCBPlan.h"

class OGerberFileListModel;

class OGerberPlan : public OPCBPlan {
  Q_OBJECT
  Q_PROPERTY(OGerberFileListModel* extraFileUrls READ extraFileUrls CONSTANT)

 public:
  enum FileType { Top = 0, Bottom = 1, Outline = 2, Holes = 3 };
  Q_ENUM(FileType)

  explicit OGerberPlan(QObject* parent = nullptr);
  ~OGerberPlan() override;

  OGerberFileListModel* extraFileUrls() const { return m_extraFileUrls; }

  // "gbr", "gtl" or "cmp"; callers pass the suffix lower-cased.
  static bool isGerberTopSuffix(const QString& suffix);
  // A local file with a top-layer suffix in any case.
  static bool isGerberTopFile(const QUrl& url);

 public slots:
  // Records the top file and a guess for each companion kind.
  void findCompanionLayers();

 protected:
  BoardRegions loadBoard() override;

 private:
  // Records the first file of the folder matching a pattern, preferring the
  // top file's base name among several; clears the kind without a match.
  void pickCompanionFile(FileType type, const QStringList& patterns);
  // Reads one file; its reader's warnings go to the plan under its name.
  geode::Nested<geode::CircleArc> loadLayer(FileType type, const QUrl& url);
  // Empty when no file is recorded for the kind.
  geode::Nested<geode::CircleArc> loadOptionalLayer(FileType type);
  // The outline layer's area without the parts covered more than three
  // times, shrunk a little; empty without an outline file.
  geode::Nested<geode::CircleArc> loadOutline();
  static geode::Nested<geode::CircleArc> outlineFromBounds(const geode::Nested<geode::CircleArc>& a,
                                                           const geode::Nested<geode::CircleArc>& b);

  OGerberFileListModel* m_extraFileUrls;
};
