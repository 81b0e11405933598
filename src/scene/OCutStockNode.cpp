/*
 * Draws the stock with the cuts of the shown G-code previews. The cuts are first rendered into an
 * offscreen map, where the depth test picks one value per texel, and a grid is then drawn with
 * that map as its texture; without cuts the stock is a plain box. The setters mark state and
 * invalidate, updateGL prepares map and grid and requests a full redraw, and renderOpacityPass
 * advances that redraw before it draws the stock. The queue of previews and the next vertex index
 * outlive a frame, so a long redraw is spread over several passes.
 */
#include "scene/OCutStockNode.h"

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <algorithm>

#include "scene/OGCodePreviewNode.h"
#include "scene/StockMaterialSources.h"

#ifndef GL_R32F
#define GL_R32F 0x822E
#endif

namespace {

// Cut vertices drawn between two looks at the clock: whole triangles.
constexpr int kCutSliceVertices = 3 * 4096;
// How long one frame draws cuts; the first slice is always drawn.
constexpr qint64 kCutBudgetMs = 40;
// Grid samples per side on a software renderer, which transforms every
// vertex on one thread.
constexpr int kSoftwareGridSamples = 256;

geode::Matrix<double, 3> upperLeft(const OMatrix4& m) {
  geode::Matrix<double, 3> r;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) r(i, j) = m(i, j);
  return r;
}

geode::Vec3 transformPoint(const OMatrix4& m, const geode::Vec3& p) {
  double out[4];
  for (int i = 0; i < 4; i++) out[i] = m(i, 0) * p.x + m(i, 1) * p.y + m(i, 2) * p.z + m(i, 3);
  return geode::Vec3(out[0], out[1], out[2]) / out[3];
}

void setVec3(OOpenGLFunctions& gl, GLint location, const geode::Vec3& v) {
  gl.setUniform(location, float(v.x), float(v.y), float(v.z));
}

}  // namespace

OCutStockNode::OCutStockNode(OMillScene* view, const QString& name) : OStockNode(view, name) {
  if (view->highResCutPreviews() != m_isHighResolution) {
    m_isHighResolution = view->highResCutPreviews();
    invalidate();
  }
  m_isGCodeOnly = view->previewMode() == OMillScene::PreviewMode::GCodeOnly;
}

OCutStockNode::~OCutStockNode() = default;

bool OCutStockNode::hasRequiredExtensions() {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context) return false;
  // An ES context needs both extensions. On the desktop, framebuffer objects are core since OpenGL
  // 3.0, so an older version must offer the extension.
  if (context->isOpenGLES())
    return context->hasExtension("GL_EXT_frag_depth") && context->hasExtension("GL_EXT_framebuffer_object");
  return context->format().majorVersion() >= 3 || context->hasExtension("GL_EXT_framebuffer_object");
}

// Limits the grid, not the map: a 1024 or 2048 map on a software renderer gets a 256 grid, and a
// smaller request is kept.
int OCutStockNode::gridSamples(int mapSamples, bool softwareRenderer) {
  return softwareRenderer ? std::min(mapSamples, kSoftwareGridSamples) : mapSamples;
}

bool OCutStockNode::isSoftwareRenderer() {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context) return false;
  const auto* text = reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
  const QByteArray renderer = text ? QByteArray(text).toLower() : QByteArray();
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "gdi generic"})
    if (renderer.contains(name)) return true;
  return false;
}

QSize OCutStockNode::heightmapSize() const {
  const int n = m_isHighResolution ? 2048 : 1024;
  return QSize(n, n);
}

void OCutStockNode::setHighResolution(bool highResolution) {
  if (highResolution == m_isHighResolution) return;
  m_isHighResolution = highResolution;
  invalidate();
}

// In this mode no preview is queued, so m_hasCuts turns false at the next redraw and the stock
// shows uncut.
void OCutStockNode::setGCodeOnly(bool gcodeOnly) {
  if (gcodeOnly == m_isGCodeOnly) return;
  m_isGCodeOnly = gcodeOnly;
  invalidate();
}

void OCutStockNode::markCutChanged() {
  m_isCutChanged = true;
  invalidate();
}

void OCutStockNode::initializeGL(const OSceneOptions& options) {
  OStockNode::initializeGL(options);
  // Also initializes the grid buffers, without which buildHeightmapGrid returns early.
  loadHeightmapProgram(true);
}

void OCutStockNode::releaseGL() {
  OStockNode::releaseGL();
  m_grid.release();
  m_program.reset();
  m_framebuffer.reset();
  m_gridResolution = 0;
  // The map goes with the context: the next one is drawn whole again.
  m_cutsToDraw.clear();
  m_nextCutVertex = 0;
}

void OCutStockNode::updateGL(const OSceneOptions& options) {
  OStockNode::updateGL(options);
  createFramebuffer();
  buildHeightmapGrid();
  // Cuts are drawn for the stock's local frame and size, and the map may be new, so it is redrawn
  // whole.
  m_isCutChanged = true;
}

