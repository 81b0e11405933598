/*
 * Builds a tree of scene nodes for a milling machine, keeps it in step with the view and draws it.
 * sync copies the view's options and camera into m_options and places, shows or hides the nodes
 * below the bed; render then works from that copy, so a sync has to come first. Placing and hiding
 * go through helpers that skip equal values, because a needless change would ask for yet another
 * sync. When the machine model changes, only the machine's own parts are replaced: stock,
 * fixtures, previews and tool are taken off the old tree and hung into the new one. Picking shoots
 * a ray at some of the same nodes and falls back to a centre computed from m_options or the bed
 * box.
 */
#include "OMillSceneRenderer.h"

#include <QOpenGLContext>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>
#include <limits>

#include "machine/OAAxis.h"
#include "machine/OBracket.h"
#include "machine/OLPV.h"
#include "machine/OMillSetup.h"
#include "machine/OSpoilboard.h"
#include "scene/OAccessoryNodes.h"
#include "scene/OBackgroundNode.h"
#include "scene/OCutStockNode.h"
#include "scene/OCylindricalStockNode.h"
#include "scene/OFixtureOffsetIndicatorNode.h"
#include "scene/OGCodePreviewNode.h"
#include "scene/OMeshNode.h"
#include "scene/OStockNode.h"
#include "scene/OToolNode.h"
#include "scene/OToolReticleNode.h"
#include "scene/OMillScene.h"
#include "scene/OPlanPreviews.h"
#include "scene/ORenderContext.h"

namespace {

// A point with NaN in a coordinate stands for no point: pickPoint reads it as a missed ray, and
// sync stores such a size when there is no stock.
bool isPoint(const geode::Vec3& p) { return !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z); }

// The flag alone reaches the renderer only when the node is queried again.
void setHiddenAndInvalidate(OSceneNode& node, bool hidden) {
  // sync calls this on every pass, so an unchanged flag has to leave the node valid.
  if (node.isHidden() == hidden) return;
  node.setHidden(hidden);
  node.invalidate();
}

// Also the predicate for comparing the reticle inputs, where absent stock puts NaN into the list.
bool isSameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Frames from unlocated origins carry NaN; set again at every sync they
// would count as a change (NaN never equals itself) and ask for frame after frame.
void placeNode(OSceneNode& node, const geode::Frame3& frame) {
  const geode::Frame3 current = node.localFrame();
  // A quaternion and its negative describe the same rotation: (1, 0, 0, 0) and (-1, 0, 0, 0) both
  // leave a node unturned. Matching either sign counts as unchanged, so a mere flip of sign
  // between two computations does not move the node.
  const geode::Vector<double, 4> p = frame.r.quaternion(), q = current.r.quaternion();
  bool same = true;
  for (int k = 0; k < 3; k++) same = same && isSameNumber(frame.t[k], current.t[k]);
  bool sameRotation = true, oppositeRotation = true;
  for (int k = 0; k < 4; k++) {
    sameRotation = sameRotation && isSameNumber(p[k], q[k]);
    oppositeRotation = oppositeRotation && isSameNumber(p[k], -q[k]);
  }
  if (same && (sameRotation || oppositeRotation)) return;
  node.setLocalFrame(frame);
}

}  // namespace

