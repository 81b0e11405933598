// The plan of one circuit board on the stock, the common base of the board
// plans read from files: the board's regions, the user's choice of sections
// and trace settings, and for both board sides the workplans and uncut
// markers one planning run made. Which side and which sections become the
// plan's workplans is a selection that never needs a new run.
#pragma once

#include <QMultiMap>
#include <QStringList>
#include <array>
#include <string>
#include <vector>

#include "geode/shapes/box.h"
#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "plans/OGeneratedPlan.h"
#include "plans/OPCBPlanner.h"

class OGeomMarker;

class OPCBPlan : public OGeneratedPlan {
  Q_OBJECT
  Q_PROPERTY(bool cutTraces READ cutTraces WRITE setCutTraces NOTIFY cutTracesChanged)
  Q_PROPERTY(bool cutHoles READ cutHoles WRITE setCutHoles NOTIFY cutHolesChanged)
  Q_PROPERTY(bool cutOutline READ cutOutline WRITE setCutOutline NOTIFY cutOutlineChanged)
  Q_PROPERTY(double traceDepth READ traceDepth WRITE setTraceDepth NOTIFY traceDepthChanged)
  Q_PROPERTY(double traceClearance READ traceClearance WRITE setTraceClearance NOTIFY traceClearanceChanged)
  Q_PROPERTY(bool hasCustomTraceDepth READ hasCustomTraceDepth WRITE setHasCustomTraceDepth NOTIFY
                 hasCustomTraceDepthChanged)
  Q_PROPERTY(bool hasCustomTraceClearance READ hasCustomTraceClearance WRITE setHasCustomTraceClearance NOTIFY
                 hasCustomTraceClearanceChanged)
  Q_PROPERTY(bool useDetailToolEverywhere READ useDetailToolEverywhere WRITE setUseDetailToolEverywhere NOTIFY
                 useDetailToolEverywhereChanged)

 public:
  using Section = OPCBPlanner::Section;
  using BoardSide = OPCBPlanner::BoardSide;

  // What a board reader returns: millimetres, the board seen from the top,
  // material counter-clockwise, holes clockwise.
  struct BoardRegions {
    geode::Nested<geode::CircleArc> topTraces;
    // Not mirrored.
    geode::Nested<geode::CircleArc> bottomTraces;
    geode::Nested<geode::CircleArc> holes;
    geode::Nested<geode::CircleArc> outline;
    bool hasBottomTraces = false;
    // Exactly the same contours and arcs.
    bool operator==(const BoardRegions& other) const;
  };

  // Trace clearance while the user has typed none.
  static constexpr double kDefaultTraceClearance = 0.15;
  // Thickness without a parent stock.
  static constexpr double kDefaultBoardThickness = 1.54;
  // Reader warnings listed per file; the rest are counted in one sentence.
  static constexpr int kReaderWarningsPerFile = 10;

  explicit OPCBPlan(QObject* parent = nullptr);
  ~OPCBPlan() override;

  bool cutTraces() const { return m_sections & (1 << OPCBPlanner::Traces); }
  bool cutHoles() const { return m_sections & (1 << OPCBPlanner::Holes); }
  bool cutOutline() const { return m_sections & (1 << OPCBPlanner::Outline); }
  double traceDepth() const { return m_traceDepth; }
  double traceClearance() const { return m_traceClearance; }
  bool hasCustomTraceDepth() const { return m_hasCustomTraceDepth; }
  bool hasCustomTraceClearance() const { return m_hasCustomTraceClearance; }
  bool useDetailToolEverywhere() const { return m_useDetailToolEverywhere; }

  // 0.2 while an Engraving tool is mapped, else 0.15.
  double defaultTraceDepth() const;
  // The loaded board, moved so that its outline's box starts at (0, 0).
  const BoardRegions& board() const { return m_board; }
  double boardThickness() const { return m_boardThickness; }
  BoardSide sideFacingUp() const { return m_sideFacingUp; }
  // The marker of what a section left uncut on a side; null when nothing.
  OGeomMarker* uncutMarker(BoardSide side, Section section) const { return m_uncutMarkers[side][section]; }
  // The workplans a run made for one side, by section.
  const QMultiMap<int, OWorkplan*>& sectionWorkplans(BoardSide side) const { return m_sectionWorkplans[side]; }

  // The double-sided board stock when the board has bottom copper, else the
  // single-sided one; shared by all board plans; null without its laminate.
  OMillStock* suggestedStock() override;
  geode::Box2 designBounds() const override { return m_designBounds; }
  geode::Box2 scaledExtent() const override { return m_designBounds; }
  bool nothingSelectedToCut() const override { return m_sections == 0; }
  // The trace depth; holes and the outline go through the stock.
  double cardDepth() const override;

