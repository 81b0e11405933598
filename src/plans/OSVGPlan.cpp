/*
 * Turns a parsed SVG drawing into the input of a planning run, and the run's result into
 * workplans, markers and messages. Loading stores the document, drops the cached geometry, fits
 * the scale and places the design. The setters store a value, announce it and, where the programs
 * depend on it, schedule a run. A run copies the settings and the placed design into arguments
 * that readyToPlan carries to the planner, and finishPlan takes the answer. The geometry caches
 * are filled on demand for the current scale, so a new document must reset them before bounds are
 * asked for.
 */
#include "plans/OSVGPlan.h"

#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "frame/BackgroundWork.h"
#include "geode/core/error.h"
#include "geode/exact/split.h"
#include "geometry/arc_transforms.h"
#include "geometry/polygon_helpers.h"
#include "import/svg_document.h"
#include "import/svg_geometry.h"
#include "libraries/OMillTool.h"
#include "libraries/OMillToolLibrary.h"
#include "machine/OCylindricalStock.h"
#include "machine/OMillStock.h"
#include "plans/ChangeValue.h"
#include "plans/OGeomMarker.h"
#include "plans/PlacementFrame.h"
#include "plans/PlansLogging.h"

namespace {

// The built-in 1/8" and 1/32" flat end mills.
const QUuid kLargeToolUuid("B5D88C4F-4FA2-4D0A-B6C2-1485F3CAB73B");
const QUuid kThirtySecondInchToolUuid("FFC3953B-A29D-4C22-8263-975B2722ADBC");

// 0.001 mm after scaling.
constexpr double kScaledTolerance = 0.001;
// Spacing of the points of an uncut marker wrapped onto the cylinder.
constexpr double kWrappedMarkerSpacing = 1.0;

// Mirrored across y = centre.y and reversed, so that the drawing, whose y
// axis points down, stands upright with its orientation kept; then moved
// from the corner to (0, 0) and scaled.
geode::Nested<geode::CircleArc> upright(geode::Nested<geode::CircleArc> arcs, const geode::Vec2& center,
                                        const geode::Vec2& corner, double scale) {
  // Mirroring across the centre leaves the bounding box where it was, so the same corner can still
  // be subtracted below. With a box from (10, 20) to (30, 60) and scale 0.5, the point (10, 20)
  // goes to (10, 60), then (0, 40), then (0, 20).
  qvd::mirror_arcs(arcs, center, 1);
  // A mirror turns counter-clockwise contours clockwise; reversing them restores the direction.
  geode::reverse_arcs(arcs);
  for (geode::CircleArc& arc : arcs.flat)
    arc.x = (arc.x - corner) * scale;
  return arcs;
}

}  // namespace

OSVGPlan::OSVGPlan(QObject* parent) : OGeneratedPlan(parent) {
  OSVGPlanner::registerMetaTypes();
  m_flags.load();
  connect(this, &OGeneratedPlan::rotationDegreesChanged, this, &OSVGPlan::recalculateG55FromLoaded);
  // Connected before recalculateWarnings, which listens to the same signal: Qt calls the slots in
  // the order of connection, so the warnings are worked out with the new placement.
  connect(origin(), &OLocatableOrigin::referenceFromLocalChanged, this, &OSVGPlan::recalculateG55FromLoaded);
  connect(placement(), &OLocatablePlacement::offsetChanged, this, &OSVGPlan::onOffsetChanged);
  connect(this, &OPlan::visibleChanged, this, &OSVGPlan::rebuildMarkerList);
  // Where the drawing lies on round stock is told anew wherever it moves.
  connect(origin(), &OLocatableOrigin::referenceFromLocalChanged, this, &OSVGPlan::recalculateWarnings);
  tools()->setMapping(0, OMillToolLibrary::instance()->toolForUuid(kLargeToolUuid));
  tools()->setMapping(1, OMillToolLibrary::instance()->toolForUuid(kThirtySecondInchToolUuid));
}

OSVGPlan::~OSVGPlan() {
  // The base's origin may still signal while the base goes.
  disconnect(origin(), nullptr, this, nullptr);
  // The list holds the pointers that are deleted next, so it is emptied first.
  geomMarkers()->clear();
  delete m_pageBoxMarker;
  delete m_uncutMarker;
}

void OSVGPlan::markStaleAndSchedule() {
  setInputsChanged(true);
  schedulePlan();
}

