// Plans both faces of a circuit board on the board plan's worker thread:
// per face the trace isolation, the holes and the cut-out along the outline,
// each handed back as a parsed program with what its tools could not cut.
#pragma once

#include <QMetaType>
#include <array>
#include <vector>

#include "geode/math/array.h"
#include "geode/shapes/box.h"
#include "geode/shapes/circle_arc.h"
#include "geode/math/frame.h"
#include "geode/math/nested.h"
#include "geode/core/ref.h"
#include "motion/gcode_block.h"
#include "motion/machining_properties.h"
#include "operations/pcb_cut_builder.h"
#include "operations/pcb_trace_planner.h"
#include "operations/profile_operation.h"
#include "plans/OGeneratedPlanner.h"

// What one planning run needs, copied into the queued call. Lengths in
// millimetres, the board seen from the top, material counter-clockwise.
struct OPCBPlannerArgs {
  geode::Nested<geode::CircleArc> topTraces;
  // In the same coordinates as the top (not mirrored).
  geode::Nested<geode::CircleArc> bottomTraces;
  geode::Nested<geode::CircleArc> holes;
  geode::Nested<geode::CircleArc> outline;
  // Carried along; both faces are planned either way.
  bool hasBottomTraces = false;
  // Depth of the holes and the cut-out.
  double boardThickness = 0;
  // Positive depth of the isolation.
  double traceDepth = 0;
  // Every mapped tool, for the isolation; the mapped tools but engravers,
  // for the through cuts. Tool number: key + 1.
  geode::Array<qvd::MachiningProperties> traceTools;
  geode::Array<qvd::MachiningProperties> cutTools;
  double spindleStartDwellTime = 0;
  double traceClearance = 0;
  bool useDetailToolEverywhere = false;
  // Radians, about the centre of extent.
  double rotation = 0;
  geode::Box2 extent = geode::Box2::empty_box();
  geode::Frame2 machiningOriginFrame;
};
Q_DECLARE_METATYPE(OPCBPlannerArgs)

class OPCBPlanner : public OGeneratedPlanner {
  Q_OBJECT

 public:
  // Bottom: the board turned over about the Y axis.
  enum BoardSide { Top = 0, Bottom = 1 };
  Q_ENUM(BoardSide)
  enum Section { Traces = 0, Holes = 1, Outline = 2 };
  static constexpr int kSectionCount = 3;

  struct SectionPlan {
    // All the section's tools in cutting order, a tool change before each.
    std::vector<qvd::GCodeBlock> program;
    // What its tools cannot machine, in the face's planning coordinates
    // (rotated, and mirrored for Bottom); empty when everything was cut.
    geode::Nested<geode::CircleArc> uncut;
  };
  // Indexed by Section.
  using BoardSidePlan = std::array<SectionPlan, kSectionCount>;

  // The seven operations are made once; unchanged inputs reuse their caches
  // in every later run.
  struct SideOperations {
    geode::Ref<qvd::PCBTracePlanner> tracePlanner;
    // Along the inside of the holes, and along the outside of the outline.
    geode::Ref<qvd::ProfileOperation> interiorProfile;
    geode::Ref<qvd::ProfileOperation> exteriorProfile;
  };

  OPCBPlanner();
  ~OPCBPlanner() override;

  // Makes the records known for queued signals and variants; idempotent.
  static void registerMetaTypes();

  // The operations, for watching what a run recomputes. Touch them only
  // while no run is in progress.
  const SideOperations& operations(BoardSide side) const { return m_sides[side]; }
  const qvd::PCBCutBuilder& cutBuilder() const { return *m_cutBuilder; }

 public slots:
  // One run: the first face, then the other, each announced by finished.
  // Progress 1, then rising after each part of a face's work (its
  // isolation per trace tool), a face's share of the way following its
  // copper, and 100 at the end; a cancel takes effect at those points and
  // ends the run silently.
  void start(OPCBPlannerArgs args, OPCBPlanner::BoardSide sideToPlanFirst);

 signals:
  void finished(OPCBPlanner::BoardSide side, OPCBPlanner::BoardSidePlan data);

 private:
  // False when a cancel stopped the run.
  // Reports progress rising from `from` towards `to` as the work goes.
  bool planFace(BoardSide face, const OPCBPlannerArgs& args, double minTraceToolRadius, double from, double to);
  SectionPlan cutSection(qvd::ProfileOperation& profile, const geode::Nested<geode::CircleArc>& contours,
                         const OPCBPlannerArgs& args);

  std::array<SideOperations, 2> m_sides;
  // Shared by both faces.
  geode::Ref<qvd::PCBCutBuilder> m_cutBuilder;
};
Q_DECLARE_METATYPE(OPCBPlanner::BoardSidePlan)
