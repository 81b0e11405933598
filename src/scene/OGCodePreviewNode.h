// One workplan's program in the 3D view: its tool path as coloured lines
// with a pulse that travels along it at the simulated machine's speed, and
// the material the tool sweeps away, drawn into the cut-stock node's height
// map. Both come from one simulated run, repeated only when an input changed.
// Render thread only; the setters run during the synchronisation. The run
// happens on a thread pool and only the upload stays on the render thread:
// the finished recording is taken at a later synchronisation.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "scene/GCodePreviewRecording.h"
#include "scene/OFunctionalRenderingSceneNode.h"
#include "scene/OVertexState.h"
#include "scene/ShaderProgram.h"

class OStockNode;
class QThreadPool;

class OGCodePreviewNode : public OFunctionalRenderingSceneNode {
  Q_OBJECT
public:
  // Named "GCode Preview".
  OGCodePreviewNode();
  ~OGCodePreviewNode() override;

  // Shares the blocks with their workplan; always invalidates.
  void setBlocks(qvd::SharedBlocks blocks);
  const qvd::SharedBlocks& blocks() const { return m_blocks; }
  // Invalidates when the state differs from the stored one.
  void setStartState(const qvd::CanonicalMachineState& state);
  // Only x, y and z are compared (NaN equal to NaN): a change of a, b or c
  // alone is ignored.
  void setStartPosition(const qvd::MachineCoordinates& position);
  // Per-axis traverse and feed rates of the simulated machine; compared by
  // x, y and z like the start position.
  void setRates(const qvd::MachineCoordinates& traverseRates, const qvd::MachineCoordinates& feedRates);
  void setToolShape(const PreviewToolShape& shape);
  // Told after every rebuild; no invalidation.
  void setStockNode(std::weak_ptr<OStockNode> stock);
  // Runs the simulation on the pool (Qt's global one until set) and calls
  // finished there when a run ends.
  void setSimulationPool(QThreadPool* pool, std::function<void()> finished);
  // During the synchronisation: takes a finished run for the next update.
  // True when one was taken.
  bool takeFinishedRun();
  // As takeFinishedRun, but first blocks until the latest run ends; false
  // when none was started since the last take. For tests and benchmarks: the
  // view never waits for a run.
  bool waitForRun();
  // A run was started and its recording is not uploaded yet.
  bool simulationPending() const { return m_pending != nullptr || m_recorded.has_value(); }

  // Simulated running time in seconds from the last rebuild.
  double totalTime() const { return m_totalTime; }
  int pathVertexCount() const { return m_path.buffers().vertexCount; }
  int cutVertexCount() const { return m_cuts.buffers().vertexCount; }
  const PreviewToolShape& toolShape() const { return m_toolShape; }

  // Draws the swept cuts into the bound height-map framebuffer. The stock
  // frame and size place the stock's lower corner and extent in this node's
  // parent's coordinates; cuts whose start time is after animationTime are
  // left out, and one under way is drawn up to it. Only the `count` cut
  // vertices from `first` on (whole triangles; a negative count: all).
  void drawCuts(const geode::Frame3& stockFrame, const geode::Vec3& stockSize, float animationTime, int first = 0,
                int count = -1);

protected:
  void initializeGL(const OSceneOptions& options) override;
  void releaseGL() override;
  void updateGL(const OSceneOptions& options) override;
  void renderOpacityPass(const OSceneOptions& options) override;
  void renderTransparencyDepthPass(const OSceneOptions&) override {}
  void renderTransparencyColorPass(const OSceneOptions&) override {}

private:
  // One run's result, shared with the worker that fills it.
  struct PendingRun {
    std::mutex mutex;
    std::condition_variable finished;
    std::optional<GCodePreviewRecording> recording;
  };

  void invalidateInputs();
  void startRun();
  void drawPaths(bool hiddenParts);

  QThreadPool* m_pool;
  std::function<void()> m_runFinished;
  bool m_inputsChanged = true;
  // The latest run: an older one still under way fills a slot no one reads.
  std::shared_ptr<PendingRun> m_pending;
  std::optional<GCodePreviewRecording> m_recorded;
  GCodePreviewInput m_input;
  double m_totalTime = 0;
  PreviewToolShape m_toolShape;
  qvd::SharedBlocks m_blocks;
  // Shared with every other preview in the context.
  std::shared_ptr<QOpenGLShaderProgram> m_pathProgram;
  OVertexStateOverride<GCodePathVertex> m_path;
  std::shared_ptr<QOpenGLShaderProgram> m_cutProgram;
  OVertexStateOverride<StockCutVertex> m_cuts;
  std::weak_ptr<OStockNode> m_stockNode;
};