// Numbers 1 to 5, 9 and 10, and 11 have tables of their own; everything else, 0 included, gets the
// last one. Each table has to name every part that buildMachine looks up, since the nodes found
// are used without a null check, and has to end with the pallet, which is taken by position
// because its name differs between tables.
std::vector<OMillSceneRenderer::MachinePart> OMillSceneRenderer::machineParts(int v) {
  const bool early = (v >= 1 && v <= 5);
  const bool compact = (v == 9 || v == 10);
  std::vector<MachinePart> parts;
  if (early) {
    parts = {{tr("Frame"), "stl:Mk2frame.stl", true, 4},
             {tr("E-Stop"), "stl:Mk2estop.stl", true, 4},
             {tr("X-Carriage"), "stl:Mk2x-carriage.stl", true, 4},
             {tr("Y-Carriage"), "stl:Mk2y-carriage-bed.stl", true, 4},
             {tr("Y-Bed"), "stl:Mk2y-carriage-bed.stl", false, 5},
             {tr("Spoilboard"), "stl:Mk2spoilboard.stl", false, 5},
             {tr("Z-Carriage"), "stl:Mk2z-carriage.stl", true, 4},
             {tr("Fixturing-Plate"), "stl:estop.stl", false, 5},
             {tr("Unused-Pallet"), "stl:estop.stl", false, 5}};
  } else if (compact) {
    parts = {{tr("Frame"), "stl:frame.stl", true, 5},
             {tr("E-Stop"), "stl:estop.stl", true, 4},
             {tr("X-Carriage"), "stl:compact-x-carriage.stl", true, 5},
             {tr("Y-Carriage"), "stl:compact-y-carriage.stl", true, 5},
             {tr("Y-Bed"), "stl:estop.stl", true, 5},
             {tr("Spoilboard"), "stl:compact-T-slot.stl", false, 5},
             {tr("Z-Carriage"), "stl:compact-z-carriage.stl", true, 5},
             {tr("Fixturing-Plate"), "stl:compact-fixturing-plate.stl", false, 5},
             {tr("PCB-Pallet"), "stl:compact-PCB-pallet.stl", false, 5}};
  } else if (v == 11) {
    parts = {{tr("Frame"), "stl:frame.stl", true, 5},
             {tr("E-Stop"), "stl:estop.stl", true, 4},
             {tr("X-Carriage"), "stl:Mk3-top-gantry.stl", true, 5},
             {tr("Y-Carriage"), "stl:y-carriage.stl", true, 5},
             {tr("Y-Bed"), "stl:y-carriage-bed.stl", true, 5},
             {tr("Spoilboard"), "stl:Mk3-T-slot.stl", false, 5},
             {tr("Fixturing-Plate"), "stl:fixturing-plate.stl", false, 5},
             {tr("Z-Carriage"), "stl:Mk3-z-carriage.stl", true, 5},
             {tr("Unused-Pallet"), "stl:estop.stl", false, 5}};
  } else {
    parts = {{tr("Frame"), "stl:frame.stl", true, 5},
             {tr("E-Stop"), "stl:estop.stl", true, 4},
             {tr("X-Carriage"), "stl:x-carriage.stl", true, 5},
             {tr("Y-Carriage"), "stl:y-carriage.stl", true, 5},
             {tr("Y-Bed"), "stl:y-carriage-bed.stl", false, 5},
             {tr("Spoilboard"), "stl:spoilboard.stl", false, 5},
             {tr("Fixturing-Plate"), "stl:fixturing-plate.stl", false, 5},
             {tr("Z-Carriage"), "stl:z-carriage.stl", true, 5},
             {tr("Unused-Pallet"), "stl:estop.stl", false, 5}};
  }
  return parts;
}