void OCutStockNode::createFramebuffer() {
  // Every cut is redrawn anyway, so a map of the right size is kept.
  if (m_framebuffer && m_framebuffer->size() == heightmapSize()) return;
  QOpenGLFramebufferObjectFormat format;
  format.setAttachment(QOpenGLFramebufferObject::Depth);
  format.setTextureTarget(GL_TEXTURE_2D);
  // R32F is not colour-renderable in plain OpenGL ES, so the map there is RGBA.
  format.setInternalTextureFormat(isCurrentContextOpenGLES() ? GL_RGBA : GL_R32F);
  // Freed before the binding is read: if the old map is bound, deleting it makes GL bind 0, and a
  // name read earlier would be stale.
  m_framebuffer.reset();
  // Making one binds it; the frame goes on in whatever framebuffer was bound.
  GLint previousFramebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
  auto framebuffer = std::make_unique<QOpenGLFramebufferObject>(heightmapSize(), format);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
  if (framebuffer->isValid()) m_framebuffer = std::move(framebuffer);
}

// Uploads the grid when its resolution changes. The :: in the call is needed because this member
// hides the free function of the same name. m_gridResolution is set last, so a failed bind or
// index upload is tried again at the next updateGL.
void OCutStockNode::buildHeightmapGrid() {
  const int n = gridSamples(heightmapSize().width(), isSoftwareRenderer());
  if (m_gridResolution == n) return;
  OVertexBuffers& buffers = m_grid.buffers();
  if (!buffers.initialized || !buffers.vertexBuffer.bind()) return;
  // The CPU arrays go when this returns; only the GPU keeps the grid.
  const HeightmapGrid grid = ::buildHeightmapGrid(n);
  buffers.vertexBuffer.allocate(grid.vertices.data(), int(grid.vertices.size() * sizeof(HeightmapGridVertex)));
  buffers.vertexCount = int(grid.vertices.size());
  buffers.vertexBuffer.release();
  if (!buffers.uploadIndices(grid.indices.data(), int(grid.indices.size()))) return;
  m_gridResolution = n;
}

