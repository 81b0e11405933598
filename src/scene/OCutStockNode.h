// The stock as it looks after the planned jobs are cut: every toolpath
// preview draws its swept cuts into a square height map (an R32F
// framebuffer, each texel keeping the deepest cut), and the stock is drawn
// as a fine grid whose top sinks to the depth read from the map, with side
// walls, lit by the stock materials. Render thread only.
#pragma once

#include <QOpenGLFramebufferObject>
#include <QSize>
#include <memory>

#include "scene/HeightmapGrid.h"
#include "scene/OStockNode.h"
#include "scene/OVertexState.h"
#include "scene/ShaderProgram.h"

class OCutStockNode : public OStockNode {
  Q_OBJECT
public:
  // Takes the view's high-resolution setting and preview mode.
  OCutStockNode(OMillScene* view, const QString& name);
  ~OCutStockNode() override;

  // With the view's context current: whether this node can draw there.
  static bool hasRequiredExtensions();

  // 2048 samples per side at high resolution, else 1024.
  QSize heightmapSize() const;
  bool isHighResolution() const { return m_isHighResolution; }
  bool isGCodeOnly() const { return m_isGCodeOnly; }
  bool isCutChanged() const { return m_isCutChanged; }
  // Samples per side of the uploaded grid; 0 before the first upload.
  int gridResolution() const { return m_gridResolution; }
  int gridIndexCount() const { return m_grid.buffers().indexCount; }
  int gridVertexCount() const { return m_grid.buffers().vertexCount; }
  // The height map, for inspection; null when none could be made.
  QOpenGLFramebufferObject* framebuffer() const { return m_framebuffer.get(); }

  void setHighResolution(bool highResolution) override;
  void setGCodeOnly(bool gcodeOnly) override;
  // Redraws the height map at the next opacity pass.
  void markCutChanged() override;
  // Redraws the height map when a cut changed: every shown preview of the
  // options draws all its cuts.
  void renderCutDepth(const OSceneOptions& options) override;

protected:
  void initializeGL(const OSceneOptions& options) override;
  void releaseGL() override;
  void updateGL(const OSceneOptions& options) override;
  void renderOpacityPass(const OSceneOptions& options) override;

private:
  void loadHeightmapProgram(bool firstTime);
  void createFramebuffer();
  void buildHeightmapGrid();
  void setHeightmapUniforms(const OSceneOptions& options);

  std::unique_ptr<QOpenGLFramebufferObject> m_framebuffer;
  OShaderProgramSlot m_program;
  OVertexStateOverride<HeightmapGridVertex> m_grid;
  int m_gridResolution = 0;
  // The material kind the height-map program was last built for.
  int m_programMaterialKind = -1;
  bool m_isGCodeOnly = false;
  bool m_isHighResolution = false;
  bool m_isCutChanged = true;
  // Whether the height map holds any cut; without one the box is drawn.
  bool m_hasCuts = false;
};
