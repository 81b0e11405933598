// Plans an SVG drawing on the SVG plan's worker thread: a cut-out through
// the stock along the design's outline or its green and red shapes, an
// engraving of its area or of its blue shapes, and a single-line engraving
// along its magenta shapes, each handed back as a parsed program.
#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <vector>

#include "geode/core/ref.h"
#include "geode/math/array.h"
#include "geode/math/frame.h"
#include "geode/math/nested.h"
#include "geode/shapes/box.h"
#include "geode/shapes/circle_arc.h"
#include "import/svg_color_region.h"
#include "libraries/ExperimentalFlags.h"
#include "motion/gcode_block.h"
#include "motion/machining_properties.h"
#include "operations/pocket_operation.h"
#include "operations/profile_operation.h"
#include "operations/single_line_milling_operation.h"
#include "plans/OGeneratedPlanner.h"

// The design in plan coordinates, millimetres, upright.
struct OSVGPlannerGeometry {
  // United; for the basic handling.
  geode::Nested<geode::CircleArc> designRegion;
  // One per shape fill or stroke, not united; for the colour-layered handling.
  std::vector<qvd::ColorRegion> colorRegions;
};

// What one planning run needs, copied into the queued call.
struct OSVGPlannerArgs {
  OSVGPlannerGeometry design;
  double stockThickness = 0;
  // Positive.
  double engravingDepth = 0;
  // Every mapped tool at the engraving depth; the mapped tools but
  // engravers at the stock thickness. Tool number: key + 1.
  geode::Array<qvd::MachiningProperties> engravingTools;
  geode::Array<qvd::MachiningProperties> cutoutTools;
  bool cutEngraving = true;
  bool cutCutout = true;
  double spindleStartDwellTime = 0;
  // The design's rotation about the centre of its scaled extent.
  geode::Frame2 placementFrame;
  geode::Frame2 g55FromLoaded;
  // OSVGPlan::CutoutPlacement and OSVGPlan::InvertMode values.
  int cutoutPlacement = 0;
  int invertMode = 0;
  geode::Box2 stockBox;
  ExperimentalFlags experimentalFlags;
  int outerCutoutPlacement = 0;
  int innerCutoutPlacement = 2;
  geode::Vec2 planOffsetFor4thAxis;
};

struct OSVGPlannerResult {
  // 0 engraving, 1 cut-out, 2 single-line engraving; present when the
  // stage ran. A stage's programs, each ending the job: the layered cut-out
  // has two (outer and inner contours), each stage else one.
  QMap<int, QList<std::vector<qvd::GCodeBlock>>> programs;
  // What the tools leave uncut, after the placement frame; the contours of
  // all stages appended.
  geode::Nested<geode::CircleArc> uncutRegion;
};

Q_DECLARE_METATYPE(geode::Frame2)
Q_DECLARE_METATYPE(OSVGPlannerGeometry)
Q_DECLARE_METATYPE(OSVGPlannerArgs)
Q_DECLARE_METATYPE(OSVGPlannerResult)

class OSVGPlanner : public OGeneratedPlanner {
  Q_OBJECT

 public:
  explicit OSVGPlanner(QObject* parent = nullptr);
  ~OSVGPlanner() override;

  // Makes the records known for queued signals and variants; idempotent.
  static void registerMetaTypes();

  // The operations, for watching what a run set. Touch them only while no
  // run is in progress.
  qvd::ProfileOperation& profile() const { return *m_profile; }
  qvd::PocketOperation& pocket() const { return *m_pocket; }
  qvd::SingleLineMillingOperation& singleLine() const { return *m_singleLine; }

 public slots:
  // One run in the handling the arguments' switches choose. A cancel takes
  // effect at the next progress step and ends the run silently.
  void start(OSVGPlannerArgs args);

 signals:
  void finished(OSVGPlannerResult result);

 private:
  using Region = geode::Nested<geode::CircleArc>;

  // False when a cancel stopped the run.
  bool runBasic(const OSVGPlannerArgs& args, OSVGPlannerResult& result);
  bool runAdvanced(const OSVGPlannerArgs& args, OSVGPlannerResult& result);
  void setCommon(qvd::MillingOperation& operation, double depth,
                 const geode::Array<qvd::MachiningProperties>& tools, const OSVGPlannerArgs& args);
  void setFourthAxis(qvd::MillingOperation& operation, const OSVGPlannerArgs& args);
  // Engraves the shapes of the colour class with the engraving tools, the
  // programs under the key; their texts also go to `wrapped` when given.
  void planEngraving(qvd::ClearedRegionOperation& operation, int colorClass, int key, const OSVGPlannerArgs& args,
                     OSVGPlannerResult& result, qvd::Programs* wrapped);
  // Parses the programs into the key; returns their texts.
  qvd::Programs storePrograms(qvd::MillingOperation& operation, int key, OSVGPlannerResult& result);
  void takeUncut(const Region& uncut, const OSVGPlannerArgs& args, OSVGPlannerResult& result);
  // Writes the texts back to back into the 4th-axis output file; a failure
  // is logged and the run goes on.
  void writeWrappedFile(const qvd::Programs& texts, const OSVGPlannerArgs& args);

  geode::Ref<qvd::ProfileOperation> m_profile;
  geode::Ref<qvd::PocketOperation> m_pocket;
  geode::Ref<qvd::SingleLineMillingOperation> m_singleLine;
};