OMillSceneRenderer::OMillSceneRenderer(OMillScene* view)
    : m_millVersion(view->renderCtx() ? view->renderCtx()->millSetup()->millVersion() : 0) {
  connect(&m_renderer, &ORenderer::syncRequested, this, &OMillSceneRenderer::forwardSyncRequest);
  connect(view, &OMillScene::toolInvalidated, this, &OMillSceneRenderer::onToolInvalidated);

  m_root = std::make_shared<OBackgroundNode>();
  m_bracket = std::make_shared<OBracketNode>(view, tr("Bracket"));
  m_aAxisMount = std::make_shared<OAAxisNode>(view, tr("A-AxisMount"));
  m_lowProfileVise = std::make_shared<OLPVNode>(view, tr("LowProfileVise"));
  m_pcbPins = std::make_shared<ODuvePCBNode>(view, tr("PCB Pins"));
  // Either node is held as an OStockNode, so sync, render and pickPoint need not know which one
  // was chosen.
  if (OCutStockNode::hasRequiredExtensions()) {
    m_stock = std::make_shared<OCutStockNode>(view, tr("Stock"));
  } else {
    qWarning() << "OCutStockNode::hasRequiredExtensions says we should disable cut preview. Sorry.";
    m_stock = std::make_shared<OStockNode>(view, tr("Stock"));
  }

  // Log output only; the context may be null here, hence the test before isValid.
  const QOpenGLContext* context = QOpenGLContext::currentContext();
  qWarning() << "QOpenGLContext isValid returns " << (context && context->isValid() ? "true" : "false");
  qWarning() << "isOpenGLES returns " << (isCurrentContextOpenGLES() ? "true" : "false");

  m_tool = std::make_shared<OToolNode>(view, 7, tr("Tool"));
  m_toolReticle = std::make_shared<OToolReticleNode>(view, tr("ToolReticle"));
  m_fixtureOffsetIndicator = std::make_shared<OFixtureOffsetIndicatorNode>(view);
  m_cylindricalStock = std::make_shared<OCylindricalStockNode>(view, tr("CylindricalStock"));

  // The tool and all the bed children must exist by now, since buildMachine hangs them into the
  // tree.
  buildMachine(view, m_millVersion,
               {m_stock, m_bracket, m_aAxisMount, m_lowProfileVise, m_pcbPins, m_toolReticle,
                m_fixtureOffsetIndicator, m_cylindricalStock});
  m_renderer.setRootNode(m_root);

  // Needs m_yBed, which buildMachine has just set.
  m_planPreviews = std::make_unique<OPlanPreviews>(m_yBed);
  m_planPreviews->setStockNode(m_stock);
  // Both may come from the GUI thread: the previews follow at the next sync.
  connect(m_planPreviews.get(), &OPlanPreviews::syncRequested, this, &OMillSceneRenderer::syncRequested,
          Qt::DirectConnection);
  connect(view, &OMillScene::documentChanged, this, &OMillSceneRenderer::syncRequested, Qt::DirectConnection);
}

void OMillSceneRenderer::buildMachine(OMillScene* view, int millVersion,
                                      const QList<std::shared_ptr<OSceneNode>>& bedChildren) {
  m_parts.clear();
  // Fading parts start from the present camera distance and hear of later changes through
  // zoomChanged.
  const double distance = view->sceneOptions().camera->distance();
  for (const MachinePart& part : machineParts(millVersion)) {
    auto model = std::make_unique<OMeshModel>(part.file);
    std::shared_ptr<OSceneNode> node;
    if (part.fading) {
      auto fading = std::make_shared<OFadingFrameMeshNode>(std::move(model), part.material, part.name, distance);
      // The node is the receiver, so Qt drops the connection when a rebuild destroys the node.
      connect(view, &OMillScene::zoomChanged, fading.get(), &OFadingFrameMeshNode::onZoomChanged);
      node = fading;
    } else {
      node = std::make_shared<OMeshNode>(std::move(model), part.material, part.name);
    }
    m_parts.push_back(node);
  }
  // The name goes through the same tr as in machineParts, so the lookup also works in a translated
  // program. m_parts already holds the new parts and is searched first.
  const auto named = [this](const char* name) { return node(tr(name)); };
  m_frame = named("Frame");
  m_xCarriage = named("X-Carriage");
  m_yCarriage = named("Y-Carriage");
  m_yBed = named("Y-Bed");
  m_spoilboard = named("Spoilboard");
  m_fixturingPlate = named("Fixturing-Plate");
  // By position, as the last part is called PCB-Pallet in one table and Unused-Pallet in the
  // others.
  m_pallet = m_parts.back();
  m_zCarriage = named("Z-Carriage");

  m_root->addChild(m_frame);
  m_frame->addChild(named("E-Stop"));
  // The bed hangs below the Y carriage and the tool below the X and Z carriages, so moving a
  // carriage in render moves all it carries.
  m_frame->addChild(m_yCarriage);
  m_yCarriage->addChild(m_yBed);
  m_yBed->addChild(m_spoilboard);
  m_yBed->addChild(m_fixturingPlate);
  m_yBed->addChild(m_pallet);
  for (const auto& child : bedChildren) m_yBed->addChild(child);
  m_frame->addChild(m_xCarriage);
  m_xCarriage->addChild(m_zCarriage);
  m_zCarriage->addChild(m_tool);
  // Taken before render shifts the new Y carriage, so the box does not include the machine's y
  // position; pickPoint subtracts that itself.
  m_bedBox = m_yBed->worldBoundingBox();
}