QString OSVGPlan::documentError() const {
  return m_document ? QString::fromStdString(m_document->error) : QString();
}

void OSVGPlan::setEngravingDepth(double engravingDepth) {
  if (engravingDepth == m_engravingDepth)
    return;
  m_engravingDepth = engravingDepth;
  emit engravingDepthChanged(engravingDepth);
  markStaleAndSchedule();
}

void OSVGPlan::setScale(double scale) {
  // Cleared before the scale changes, so that listeners of scaleChanged already see that it is no
  // longer the fit. fitToStock calls applyScale directly and so keeps the flag.
  setScaleFitted(false);
  applyScale(scale);
}

void OSVGPlan::setScaleFitted(bool fitted) {
  if (changeValue(m_scaleFitted, fitted))
    emit scaleFittedChanged(fitted);
}

void OSVGPlan::applyScale(double scale) {
  // Clamping first makes a request beyond the limit equal to the limit: asking for 25 at a scale
  // of 10 changes nothing and schedules nothing. It also keeps the scale above zero, which the
  // tolerance divisions in designArcs and colorRegions need.
  scale = std::clamp(scale, kMinimumScale, kMaximumScale);
  if (scale == m_scale)
    return;
  m_scale = scale;
  recalculateG55FromLoaded();
  rebuildPageBoxMarker();
  emit scaleChanged(scale);
  markStaleAndSchedule();
}

void OSVGPlan::storeHasCustomScale(bool hasCustomScale) {
  if (hasCustomScale == m_hasCustomScale)
    return;
  m_hasCustomScale = hasCustomScale;
  emit hasCustomScaleChanged(hasCustomScale);
}

void OSVGPlan::setHasCustomScale(bool hasCustomScale) {
  if (hasCustomScale == m_hasCustomScale)
    return;
  // With a parent stock and a non-empty drawing the fit sets the flag again, so listeners hear
  // false and then true.
  storeHasCustomScale(hasCustomScale);
  if (!hasCustomScale)
    fitToStock();
}

void OSVGPlan::setCutEngraving(bool value) {
  if (changeValue(m_cutEngraving, value)) {
    emit cutEngravingChanged(value);
    markStaleAndSchedule();
  }
}

void OSVGPlan::setCutCutout(bool value) {
  if (changeValue(m_cutCutout, value)) {
    emit cutCutoutChanged(value);
    markStaleAndSchedule();
  }
}

void OSVGPlan::setInvertMode(InvertMode value) {
  if (changeValue(m_invertMode, value)) {
    emit invertModeChanged(value);
    markStaleAndSchedule();
  }
}

void OSVGPlan::setCutoutPlacement(CutoutPlacement value) {
  if (changeValue(m_cutoutPlacement, value)) {
    emit cutoutPlacementChanged(value);
    markStaleAndSchedule();
  }
}

void OSVGPlan::setOuterCutoutPlacement(CutoutPlacement value) {
  if (changeValue(m_outerCutoutPlacement, value)) {
    emit outerCutoutPlacementChanged(value);
    markStaleAndSchedule();
  }
}

void OSVGPlan::setInnerCutoutPlacement(CutoutPlacement value) {
  if (changeValue(m_innerCutoutPlacement, value)) {
    emit innerCutoutPlacementChanged(value);
    markStaleAndSchedule();
  }
}

void OSVGPlan::setUseViewport(bool useViewport) {
  if (useViewport == m_useViewport)
    return;
  // Stored first, because the marker list and the bounds used by the fit both depend on this flag.
  m_useViewport = useViewport;
  rebuildPageBoxMarker();
  fitToStock();
  emit useViewportChanged(useViewport);
  markStaleAndSchedule();
}

void OSVGPlan::setUseAdvancedSVGHandlingRoutine(bool on) {
  if (on == m_flags.useNewSvgHandlingLogic())
    return;
  m_flags.setUseNewSvgHandlingLogic(on);
  emit useAdvancedSVGHandlingRoutineChanged(on);
  markStaleAndSchedule();
}

void OSVGPlan::setGenerateDebugOutput(bool on) {
  if (on == m_flags.generateDebugOutput())
    return;
  m_flags.setGenerateDebugOutput(on);
  emit generateDebugOutputChanged(on);
}

