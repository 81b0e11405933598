/*
 * Computes the G-code of one operation from plain numbers and emits the parsed program together
 * with the region the tools could not clear. The four operations live as long as the planner:
 * start() picks one, setParameters() fills in its properties, and pulling its outputs does the
 * computing. Properties keep their values between runs, so each case has to set whatever its
 * operation depends on. Text selects no operation and finishes without a program.
 */
#include "plans/OConversationalCAMPlanner.h"

#include <QTextStream>
#include <cmath>
#include <stdexcept>
#include <string>

#include "geometry/arc_fitting.h"
#include "geometry/arc_transforms.h"
#include "motion/gcode_parser.h"
#include "plans/MakeOperation.h"
#include "plans/OConversationalCAMPlan.h"
#include "plans/RectangleRegion.h"

namespace {

using Region = geode::Nested<geode::CircleArc>;

// The hole's chords stray at most this far from its circle, mm.
constexpr float kHoleSagitta = 0.1f;
constexpr double kHoleFitTolerance = 0.1;

// The operations would take a NaN or an infinity as it is and write it into
// the program.
void requireFinite(double value, const char* name) {
  if (!std::isfinite(value))
    throw std::invalid_argument(std::string(name) + " must be a finite number");
}

// Taken by value because the arcs are turned in place; the caller's region stays as it was.
Region counterClockwise(Region region) {
  qvd::orient_arcs_ccw(region);
  return region;
}

}  // namespace

OConversationalCAMPlanner::OConversationalCAMPlanner(QObject* parent)
    : OGeneratedPlanner(parent),
      m_facing(makeOperation<qvd::FacingOperation>()),
      m_helixing(makeOperation<qvd::HelixingOperation>()),
      m_rectangularPocket(makeOperation<qvd::RectangularPocketOperation>()),
      m_pocket(makeOperation<qvd::PocketOperation>()) {
  registerMetaTypes();
}

OConversationalCAMPlanner::~OConversationalCAMPlanner() = default;

void OConversationalCAMPlanner::registerMetaTypes() {
  qRegisterMetaType<OConversationalCAMPlannerArgs>("OConversationalCAMPlannerArgs");
  qRegisterMetaType<OConversationalCAMPlannerResult>("OConversationalCAMPlannerResult");
  qRegisterMetaType<OConversationalCAMPlan::ConversationalCAMType>("OConversationalCAMPlan::ConversationalCAMType");
  qRegisterMetaType<qvd::FacingOperation::FacingType>("qvd::FacingOperation::FacingType");
}

geode::Nested<geode::Vec2> OConversationalCAMPlanner::holePolyline(double radius) {
  geode::Nested<geode::Vec2> polyline;
  // Smaller radii give fewer than three points or no angle at all.
  if (!std::isfinite(radius) || radius <= double(kHoleSagitta))
    return polyline;
  const float r = float(radius);
  // A chord of half angle a strays r(1 - cos a) from its circle, which gives the widest angle
  // allowed. For r = 15 that is acos(14.9 / 15), about 0.1155, and a full turn over twice that is
  // 27.2, rounded up to 28 points. Rounding down would exceed the sagitta.
  const float halfAngle = std::acos((r - kHoleSagitta) / r);
  const float turn = float(2 * M_PI);
  const int n = int(std::ceil(turn / (2 * halfAngle)));
  // Opens the single contour that the loop extends. The loop stops at n - 1, so the first point is
  // not repeated at the end.
  polyline.append_empty();
  for (int i = 0; i < n; ++i) {
    const float theta = float(i) * turn / float(n);
    polyline.append_to_back(geode::Vec2(radius * double(std::cos(theta)), radius * double(std::sin(theta))));
  }
  return polyline;
}

Region OConversationalCAMPlanner::holeCircle(double radius) {
  return counterClockwise(qvd::fit_arc_contours(holePolyline(radius), kHoleFitTolerance, true));
}

void OConversationalCAMPlanner::setCommon(qvd::MillingOperation& operation,
                                          const OConversationalCAMPlannerArgs& args) {
  operation.machining_origin_frame->set(args.machiningOriginFrame);
  operation.tools->set(args.tools);
  operation.spindle_start_dwell_time->set(args.spindleStartDwellTime);
}