void OMillSceneRenderer::rebuildMachine(OMillScene* view, int millVersion) {
  QList<std::shared_ptr<OSceneNode>> bedChildren = m_yBed->children();
  // The three plates belong to the old model and buildMachine makes new ones. What stays in the
  // list is carried over, including nodes added below the bed after construction.
  for (const auto& plate : {m_spoilboard, m_fixturingPlate, m_pallet}) bedChildren.removeAll(plate);
  for (const auto& child : bedChildren) m_yBed->removeChild(child);
  // The tool outlives the rebuild, so it leaves the old Z carriage before buildMachine hangs it
  // below the new one.
  m_zCarriage->removeChild(m_tool);
  m_root->removeChild(m_frame);
  buildMachine(view, millVersion, bedChildren);
  // The previews were given the old bed at construction and must be pointed to the new one.
  m_planPreviews->setBedNode(m_yBed);
  m_renderer.invalidateAll();
}

// Defined here, where OPlanPreviews is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
OMillSceneRenderer::~OMillSceneRenderer() = default;

std::shared_ptr<OSceneNode> OMillSceneRenderer::node(const QString& name) const {
  // The machine parts first: the constructor looks them up before the tree is built.
  for (const auto& part : m_parts)
    if (part->name() == name) return part;
  std::vector<std::shared_ptr<OSceneNode>> stack{m_root};
  while (!stack.empty()) {
    std::shared_ptr<OSceneNode> next = std::move(stack.back());
    stack.pop_back();
    if (next->name() == name) return next;
    const auto& children = next->children();
    // Pushed in reverse, so the first child is popped first: with children A and B, A and
    // everything below it are searched before B. This makes the first match the first in tree
    // order.
    for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back(*child);
  }
  return nullptr;
}

void OMillSceneRenderer::onToolInvalidated() {
  m_tool->invalidate();
  m_toolReticle->invalidate();
}

void OMillSceneRenderer::invalidateReticleOnChange() {
  const OSceneOptions& o = m_options;
  // Everything is flattened into one list of 26 numbers: 6 here, 7 for each of two frames and 3
  // for each of two sizes. A radius of -1 stands for no tool, so putting in or taking out a tool
  // counts as a change.
  std::vector<double> inputs{o.machinePosition.x, o.machinePosition.y, o.machinePosition.z, o.toolLengthOffset,
                             o.tool ? o.tool->maxCuttingRadius() : -1.0, o.camera->isStraightDown() ? 1.0 : 0.0};
  for (const geode::Frame3* frame : {&o.stockFrame, &o.spoilboardFrame}) {
    const auto q = frame->r.quaternion();
    inputs.insert(inputs.end(), {frame->t.x, frame->t.y, frame->t.z, q[0], q[1], q[2], q[3]});
  }
  for (const geode::Vec3* size : {&o.stockSize, &o.spoilboardSize}) inputs.insert(inputs.end(), {size->x, size->y, size->z});
  // The lengths are compared as well, so the empty list before the first sync never matches and
  // the reticle is invalidated then.
  if (std::equal(inputs.begin(), inputs.end(), m_reticleInputs.begin(), m_reticleInputs.end(), isSameNumber)) return;
  m_reticleInputs = std::move(inputs);
  m_toolReticle->invalidate();
}

void OMillSceneRenderer::forwardSyncRequest() {
  if (!m_rendering) emit syncRequested();
}