bool OSVGPlan::load() {
  setProgress(0);
  const QUrl url = fileUrl();
  // A large drawing takes a while to read and parse: the window keeps drawing.
  std::unique_ptr<qvd::Svg::Document> read;
  try {
    // The url is captured by value, so the worker touches no member of the plan; the parsed
    // document comes back as the return value and is taken over on the calling thread.
    read = runInBackground(url.fileName(), [url]() -> std::unique_ptr<qvd::Svg::Document> {
      const QByteArray bytes = readFileBytes(url);
      if (bytes.isEmpty())
        return nullptr;
      return std::make_unique<qvd::Svg::Document>(qvd::Svg::read_svg_data(bytes.constData(), bytes.size()));
    });
  } catch (const geode::InterruptError&) {
    // The application quits: the drawing is not needed.
  }
  m_readFailed = !read;
  if (!m_readFailed) {
    takeDocument(std::move(read));
    // Asked for explicitly, since takeDocument schedules a run only when the scale or the frame
    // changes.
    schedulePlan();
  } else {
    clearWorkplans();
    tools()->clear();
    deleteGeomMarker(m_pageBoxMarker);
    deleteGeomMarker(m_uncutMarker);
    rebuildMarkerList();
    setProgress(100);
  }
  setInputsChanged(true);
  return !m_readFailed;
}

bool OSVGPlan::loadSVGData(const QByteArray& bytes) {
  takeDocument(std::make_unique<qvd::Svg::Document>(qvd::Svg::read_svg_data(bytes.constData(), bytes.size())));
  return true;
}

void OSVGPlan::takeDocument(std::unique_ptr<qvd::Svg::Document> document) {
  m_document = std::move(document);
  // The caches are keyed by scale alone, so a new document at the old scale would otherwise be
  // measured and cut with the old geometry. This must come before the fit, which asks for the
  // bounds.
  resetDesignCaches();
  fitToStock();
  // Needed although the fit may already have placed the design: applyScale returns early when the
  // scale stays the same, say 1.0 before and after, while the new drawing can have another size.
  recalculateG55FromLoaded();
  rebuildPageBoxMarker();
}

void OSVGPlan::resetDesignCaches() {
  m_designArcs = Region();
  m_designArcsBounds = geode::Box2::empty_box();
  // Infinity cannot equal a scale clamped to at most 10, so the next query computes afresh.
  m_cachedScale = std::numeric_limits<double>::infinity();
  m_colorRegions.clear();
  m_colorCacheScale = std::numeric_limits<double>::infinity();
}

// Callers check m_document first, as the handler writes into it. A refused query is cached as an
// empty result, so it is not tried again until the scale or the document changes.
template<class Query> auto OSVGPlan::queryDesign(Query query) const -> decltype(query()) {
  try {
    return query();
  } catch (const std::exception& error) {
    m_document->error = error.what();
    return {};
  }
}

const OSVGPlan::Region& OSVGPlan::designArcs() const {
  if (m_document && m_scale != m_cachedScale) {
    // In drawing units, so it shrinks as the scale grows: 0.1 at scale 0.01 and 0.0001 at scale
    // 10, which is the same length on the stock.
    const double tolerance = kScaledTolerance / m_scale;
    m_designArcs = queryDesign([&] { return qvd::Svg::document_arcs(*m_document, tolerance); });
    m_designArcsBounds = qvd::arcs_bounding_box(m_designArcs);
    m_cachedScale = m_scale;
  }
  return m_designArcs;
}

const std::vector<qvd::ColorRegion>& OSVGPlan::colorRegions() const {
  if (m_document && m_scale != m_colorCacheScale) {
    const double tolerance = kScaledTolerance / m_scale;
    m_colorRegions = queryDesign([&] { return qvd::Svg::shape_regions(*m_document, tolerance); });
    // Separate from m_cachedScale because the two caches fill independently; a shared value would
    // let one query mark the other's stale result as fresh.
    m_colorCacheScale = m_scale;
  }
  return m_colorRegions;
}

geode::Box2 OSVGPlan::designBounds() const {
  if (m_useViewport)
    return m_document ? m_document->bounds : geode::Box2::empty_box();
  // Called for its side effect, which is to refresh m_designArcsBounds for the current scale. The
  // bounds stay in drawing units.
  designArcs();
  return m_designArcsBounds;
}

