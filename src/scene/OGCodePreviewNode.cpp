/*
 * Turns a program's blocks into toolpath lines and swept cut triangles, and draws both. A changed
 * input sets a flag; the next updateGL starts a recording on the thread pool, and the buffers go
 * on showing the previous result meanwhile. takeFinishedRun or waitForRun moves the finished
 * recording to m_recorded and invalidates, and the updateGL after that uploads it and tells the
 * stock node that its cuts changed. The opacity pass draws the lines; drawCuts is separate and
 * takes the stock's frame and size to draw the cuts into the height map.
 */
#include "scene/OGCodePreviewNode.h"

#include <QThreadPool>
#include <QTime>
#include <algorithm>
#include <cmath>

#include "plans/PreviewSnapshot.h"
#include "scene/OStockNode.h"
#include "scene/SceneLogging.h"

namespace {

// NaN differs from itself under ==, so without the second test a NaN coordinate would count as a
// change at each call and start a new recording.
bool sameOrBothNaN(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool sameXYZ(const qvd::MachineCoordinates& a, const qvd::MachineCoordinates& b) {
  for (int i = 0; i < 3; i++)
    if (!sameOrBothNaN(a.xyz[i], b.xyz[i])) return false;
  return true;
}

// Seconds of the current day: the phase of the travelling highlight.
float secondsOfDay() {
  const QTime now = QTime::currentTime();
  return now.isValid() ? float(now.msecsSinceStartOfDay()) / 1000.0f : 0.0f;
}

template<class V> void upload(OVertexStateOverride<V>& state, const std::vector<V>& vertices) {
  OVertexBuffers& b = state.buffers();
  // Stays 0 when the buffer is missing or cannot be bound, so the old count does not outlive a
  // failed upload.
  b.vertexCount = 0;
  if (!b.initialized || !b.vertexBuffer.bind()) return;
  b.vertexBuffer.allocate(vertices.data(), int(vertices.size() * sizeof(V)));
  b.vertexCount = b.vertexBuffer.size() / int(sizeof(V));
  b.vertexBuffer.release();
}

bool bindProgram(const std::shared_ptr<QOpenGLShaderProgram>& program) { return program && program->bind(); }

}  // namespace

OGCodePreviewNode::OGCodePreviewNode()
    : OFunctionalRenderingSceneNode(QStringLiteral("GCode Preview")), m_pool(QThreadPool::globalInstance()) {}

OGCodePreviewNode::~OGCodePreviewNode() = default;

// The blocks are not compared with the old ones: each call leads to a new recording, unlike
// setStartState or setRates.
void OGCodePreviewNode::setBlocks(qvd::SharedBlocks blocks) {
  m_blocks = std::move(blocks);
  invalidateInputs();
}

void OGCodePreviewNode::setStartState(const qvd::CanonicalMachineState& state) {
  if (sameSnapshotState(state, m_input.startState)) return;
  m_input.startState = state;
  invalidateInputs();
}

void OGCodePreviewNode::setStartPosition(const qvd::MachineCoordinates& position) {
  if (sameXYZ(position, m_input.startPosition)) return;
  m_input.startPosition = position;
  invalidateInputs();
}

void OGCodePreviewNode::setRates(const qvd::MachineCoordinates& traverseRates,
                                 const qvd::MachineCoordinates& feedRates) {
  if (sameXYZ(traverseRates, m_input.traverseRates) && sameXYZ(feedRates, m_input.feedRates)) return;
  m_input.traverseRates = traverseRates;
  m_input.feedRates = feedRates;
  invalidateInputs();
}

void OGCodePreviewNode::setToolShape(const PreviewToolShape& shape) {
  if (shape == m_toolShape) return;
  m_toolShape = shape;
  invalidateInputs();
}

void OGCodePreviewNode::setStockNode(std::weak_ptr<OStockNode> stock) { m_stockNode = std::move(stock); }

void OGCodePreviewNode::setSimulationPool(QThreadPool* pool, std::function<void()> finished) {
  m_pool = pool;
  m_runFinished = std::move(finished);
}

void OGCodePreviewNode::invalidateInputs() {
  m_inputsChanged = true;
  invalidate();
}

void OGCodePreviewNode::startRun() {
  m_input.toolRadius = m_toolShape.radius;
  auto run = std::make_shared<PendingRun>();
  // Replaces a run still in progress: the old one finishes into its own PendingRun, which its task
  // keeps alive, and its result is not taken.
  m_pending = run;
  // The task holds its own copies of the members and does not capture this, so the node may change
  // or go away while it runs. The finished callback runs on the pool thread, for superseded runs
  // too.
  m_pool->start([run, blocks = m_blocks, input = m_input, finished = m_runFinished] {
    GCodePreviewRecording recording = recordGCodePreview(blocks, input);
    {
      std::lock_guard<std::mutex> lock(run->mutex);
      run->recording = std::move(recording);
    }
    run->finished.notify_all();
    if (finished) finished();
  });
}

bool OGCodePreviewNode::takeFinishedRun() {
  if (!m_pending) return false;
  {
    std::lock_guard<std::mutex> lock(m_pending->mutex);
    if (!m_pending->recording) return false;
    m_recorded = std::move(m_pending->recording);
  }
  m_pending.reset();
  // Sets the update flag again, as updateGL has to run once more to upload the recording.
  invalidate();
  return true;
}

bool OGCodePreviewNode::waitForRun() {
  if (!m_pending) return false;
  {
    std::unique_lock<std::mutex> lock(m_pending->mutex);
    // The predicate covers a run that finished before the wait began. The lock's block ends before
    // takeFinishedRun, which locks the same mutex.
    m_pending->finished.wait(lock, [run = m_pending.get()] { return run->recording.has_value(); });
  }
  return takeFinishedRun();
}

void OGCodePreviewNode::initializeGL(const OSceneOptions&) {
  m_pathProgram = sharedShaderProgram(":/shaders/gcode_path.vsh", ":/shaders/gcode_path.fsh",
                                     GCodePathVertex::attributes());
  m_cutProgram = sharedShaderProgram(":/shaders/stock_cut_depth.vsh", ":/shaders/stock_cut_depth.fsh",
                                    StockCutVertex::attributes());
  m_path.initialize();
  m_cuts.initialize();
}

void OGCodePreviewNode::releaseGL() {
  // The uploads go with the buffers: the next update records again.
  m_inputsChanged = true;
  m_path.release();
  m_cuts.release();
  m_pathProgram.reset();
  m_cutProgram.reset();
}

void OGCodePreviewNode::updateGL(const OSceneOptions&) {
  if (m_inputsChanged) {
    m_inputsChanged = false;
    startRun();
  }
  if (!m_recorded) return;
  GCodePreviewRecording recording = std::move(*m_recorded);
  m_recorded.reset();
  if (!recording.failure.empty())
    qCWarning(lcSceneRender) << "Toolpath preview stops early:" << recording.failure.c_str();
  upload(m_path, recording.path);
  // The last motion first.
  std::reverse(recording.cuts.begin(), recording.cuts.end());
  // The reversal goes vertex by vertex: triangles a b c, d e f become f e d, c b a, so they stay
  // whole but their winding flips.
  upload(m_cuts, recording.cuts);
  m_totalTime = recording.totalTime;
  if (const auto stock = m_stockNode.lock()) stock->markCutChanged();
}

void OGCodePreviewNode::renderOpacityPass(const OSceneOptions& options) {
  if (options.hideToolpaths) return;
  // The pass's blend and depth state comes back after both runs.
  GLint blendSource, blendDestination, blendEquation, depthFunction;
  GLboolean depthWrites;
  glGetIntegerv(GL_BLEND_SRC_RGB, &blendSource);
  glGetIntegerv(GL_BLEND_DST_RGB, &blendDestination);
  glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEquation);
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
  // Hidden parts go first. The visible run writes depth, and a GL_GEQUAL run after it would also
  // pass on the pixels the path itself had just drawn.
  drawPaths(true);
  drawPaths(false);
  glBlendFunc(GLenum(blendSource), GLenum(blendDestination));
  glBlendEquation(GLenum(blendEquation));
  glDepthFunc(GLenum(depthFunction));
  glDepthMask(depthWrites);
  if (!depthTest) glDisable(GL_DEPTH_TEST);
}