void OMillSceneRenderer::sync(OMillScene* view) {
  // Without a render context, the options and nodes of the last sync stay as they are.
  if (!view || !view->renderCtx()) return;
  ORenderContext* ctx = view->renderCtx();
  OMillSetup* setup = ctx->millSetup();
  m_renderEnabled = ctx->isRenderEnabled();
  // The view shows the machine connected, not the one it started with.
  const int model = setup->millVersion();
  // A new number alone is not enough: going from 9 to 10 keeps the nodes, as both use the same
  // table, while 8 to 9 rebuilds them.
  if (model != m_millVersion && machineParts(model) != machineParts(m_millVersion)) rebuildMachine(view, model);
  m_millVersion = model;

  const OSceneOptions& source = view->sceneOptions();
  // Assigning the options would also copy the pointer to the view's camera. The renderer keeps its
  // own camera object and takes over only the values, so the GUI side can move its camera while a
  // frame is drawn.
  const std::shared_ptr<OCamera> camera = m_options.camera;
  *camera = *source.camera;
  m_options = source;
  m_options.camera = camera;
  m_options.hideToolpaths = view->previewMode() == OMillScene::PreviewMode::CutsOnly;

  ORelativeOrigin* viewOrigin = view->origin();
  placeNode(*m_bracket, viewOrigin->frameFrom(setup->bracket()->origin()));
  placeNode(*m_aAxisMount, viewOrigin->frameFrom(setup->aaxis()->modelOrigin()));

  // At most one bed cover is shown, in the order fixturing plate, pallet, spoilboard. With the A
  // axis attached all three are hidden, even if the setup also reports a plate.
  const bool aAxis = setup->aaxis()->attached();
  const bool plate = !aAxis && setup->fixturingPlateAttached();
  const bool pallet = !aAxis && !plate && setup->thirdPalletAttached();
  const bool spoilboard = !aAxis && !plate && !pallet;
  setHiddenAndInvalidate(*m_spoilboard, !spoilboard);
  setHiddenAndInvalidate(*m_fixturingPlate, !plate);
  setHiddenAndInvalidate(*m_pallet, !pallet);

  geode::Frame3 viseFrame = viewOrigin->frameFrom(setup->lpv()->origin());
  // The model lies along x in front of the stock, as the vise holds it in
  // its X configuration; in the Y configuration, the stock's edges along y,
  // it is turned a quarter clockwise, so that it lies left of the stock.
  if (!setup->lpv()->horizontal())
    viseFrame.r = viseFrame.r * geode::Rotation<geode::Vec3>::about_z(-M_PI / 2);
  placeNode(*m_lowProfileVise, viseFrame);
  placeNode(*m_pcbPins, viewOrigin->frameFrom(setup->spoilboard()->minOrigin()));

  OMillStock* stock = ctx->stock();
  m_stock->setStock(stock);
  placeNode(*m_stock, stock ? ctx->origin()->frameFrom(stock->minOrigin()) : geode::Frame3());
  m_cylindricalStock->setCylindricalStock(ctx->cylindricalStock());
  placeNode(*m_cylindricalStock, ctx->origin()->frameFrom(setup->aaxis()->axisOrigin()));
  // Exactly one of the two stock nodes is visible after each sync.
  const bool cylinder = setup->isUsingCylindricalStock();
  setHiddenAndInvalidate(*m_stock, cylinder);
  setHiddenAndInvalidate(*m_cylindricalStock, !cylinder);

  if (stock) {
    m_options.stockFrame = view->origin()->frameFrom(stock->minOrigin());
    m_options.stockSize = stock->size();
  } else {
    // The NaN size tells pickPoint that there is no stock centre to fall back on.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    m_options.stockFrame = geode::Frame3();
    m_options.stockSize = geode::Vec3(nan, nan, nan);
  }

  OSpoilboard* board = setup->spoilboard();
  const geode::Frame3 boardFrame = view->origin()->frameFrom(board->minOrigin());
  placeNode(*m_spoilboard, boardFrame);
  placeNode(*m_pallet, boardFrame);
  // Set once per sync: a frame that changes back and forth would invalidate
  // the plate, and ask for another frame, at every sync.
  geode::Frame3 plateFrame = boardFrame;
  // Only the translation is replaced; the rotation still comes from the spoilboard.
  if (model >= 6 && model <= 8) plateFrame.t = geode::Vec3(4.25, 2.55, 0);
  placeNode(*m_fixturingPlate, plateFrame);
  m_options.spoilboardFrame = boardFrame;
  m_options.spoilboardSize = board->size();

  // Has to follow the stock and spoilboard values above, which are among the inputs it compares.
  invalidateReticleOnChange();
  m_planPreviews->sync(view);
  m_options.gcodePreviews = m_planPreviews->gcodePreviews();
  m_window = view->window();
  // Comes last, so that the renderer sees the finished options, previews included.
  m_renderer.sync(m_options);
}