geode::Box2 OSVGPlan::scaledExtent() const {
  const geode::Box2 bounds = designBounds();
  if (bounds.empty())
    return bounds;
  // Only the size is kept, not the position: a drawing from (20, 10) to (120, 60) at scale 0.5
  // gives (0, 0) to (50, 25), matching where plannerGeometry moves the design.
  return geode::Box2(geode::Vec2(0, 0), bounds.sizes() * m_scale);
}

void OSVGPlan::fitToStock() {
  double target = 1.0;
  const geode::Box2 bounds = designBounds();
  if (OMillStock* stock = parentStock(); stock && !bounds.empty()) {
    // The tighter direction decides, and the drawing is not enlarged. A 200 x 100 drawing on a 100
    // x 80 stock gives min(0.8, 0.5) = 0.5; a 50 x 40 drawing gives 2 and stays at 1.0.
    const geode::Vec2 size = bounds.sizes();
    // A zero-size stock or drawing gives 0 or NaN here, and so 1.0.
    const double fit = std::min(stock->size().y / size.y, stock->size().x / size.x);
    target = fit > 0 ? std::min(fit, 1.0) : 1.0;
    storeHasCustomScale(true);
    setScaleFitted(true);
  }
  applyScale(target);
}

void OSVGPlan::recalculateG55FromLoaded() {
  const geode::Frame2 frame = originFrameOnStock(*this, scaledExtent(), rotationDegrees());
  // A signal from the origin or the rotation may leave the frame as it was; the exact comparison
  // then avoids a needless run.
  if (frame.t == m_g55FromLoaded.t && frame.r.cos() == m_g55FromLoaded.r.cos() &&
      frame.r.sin() == m_g55FromLoaded.r.sin())
    return;
  m_g55FromLoaded = frame;
  emit g55FromLoadedChanged(frame);
  rebuildPageBoxMarker();
  schedulePlan();
}

void OSVGPlan::rebuildPageBoxMarker() {
  deleteGeomMarker(m_pageBoxMarker);
  if (m_document && !m_document->bounds.empty()) {
    const geode::Vec2 size = m_document->bounds.sizes() * m_scale;
    if (size.x >= 0 && size.y >= 0) {
      Region box;
      box.append_empty();
      for (const geode::Vec2& corner :
           {geode::Vec2(0, 0), geode::Vec2(0, size.y), geode::Vec2(size.x, size.y), geode::Vec2(size.x, 0)})
        box.append_to_back(geode::CircleArc(corner, 0));
      // Built whether or not the viewport is in use; rebuildMarkerList decides if it is shown.
      m_pageBoxMarker = new OGeomMarker(box, 1);
      m_pageBoxMarker->setOrigin(origin());
    }
  }
  rebuildMarkerList();
}

void OSVGPlan::rebuildMarkerList() {
  // Hiding the plan empties the list but keeps the markers alive, so showing it again needs no new
  // geometry.
  geomMarkers()->clear();
  if (!visible())
    return;
  if (m_pageBoxMarker && m_useViewport)
    geomMarkers()->append(m_pageBoxMarker);
  if (m_uncutMarker)
    geomMarkers()->append(m_uncutMarker);
}

OSVGPlannerGeometry OSVGPlan::plannerGeometry() {
  OSVGPlannerGeometry geometry;
  if (!m_document)
    return geometry;
  const Region arcs = designArcs();
  const geode::Box2 bounds = designBounds();
  // One centre and one corner serve the whole design and each colour region, so the layers keep
  // their positions relative to one another.
  const geode::Vec2 center = bounds.empty() ? geode::Vec2(0, 0) : bounds.center();
  const geode::Vec2 corner = bounds.empty() ? geode::Vec2(0, 0) : bounds.min;
  geometry.designRegion = geode::split_circle_arcs(upright(arcs, center, corner, m_scale), 0);
  for (const qvd::ColorRegion& region : colorRegions()) {
    qvd::ColorRegion placed;
    placed.set_color_class(region.color_class());
    placed.extend(upright(region.arcs(), center, corner, m_scale));
    geometry.colorRegions.push_back(std::move(placed));
  }
  return geometry;
}