// Needs at least one tool, since facing reads tools[0]; start() checks this before the call. Each
// case checks its numbers before it changes the operation.
void OConversationalCAMPlanner::setParameters(const OConversationalCAMPlannerArgs& args,
                                              OConversationalCAMPlannerResult& result) {
  const geode::Box2& stock = args.stockBox;
  Region uncut;
  switch (args.conversationalCAMType) {
    case OConversationalCAMPlan::FACING: {
      requireFinite(args.facingDepth, "facingDepth");
      requireFinite(args.facingLeadIn, "facingLeadIn");
      requireFinite(args.facingLeadOut, "facingLeadOut");
      qvd::FacingOperation& facing = *m_facing;
      // Depths are entered as positive numbers and passed on as negative ones, so 0.15 becomes
      // -0.15. The other cases do the same.
      facing.depth->set(-args.facingDepth);
      facing.facing_type->set(qvd::FacingOperation::FacingType(args.facingType));
      facing.lead_in->set(args.facingLeadIn);
      facing.lead_out->set(args.facingLeadOut);
      // Grown by the first tool's diameter, so that it shaves the edges too.
      const double grow = 2 * args.tools[0].reference_radius;
      // For stock from (0, 0) to (100, 50) and a tool radius of 1.5, grow is 3 and the outline
      // runs from (-3, -3) to (103, 53).
      facing.geometry->set(counterClockwise(rectangleRegion(
          geode::Box2(stock.min - geode::Vec2(grow, grow), stock.max + geode::Vec2(grow, grow)))));
      setCommon(facing, args);
      // Facing reports no uncut region, so it leaves before the transform at the end.
      return;
    }
    case OConversationalCAMPlan::HOLE_USING_HELIXING: {
      requireFinite(args.holeDepth, "holeDepth");
      qvd::HelixingOperation& helixing = *m_helixing;
      helixing.depth->set(-args.holeDepth);
      helixing.hole_radius->set(args.holeRadius);
      // The circle lies about (0, 0); machining_origin_frame, set in setCommon(), carries the
      // placement.
      helixing.geometry->set(holeCircle(args.holeRadius));
      setCommon(helixing, args);
      // Pulled only after setCommon(), because the uncleared region depends on the tools and is
      // computed from the properties as they stand. The pocket and the slot keep the same order.
      uncut = helixing.uncleared_region->pull();
      break;
    }
    case OConversationalCAMPlan::RECTANGULAR_POCKET: {
      requireFinite(args.pocketDepth, "pocketDepth");
      requireFinite(args.pocketXDimension, "pocketXDimension");
      requireFinite(args.pocketYDimension, "pocketYDimension");
      qvd::RectangularPocketOperation& pocket = *m_rectangularPocket;
      pocket.depth->set(-args.pocketDepth);
      pocket.x_dimension->set(args.pocketXDimension);
      pocket.y_dimension->set(args.pocketYDimension);
      pocket.is_generate_undercuts->set(args.generatePocketUndercuts);
      pocket.geometry->set(counterClockwise(rectangleRegion(geode::Box2(
          stock.min, stock.min + geode::Vec2(args.pocketXDimension, args.pocketYDimension)))));
      setCommon(pocket, args);
      uncut = pocket.uncleared_region->pull();
      break;
    }
    case OConversationalCAMPlan::SLOT: {
      requireFinite(args.slotDepth, "slotDepth");
      requireFinite(args.slotThickness, "slotThickness");
      qvd::PocketOperation& slot = *m_pocket;
      slot.depth->set(-args.slotDepth);
      // A strip along the stock's lower edge over its full length in x: a thickness of 25 on stock
      // from (0, 0) to (100, 50) gives (0, 0) to (100, 25).
      slot.geometry->set(counterClockwise(
          rectangleRegion(geode::Box2(stock.min, geode::Vec2(stock.max.x, stock.min.y + args.slotThickness)))));
      setCommon(slot, args);
      uncut = slot.uncleared_region->pull();
      break;
    }
    default:
      return;
  }
  // The region comes back where the outline was drawn, so it is moved here to where the plan lies.
  // A hole of radius 15 on the rotary axis moves by -15 in x.
  result.uncutRegion.extend(qvd::transform_arcs(args.uncutFrame, uncut));
}

void OConversationalCAMPlanner::start(OConversationalCAMPlannerArgs args) {
  // A start that arrives during a run is dropped, not queued.
  if (isPlanning())
    return;
  OConversationalCAMPlannerResult result;
  // A false return ends the run without a finished signal, here and again once the G-code is
  // computed.
  if (!updateProgress(1))
    return;
  qvd::MillingOperation* operation = nullptr;
  switch (args.conversationalCAMType) {
    case OConversationalCAMPlan::FACING:
      operation = m_facing.get();
      break;
    case OConversationalCAMPlan::HOLE_USING_HELIXING:
      operation = m_helixing.get();
      break;
    case OConversationalCAMPlan::RECTANGULAR_POCKET:
      operation = m_rectangularPocket.get();
      break;
    case OConversationalCAMPlan::SLOT:
      operation = m_pocket.get();
      break;
    default:
      break;
  }
  if (operation) {
    if (args.tools.empty()) {
      QTextStream out(stdout);
      out << "\n WARNING: No tool(s) selected.";
      out.flush();
    } else {
      setParameters(args, result);
    }
    // The pieces are joined before parsing because G-code is modal: a motion mode or feed set in
    // one piece still holds in the next.
    std::string all;
    for (const std::string& text : operation->computed_gcode->pull())
      all += text;
    result.program = qvd::parse_gcode(all);
  }
  if (!updateProgress(95))
    return;
  emit finished(result);
  updateProgress(100);
}
