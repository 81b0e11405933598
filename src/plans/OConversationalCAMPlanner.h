// Plans one conversational operation on its plan's worker thread: facing
// the stock, a helical hole, a rectangular pocket or a slot, each from a few
// numbers, handed back as one parsed program with what the tools leave.
#pragma once

#include <QMetaType>
#include <cstdint>
#include <vector>

#include "geode/core/ref.h"
#include "geode/math/array.h"
#include "geode/math/frame.h"
#include "geode/math/nested.h"
#include "geode/math/vector.h"
#include "geode/shapes/box.h"
#include "geode/shapes/circle_arc.h"
#include "motion/gcode_block.h"
#include "motion/machining_properties.h"
#include "operations/facing_operation.h"
#include "operations/helixing_operation.h"
#include "operations/pocket_operation.h"
#include "operations/rectangular_pocket_operation.h"
#include "plans/OGeneratedPlanner.h"

// What one planning run needs, copied into the queued call. Depths are
// positive, lengths millimetres.
struct OConversationalCAMPlannerArgs {
  // Every mapped tool at the type's depth; tool number key + 1.
  geode::Array<qvd::MachiningProperties> tools;
  double spindleStartDwellTime = 0;
  // Moves the uncut region; the operations' machining origin frame.
  geode::Frame2 uncutFrame;
  geode::Frame2 machiningOriginFrame;
  // From (0, 0) to the stock's x and y sizes; (0, 0) to (0, 0) without a stock.
  geode::Box2 stockBox{geode::Vec2(0, 0), geode::Vec2(0, 0)};
  // An OConversationalCAMPlan::ConversationalCAMType value.
  int32_t conversationalCAMType = 0;
  double facingDepth = 0;
  // A qvd::FacingOperation::FacingType value.
  int32_t facingType = 1;
  double facingLeadIn = 0;
  double facingLeadOut = 0;
  double holeRadius = 0;
  double holeDepth = 0;
  double pocketXDimension = 0;
  double pocketYDimension = 0;
  double pocketDepth = 0;
  bool generatePocketUndercuts = false;
  double slotThickness = 0;
  double slotDepth = 0;
};

struct OConversationalCAMPlannerResult {
  // Every tool's program, one after the other.
  std::vector<qvd::GCodeBlock> program;
  // What the toolpaths do not reach, moved by the uncut frame; empty for facing.
  geode::Nested<geode::CircleArc> uncutRegion;
};

Q_DECLARE_METATYPE(OConversationalCAMPlannerArgs)
Q_DECLARE_METATYPE(OConversationalCAMPlannerResult)

class OConversationalCAMPlanner : public OGeneratedPlanner {
  Q_OBJECT

 public:
  explicit OConversationalCAMPlanner(QObject* parent = nullptr);
  ~OConversationalCAMPlanner() override;

  // Makes the records known for queued signals and variants; idempotent.
  static void registerMetaTypes();

  // The points of a hole of the radius before they are fitted with arcs:
  // one closed polyline whose chords stray at most 0.1 mm from the circle,
  // counted in single precision; none for a radius that is not finite or at
  // most 0.1 mm.
  static geode::Nested<geode::Vec2> holePolyline(double radius);
  // That polyline as counter-clockwise arcs.
  static geode::Nested<geode::CircleArc> holeCircle(double radius);

  // The operations, for watching what a run set. Touch them only while no
  // run is in progress.
  qvd::FacingOperation& facing() const { return *m_facing; }
  qvd::HelixingOperation& helixing() const { return *m_helixing; }
  qvd::RectangularPocketOperation& rectangularPocket() const { return *m_rectangularPocket; }
  qvd::PocketOperation& pocket() const { return *m_pocket; }

 public slots:
  // One run: progress 1, 95, 100. Without tools the operation keeps its
  // parameters and answers with what they give. A number the type uses that
  // is not finite ends the run with a failure naming it. A cancel takes
  // effect at the next progress step and ends the run silently.
  void start(OConversationalCAMPlannerArgs args);

 signals:
  void finished(OConversationalCAMPlannerResult result);

 private:
  // Sets the type's parameters; the operation's uncut region goes into the
  // result, moved by the uncut frame, except for facing.
  void setParameters(const OConversationalCAMPlannerArgs& args, OConversationalCAMPlannerResult& result);
  void setCommon(qvd::MillingOperation& operation, const OConversationalCAMPlannerArgs& args);

  geode::Ref<qvd::FacingOperation> m_facing;
  geode::Ref<qvd::HelixingOperation> m_helixing;
  geode::Ref<qvd::RectangularPocketOperation> m_rectangularPocket;
  geode::Ref<qvd::PocketOperation> m_pocket;
};