OSVGPlannerArgs OSVGPlan::buildPlannerArgs() {
  OSVGPlannerArgs args;
  args.design = plannerGeometry();
  args.engravingDepth = m_engravingDepth;
  OMillStock* stock = parentStock();
  args.stockThickness = stock ? stock->size().z : m_engravingDepth;
  args.engravingTools = toolsForPlanning(m_engravingDepth, [](OMillTool*) { return true; });
  // Cut-out tools are chosen for the full stock thickness and leave out engraving tools, whereas
  // the filter above accepts any tool.
  args.cutoutTools = toolsForPlanning(args.stockThickness, [](OMillTool* tool) { return !isEngraving(tool); });
  args.spindleStartDwellTime = versionFactor();
  args.cutEngraving = m_cutEngraving;
  args.cutCutout = m_cutCutout;
  args.cutoutPlacement = m_cutoutPlacement;
  args.invertMode = m_invertMode;
  const geode::Vec3 offset = placement()->offset();
  // The stock as seen from the placement: an offset of (10, 5) on a 100 x 80 stock gives (-10, -5)
  // to (90, 75). Without a stock the box has no area.
  args.stockBox.min = geode::Vec2(-offset.x, -offset.y);
  args.stockBox.max = args.stockBox.min;
  if (stock)
    args.stockBox.max += geode::Vec2(stock->size().x, stock->size().y);
  const geode::Box2 extent = scaledExtent();
  args.placementFrame = rotationAboutCenter(extent, rotationDegrees());
  args.g55FromLoaded = m_g55FromLoaded;
  args.experimentalFlags = m_flags;
  args.outerCutoutPlacement = m_outerCutoutPlacement;
  args.innerCutoutPlacement = m_innerCutoutPlacement;
  // A design 50 wide gives (-50, 0). finishPlan moves the wrapped uncut marker by the same amount,
  // so the two must change together.
  args.planOffsetFor4thAxis = geode::Vec2(extent.empty() ? 0 : -extent.max.x, 0);
  return args;
}

OGeneratedPlanner* OSVGPlan::createPlanner() {
  auto* planner = new OSVGPlanner;
  connect(this, &OSVGPlan::readyToPlan, planner, &OSVGPlanner::start);
  connect(planner, &OSVGPlanner::finished, this, &OSVGPlan::finishPlan);
  return planner;
}

void OSVGPlan::startPlan() {
  // The marker belongs to the previous result and goes even if beginPlanRun then declines to
  // start.
  deleteGeomMarker(m_uncutMarker);
  rebuildMarkerList();
  if (!beginPlanRun())
    return;
  emit readyToPlan(buildPlannerArgs());
}

void OSVGPlan::takeBackMarks() {
  if (beginMarksRun())
    emit readyToPlan(buildPlannerArgs());
}

void OSVGPlan::finishPlan(OSVGPlannerResult result) {
  setHasUncuttableGeometry(!result.uncutRegion.empty());
  deleteGeomMarker(m_uncutMarker);
  if (hasUncuttableGeometry()) {
    if (m_flags.enable4thAxisSupport()) {
      const geode::Box2 extent = scaledExtent();
      const Region moved = qvd::translate_arcs(result.uncutRegion, geode::Vec2(extent.empty() ? 0 : -extent.max.x, 0));
      const double r = m_flags.fourthAxisRadius();
      geode::Nested<geode::Vec3> polylines;
      for (int c = 0; c < moved.size(); ++c) {
        const geode::RawArray<const geode::CircleArc> contour = moved[c];
        polylines.append_empty();
        for (int i = 0; i < contour.size(); ++i) {
          const geode::Vec2 a = contour[i].x;
          // The modulo joins the last point to the first, which closes the contour.
          const geode::Vec2 b = contour[(i + 1) % contour.size()].x;
          // y is a length around the cylinder, so the angle is y / r, while x stays along the
          // axis. With r = 10, y = 0 gives (x, 0, 10) and y = 15.7 gives about (x, 10, 0), a
          // quarter turn on.
          for (const geode::Vec2& p : qvd::subdivide_segment(a, b, kWrappedMarkerSpacing))
            polylines.append_to_back(geode::Vec3(p.x, r * std::sin(p.y / r), r * std::cos(p.y / r)));
        }
      }
      m_uncutMarker = new OGeomMarker(polylines, 0);
    } else {
      m_uncutMarker = new OGeomMarker(result.uncutRegion, 0);
    }
    m_uncutMarker->setOrigin(origin());
  }
  rebuildMarkerList();

  if (!runGivesMarksOnly()) {
    QList<OWorkplan*> list;
    // A key may hold several programs, such as the outer and the inner cut-outs; each is turned
    // into workplans by itself.
    for (auto it = result.programs.cbegin(); it != result.programs.cend(); ++it)
      for (const std::vector<qvd::GCodeBlock>& program : it.value())
        // The cut-out goes after everything else.
        list << toolWorkplansFromProgram(program, it.key() == 1 ? 1 : 0);
    sortAndSetWorkplans(list);
  }
  // Comes last, as the geometry queries made for the arguments may have stored a new document
  // error.
  recalculateWarnings();
}