void OGCodePreviewNode::drawPaths(bool hiddenParts) {
  if (!bindProgram(m_pathProgram)) return;
  QOpenGLShaderProgram& program = *m_pathProgram;
  setUniformMat4(program.uniformLocation("mv_mtx"), floats(modelViewMatrix()).data());
  setUniformMat4(program.uniformLocation("p_mtx"), floats(projectionMatrix()).data());
  setUniform(program.uniformLocation("animation_time"), secondsOfDay());
  glUniform1i(program.uniformLocation("show_highlight"), 1);
  if (hiddenParts) {
    // Behind other surfaces: faint, and without disturbing their depth.
    glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA);
    // GL_MAX ignores the blend factors and keeps the larger value per channel, so overlapping
    // hidden lines do not add up.
    glBlendEquation(GL_MAX);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GEQUAL);
  } else {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
  }
  m_path.draw(GL_LINES);
  program.release();
}

void OGCodePreviewNode::drawCuts(const geode::Frame3& stockFrame, const geode::Vec3& stockSize, float animationTime,
                                 int first, int count) {
  if (!bindProgram(m_cutProgram)) return;
  QOpenGLShaderProgram& program = *m_cutProgram;
  // World XY to the stock's normalised square: centre, unrotate, scale.
  const geode::Vec3 centre = stockFrame * geode::Vec3(stockSize.x / 2, stockSize.y / 2, stockSize.z);
  // Just the upper left 2x2 part of the inverse rotation is used below, which is exact for a stock
  // turned about Z.
  const OMatrix4 inverse = geode::Frame3(stockFrame.r).inverse().matrix();
  // The divisors, so neither side of the stock may be zero. An unrotated 100 by 50 stock at the
  // origin has its centre at (50, 25) and scales of 0.02 and 0.04: world x = 0 maps to -1 and x =
  // 100 to 1.
  const double sx = 2 / stockSize.x, sy = 2 / stockSize.y;
  const double a = inverse(0, 0), b = inverse(0, 1), c = inverse(1, 0), d = inverse(1, 1);
  const std::array<float, 9> stockFromWorld{
      float(sx * a), float(sx * b), float(-sx * (a * centre.x + b * centre.y)),
      float(sy * c), float(sy * d), float(-sy * (c * centre.x + d * centre.y)),
      0.0f,          0.0f,          1.0f};
  setUniformMat3(program.uniformLocation("stock_from_world"), stockFromWorld.data());
  setUniform(program.uniformLocation("stock_min_z"), float(stockFrame.t.z));
  setUniform(program.uniformLocation("stock_max_z"), float(stockFrame.t.z + stockSize.z));
  const geode::Vec3 origin = localFrame().t;
  setUniform(program.uniformLocation("job_origin"), float(origin.x), float(origin.y), float(origin.z));
  setUniform(program.uniformLocation("tool_radius"), float(m_toolShape.radius));
  setUniform(program.uniformLocation("cone_tip_radius"), float(m_toolShape.tipRadius));
  setUniform(program.uniformLocation("cone_slope"), float(m_toolShape.slope));
  glUniform1i(program.uniformLocation("tool_type"), m_toolShape.kind);
  setUniform(program.uniformLocation("animation_time"), animationTime);
  // A negative count draws all the cuts and ignores first. Otherwise both are in vertices, in the
  // reversed order of the upload, and have to be multiples of three to keep triangles whole.
  if (count < 0) m_cuts.draw(GL_TRIANGLES);
  else m_cuts.drawRange(GL_TRIANGLES, first, count);
  program.release();
}
