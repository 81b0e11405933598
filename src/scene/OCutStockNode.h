// The stock as it looks after the planned jobs are cut: every toolpath
// preview draws its swept cuts into a square height map (an R32F
// framebuffer, each texel keeping the deepest cut), and the stock is drawn
// as a fine grid whose top sinks to the depth read from the map, with side
// walls, lit by the stock materials. Render thread only.
//
// A software renderer takes seconds over a large program's cuts or a
// million-vertex grid, and while a frame is drawn the GUI thread waits at
// its next synchronisation. So the map is redrawn over as many frames as it
// takes, a slice of the cuts a frame within a time budget, and a software
// renderer draws a coarser grid over the same map.
#pragma once

#include <QOpenGLFramebufferObject>
#include <QSize>
#include <memory>
#include <vector>

#include "scene/HeightmapGrid.h"
#include "scene/OStockNode.h"
#include "scene/OVertexState.h"
#include "scene/ShaderProgram.h"

class OGCodePreviewNode;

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
  // Grid samples per side over a map of mapSamples per side.
  static int gridSamples(int mapSamples, bool softwareRenderer);
  // With the view's context current: whether it renders on the CPU.
  static bool isSoftwareRenderer();
  int gridIndexCount() const { return m_grid.buffers().indexCount; }
  int gridVertexCount() const { return m_grid.buffers().vertexCount; }
  // The height map, for inspection; null when none could be made.
  QOpenGLFramebufferObject* framebuffer() const { return m_framebuffer.get(); }

  void setHighResolution(bool highResolution) override;
  void setGCodeOnly(bool gcodeOnly) override;
  // Redraws the height map at the next opacity pass.
  void markCutChanged() override;
  // Redraws the height map when a cut changed: every shown preview of the
  // options draws all its cuts, as many as fit the frame's budget now and
  // the rest in the frames after.
  void renderCutDepth(const OSceneOptions& options) override;
  bool isDrawingCuts() const override { return !m_cutsToDraw.empty(); }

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
  // Draws the queued cuts into the bound map until they are all drawn or
  // the budget is spent.
  void drawQueuedCuts();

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
  // The previews whose cuts are still to be drawn into the map, from the
  // first vertex not drawn of the first, and the time they are drawn at.
  std::vector<std::weak_ptr<OGCodePreviewNode>> m_cutsToDraw;
  int m_nextCutVertex = 0;
  float m_cutsTime = 0;
};