void OSVGPlan::recalculateWarnings() {
  OGeneratedPlan::recalculateWarnings();
  if (m_readFailed)
    messages()->addMessage(
        OPlanMessage(OPlanMessage::Failure, QStringLiteral("The file is empty or cannot be read."), this));
  if (m_document && !m_document->error.empty())
    messages()->addMessage(OPlanMessage(OPlanMessage::Warning, documentError(), this));
  if (m_document)
    for (const std::string& warning : m_document->warnings)
      messages()->addMessage(OPlanMessage(OPlanMessage::Warning, QString::fromStdString(warning), this));
  addDefaultToolWarning();
}

QString OSVGPlan::nothingToMillMessage() const {
  if (!m_document || !useAdvancedSVGHandlingRoutine())
    return OGeneratedPlan::nothingToMillMessage();
  // Green, red and blue; magenta only with single-line milling.
  const int layers = m_flags.enableSingleLineMilling() ? 4 : 3;
  // One shape in a milled class is enough to show that the colours are not the reason, and the
  // general message is given. Class 3 counts only with single-line milling, as in the planner.
  for (const qvd::ColorRegion& region : colorRegions())
    if (region.color_class() >= 0 && region.color_class() < layers)
      return OGeneratedPlan::nothingToMillMessage();
  return layers == 4 ? QStringLiteral("No shape of the drawing has a layer colour (green, red, blue or magenta), so "
                                      "there is nothing to mill.")
                     : QStringLiteral("No shape of the drawing has a layer colour (green, red or blue), so there is "
                                      "nothing to mill.");
}

void OSVGPlan::onParentStockSizeChanged() {
  if (!m_hasCustomScale)
    fitToStock();
  // Needed even when the scale stays, because the stock's thickness and box are among the
  // planner's arguments.
  markStaleAndSchedule();
}

void OSVGPlan::onParentStockLaminateChanged() { recalculateWarnings(); }

void OSVGPlan::onToolChanged() {
  sortTools(m_engravingDepth);
  markStaleAndSchedule();
}

void OSVGPlan::onOffsetChanged() {
  // The offset enters the arguments through stockBox, which the planner reads only when it inverts
  // over the whole stock.
  if (m_cutEngraving && m_invertMode == Everywhere)
    markStaleAndSchedule();
}

void OSVGPlan::setIsUsingCylindricalStock(bool b) {
  m_flags.setEnable4thAxisSupport(b);
  // Views bound to the cut-out switch show it differently on a cylinder.
  emit cutCutoutChanged(m_cutCutout);
  markStaleAndSchedule();
}

void OSVGPlan::onCylindricalStockChanged() {
  // Otherwise a replaced cylinder that still exists would go on triggering runs.
  for (const QMetaObject::Connection& connection : qAsConst(m_cylinderConnections))
    disconnect(connection);
  m_cylinderConnections.clear();
  if (OCylindricalStock* stock = cylindricalStock()) {
    m_cylinderConnections << connect(stock, &OCylindricalStock::sizeChanged, this,
                                     &OSVGPlan::onCylindricalStockSizeChanged);
  } else {
    QTextStream(stdout) << "\n\n Warning: OSVGPlan::onCylindricalStockChanged() - Invalid cylindrical stock detected"
                        << Qt::endl;
  }
  onCylindricalStockSizeChanged();
}

void OSVGPlan::onCylindricalStockSizeChanged() {
  if (OCylindricalStock* stock = cylindricalStock()) {
    // Wrapped only on the rotary axis: the document's cylinder is there,
    // and may be resized, while the stock is flat.
    m_flags.setEnable4thAxisSupport(onCylinder());
    m_flags.setFourthAxisRadius(stock->size().x);
    m_flags.setFourthAxisHeight(stock->size().y);
  }
  markStaleAndSchedule();
}