void OMillSceneRenderer::render() {
  // Until the flag falls, forwardSyncRequest drops what the renderer asks for, so moving the
  // carriages below does not request a frame on every frame.
  m_rendering = true;
  const geode::Vec3& p = m_options.machinePosition;
  // The Y carriage carries the bed, so it moves against the sign of y. At machine position (1, 2,
  // -3) the X carriage goes to x = 1, the bed to y = -2 and the Z carriage to z = -3, which puts
  // the tool at y = 2 as seen from the bed.
  m_xCarriage->setLocalTranslation(geode::Vec3(p.x, 0, 0));
  m_yCarriage->setLocalTranslation(geode::Vec3(0, -p.y, 0));
  m_zCarriage->setLocalTranslation(geode::Vec3(0, 0, p.z));
  // Without a valid tool length the tool stays where it was last drawn.
  if (std::isfinite(m_options.toolLengthOffset))
    m_tool->setLocalTranslation(geode::Vec3(0, 0, m_options.toolLengthOffset));
  int drawn = 0;
  if (m_renderEnabled) {
    m_renderer.render(m_options);
    if (!m_options.hideToolpaths)
      for (const auto& preview : m_options.gcodePreviews)
        if (preview && !preview->isHidden() && preview->pathVertexCount() > 0) drawn++;
  }
  // Read after drawing, so it tells what this frame left over.
  m_drawingCuts = m_stock->isDrawingCuts();
  m_drawnToolpaths = drawn;
  m_rendering = false;
  // Qt Quick draws its items next and expects its own GL state, not what the scene left behind.
  // The pointer is null once the window is gone.
  if (m_window) m_window->resetOpenGLState();
  // The cuts left for later frames: the next one comes at once.
  if (m_renderEnabled && !m_stock->isHidden() && m_drawingCuts) emit syncRequested();
}

void OMillSceneRenderer::invalidateScene() { m_renderer.invalidateAll(); }

void OMillSceneRenderer::releaseGL() { m_renderer.releaseGL(); }

geode::Vec3 OMillSceneRenderer::pickPoint(const OCamera& camera, const geode::Vec2& point) const {
  const geode::Ray<geode::Vec3> ray = camera.screenRay(point.x, point.y);
  // Copied to the base pointer type, since the list below needs elements of one type.
  const std::shared_ptr<OSceneNode> stockNode = m_stock, cylinderNode = m_cylindricalStock;
  // The order decides, not the distance: a hit on the stock wins even if the spoilboard is hit
  // nearer to the camera.
  for (const auto& target : {stockNode, cylinderNode, m_spoilboard, m_yBed}) {
    const geode::Vec3 hit = target->intersectRay(ray);
    if (isPoint(hit)) return hit;
  }
  const double y = m_options.machinePosition.y;
  if (!isPoint(m_options.stockSize)) {
    geode::Vec3 centre = m_bedBox.center();
    centre.y -= y;
    return centre;
  }
  // The stock moves with the bed, so the machine's y comes off here too. A stock at (1, 2, 0) of
  // size (4, 2, 1) has its centre at (3, 3, 0.5); with the machine at y = 1 the result is (3, 2,
  // 0.5).
  geode::Vec3 centre = m_options.stockFrame.t + m_options.stockSize / 2.0;
  centre.y -= y;
  return centre;
}