void OCutStockNode::renderCutDepth(const OSceneOptions& options) {
  if ((!m_isCutChanged && m_cutsToDraw.empty()) || !m_framebuffer) return;
  // The caller's framebuffer and viewport come back afterwards, whatever they were.
  GLint previousFramebuffer = 0;
  GLint viewport[4];
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Returning here leaves the flag and the queue as they are, so the next pass tries again.
  if (!m_framebuffer->bind()) return;
  const QSize size = m_framebuffer->size();
  glViewport(0, 0, size.width(), size.height());
  if (m_isCutChanged) {
    glClearColor(0.0f, 0.5f, 0.5f, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // A redraw under way starts again with the previews shown now.
    m_cutsToDraw.clear();
    m_nextCutVertex = 0;
    m_cutsTime = 0;
    if (!m_isGCodeOnly) {
      for (const auto& preview : options.gcodePreviews) {
        if (!preview || preview->isHidden()) continue;
        m_cutsToDraw.push_back(preview);
        // Summed over the whole queue before anything is drawn, since drawCuts gets the total with
        // each slice.
        m_cutsTime += float(preview->totalTime());
      }
    }
    // Taken from the full queue and not updated as it drains, so a finished map keeps being drawn
    // on the grid.
    m_hasCuts = !m_cutsToDraw.empty();
    m_isCutChanged = false;
  }
  drawQueuedCuts();
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void OCutStockNode::drawQueuedCuts() {
  // The deepest cut, nearest, wins each texel, whatever the order drawn.
  const GLboolean blend = glIsEnabled(GL_BLEND);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  QElapsedTimer clock;
  clock.start();
  bool drawn = false;
  // The clock counts after at least one slice, so a slow renderer still gets on. A preview with
  // 30000 cut vertices goes in slices of 12288, 12288 and 5424, which may be split over several
  // calls.
  while (!m_cutsToDraw.empty() && !(drawn && clock.elapsed() >= kCutBudgetMs)) {
    // The queue holds weak pointers; the lock keeps the preview alive for this slice.
    const std::shared_ptr<OGCodePreviewNode> preview = m_cutsToDraw.front().lock();
    // A preview gone meanwhile marked the cuts changed; its vertices are not drawn.
    const int count = preview ? preview->cutVertexCount() : 0;
    if (m_nextCutVertex < count) {
      const int slice = std::min(kCutSliceVertices, count - m_nextCutVertex);
      preview->drawCuts(localFrame(), stockSize(), m_cutsTime, m_nextCutVertex, slice);
      m_nextCutVertex += slice;
      // The clock tells only what the renderer has done.
      glFinish();
      drawn = true;
    }
    // Also true for a count of 0 or one that shrank below the index, so such a preview leaves the
    // queue and the loop can end.
    if (m_nextCutVertex >= count) {
      m_cutsToDraw.erase(m_cutsToDraw.begin());
      m_nextCutVertex = 0;
    }
  }
  if (blend) glEnable(GL_BLEND);
}

// Composes the shaders anew when the stock material has changed. The kind is recorded after a
// successful build alone, so a failed change of material is tried again at the next pass with
// cuts.
void OCutStockNode::loadHeightmapProgram(bool firstTime) {
  if (!firstTime && materialKind() == m_programMaterialKind) return;
  const auto vertexTemplate = readShaderFile(":shaders/stock_heightmap.vsh");
  const auto fragmentTemplate = readShaderFile(":shaders/stock_heightmap.fsh");
  if (firstTime) m_grid.initialize();
  if (!vertexTemplate || !fragmentTemplate) return;
  const auto sources = composeStockMaterialSources(materialKind(), vertexTemplate.value(), fragmentTemplate.value(),
                                                   UseStockBounds | PerFragmentNormals | VaryingMaterial);
  if (!sources) return;
  if (buildShaderProgram(m_program, sources.value().first, sources.value().second,
                         HeightmapGridVertex::attributes()))
    m_programMaterialKind = materialKind();
}

void OCutStockNode::renderOpacityPass(const OSceneOptions& options) {
  renderCutDepth(options);
  // Uncut, the stock is its box: the million-vertex grid would cost a
  // software renderer most of a second per frame for the same picture.
  if (!m_hasCuts && isStockOpaque()) {
    OStockNode::renderOpacityPass(options);
    return;
  }
  if (m_hasCuts) loadHeightmapProgram(false);
  if (!hasValidSize()) return;
  // Translucent, so that a model previewed inside the stock shows through it.
  if (!isStockOpaque()) {
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);
  }
  if (!m_hasCuts) {
    meshData().draw(modelViewMatrix(), projectionMatrix(), options, materialKind(), float(stockOpacity()));
  } else if (m_program && m_program->bind()) {
    setHeightmapUniforms(options);
    m_grid.draw(GL_TRIANGLE_STRIP);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_program->release();
  }
  // Set to fixed values, not to those found on entry: blending off, depth writes on.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

// The program must be bound, since GL sets uniforms on the current one. The values for uniforms
// named _world go through the view matrix, so they are in camera space.
void OCutStockNode::setHeightmapUniforms(const OSceneOptions& options) {
  QOpenGLShaderProgram& program = *m_program;
  const OMatrix4 view = options.camera->viewMatrix();
  const OMatrix4& modelView = modelViewMatrix();
  setUniform(program.uniformLocation("stock_opacity"), float(stockOpacity()));
  setUniformMat4(program.uniformLocation("mv_mtx"), floats(modelView).data());
  setUniformMat4(program.uniformLocation("p_mtx"), floats(projectionMatrix()).data());
  float lights[6 * 3];
  for (int i = 0; i < 6; i++) {
    const geode::Vec3 p = transformPoint(view, options.pointLightPositions[i]);
    for (int k = 0; k < 3; k++) lights[3 * i + k] = float(p[k]);
  }
  glUniform3fv(program.uniformLocation("point_light_pos_world"), 6, lights);
  const QSize size = heightmapSize();
  setUniform(program.uniformLocation("heightmap_resolution"), float(size.width()), float(size.height()));
  setUniform(program.uniformLocation("stock_min"), 0.0f, 0.0f, 0.0f);
  setVec3(*this, program.uniformLocation("stock_max"), stockSize());
  std::array<float, 9> normalMatrix;
  // The inverse transpose keeps normals perpendicular to their surface if the matrix scales
  // unevenly.
  const geode::Matrix<double, 3> n = upperLeft(modelView).inverse().transposed();
  for (int k = 0; k < 9; k++) normalMatrix[k] = float(n.data()[k]);
  setUniformMat3(program.uniformLocation("normal_mtx"), normalMatrix.data());
  setVec3(*this, program.uniformLocation("mill_top_occlusion_center_world"),
          transformPoint(view, geode::Vec3(72, -10, 300)));
  const geode::Matrix<double, 3> viewNormal = upperLeft(view).inverse().transposed();
  // A direction of about unit length (0.997), so it is turned without the translation.
  const geode::Vec3 rim(0, 0.89, 0.45);
  geode::Vec3 rimWorld;
  for (int i = 0; i < 3; i++) rimWorld[i] = viewNormal(i, 0) * rim.x + viewNormal(i, 1) * rim.y + viewNormal(i, 2) * rim.z;
  setVec3(*this, program.uniformLocation("rim_light_direction_world"), rimWorld);
  glActiveTexture(GL_TEXTURE0);
  if (!m_framebuffer) return;
  glBindTexture(GL_TEXTURE_2D, m_framebuffer->texture());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Unfiltered, so a value next to a steep wall is not averaged with its neighbour.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}