  // The arguments of a run from the board, the properties, the tools and
  // the stock.
  OPCBPlannerArgs buildPlannerArgs();

 public slots:
  void setCutTraces(bool arg) { setSection(OPCBPlanner::Traces, arg); }
  void setCutHoles(bool arg) { setSection(OPCBPlanner::Holes, arg); }
  void setCutOutline(bool arg) { setSection(OPCBPlanner::Outline, arg); }
  void setTraceDepth(double traceDepth);
  void setTraceClearance(double traceClearance);
  // Clearing a flag returns its value to the default first.
  void setHasCustomTraceDepth(bool hasCustomTraceDepth);
  void setHasCustomTraceClearance(bool hasCustomTraceClearance);
  void setUseDetailToolEverywhere(bool useDetailToolEverywhere);
  bool hasBottomTraces() const { return m_board.hasBottomTraces; }
  // Reads the board through loadBoard; false, with a Failure message and the
  // previous board kept, when the reader failed or found no outline.
  bool load() override;
  void startPlan() override;
  void finishPlan(OPCBPlanner::BoardSide sideId, OPCBPlanner::BoardSidePlan side);
  void onToolChanged() override;
  void onParentStockSizeChanged() override;
  void updateSideFacingUp() override;
  // Lists the markers of the side facing up and its active sections.
  void updateUncutWarnings();
  // The base's messages, then what the readers of the loaded board skipped
  // or read otherwise and what the board's files lack, as warnings, and
  // whether the board is larger than its stock.
  void recalculateWarnings() override;

 signals:
  void cutTracesChanged(bool arg);
  void cutHolesChanged(bool arg);
  void cutOutlineChanged(bool arg);
  void traceDepthChanged(double traceDepth);
  void traceClearanceChanged(double traceClearance);
  void hasCustomTraceDepthChanged(bool hasCustomTraceDepth);
  void hasCustomTraceClearanceChanged(bool hasCustomTraceClearance);
  void useDetailToolEverywhereChanged(bool useDetailToolEverywhere);
  void readyToPlan(OPCBPlannerArgs args, OPCBPlanner::BoardSide sideFacingUp);

 protected:
  OGeneratedPlanner* createPlanner() override;
  // Both sides' markers, as a run leaves them.
  void takeBackMarks() override;
  // Reads the design file: the regions as seen from the top, not moved to
  // the origin. Called on a worker thread while the GUI thread waits without
  // user input, so it may read the plan's file names; may throw a standard
  // runtime error whose message is a sentence for the user.
  virtual BoardRegions loadBoard() = 0;
  // For loadBoard: what a reader skipped or read otherwise, shown as warnings
  // once the load succeeds. `fileName` names the file among several (empty
  // for a board of one file).
  void addReaderWarnings(const QString& fileName, const std::vector<std::string>& warnings);
  // For loadBoard: a part of the board the files lack (a layer, the holes),
  // shown as a warning once the load succeeds.
  void addBoardWarning(const QString& sentence) { m_loadingWarnings << sentence; }

 private:
  void setSection(Section section, bool on);
  void markStaleAndSchedule();
  // Stores the depth, announces it and re-applies the tool rules.
  void storeTraceDepth(double traceDepth);
  void storeTraceClearance(double traceClearance);
  void moveBoardToOrigin();
  // Shows the active sections' workplans of the side facing up; a restored
  // program is left as it is.
  void setWorkplansForActiveSections();
  // The workplans are a restored program, not sections of a run.
  bool holdsRestoredProgram() const;
  // The sentence for a board that, as turned on the stock, is larger than
  // the stock; empty when it fits or there is no stock or board.
  QString stockTooSmallWarning() const;

  BoardRegions m_board;
  geode::Box2 m_designBounds = geode::Box2::empty_box();
  double m_boardThickness = kDefaultBoardThickness;
  BoardSide m_sideFacingUp = OPCBPlanner::Top;
  // Bit i: section i is cut.
  unsigned m_sections = 0b111;
  double m_traceDepth = 0.15;
  double m_traceClearance = kDefaultTraceClearance;
  bool m_hasCustomTraceDepth = false;
  bool m_hasCustomTraceClearance = false;
  bool m_useDetailToolEverywhere = false;
  // Per side; within a section the latest inserted first. Children of the plan.
  std::array<QMultiMap<int, OWorkplan*>, 2> m_sectionWorkplans;
  // Owned; [side][section].
  std::array<std::array<OGeomMarker*, OPCBPlanner::kSectionCount>, 2> m_uncutMarkers{};
  // Reader and board warnings of the loaded board, and of the load in
  // progress.
  QStringList m_readerWarnings;
  QStringList m_loadingWarnings;
};
