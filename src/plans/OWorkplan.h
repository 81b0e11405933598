// One tool's share of a plan: its G-code blocks and what simulating them
// tells (running time, extents, collisions, the state it leaves behind).
#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <vector>

#include "link/OWorkplanID.h"
#include "motion/gcode_block.h"
#include "plans/CylinderCut.h"
#include "plans/PreviewSnapshot.h"
#include "plans/WorkplanSimulation.h"

class OGCodeRunnable;
class OPlan;

class OWorkplan : public QObject {
  Q_OBJECT
  Q_PROPERTY(OWorkplanID uuid READ uuid CONSTANT)
  Q_PROPERTY(QUuid tool READ tool WRITE setTool NOTIFY toolChanged)
  Q_PROPERTY(int toolNumber READ toolNumber WRITE setToolNumber NOTIFY toolNumberChanged)
  Q_PROPERTY(double runningTime READ runningTime NOTIFY runningTimeChanged)
  Q_PROPERTY(QString gcodeWarning READ gcodeWarning NOTIFY gcodeWarningChanged)
  Q_PROPERTY(QString controllerError READ controllerError NOTIFY controllerErrorChanged)
  Q_PROPERTY(QString refusedMove READ refusedMove NOTIFY refusedMoveChanged)
  Q_PROPERTY(OPlan* plan READ plan CONSTANT)
  Q_PROPERTY(bool stockOutOfReach READ stockOutOfReach NOTIFY collisionsChanged)

 public:
  using MachineBox = geode::Box<qvd::MachineCoordinates>;

  explicit OWorkplan(QObject* parent = nullptr);

  OWorkplanID uuid() const { return OWorkplanID(const_cast<OWorkplan*>(this)); }
  QUuid tool() const { return m_tool; }
  int toolNumber() const { return m_toolNumber; }
  double runningTime() const { return m_runningTime; }
  QString gcodeWarning() const { return m_gcodeWarning; }
  // The work-offset selects the program named before they were mapped to
  // the job's G55: bit i for G54 + i (G59.1 to G59.3 are bits 6 to 8).
  int workOffsets() const { return m_workOffsets; }
  // What the controller would refuse in the last full simulation (the first
  // such error, with a count of the others); null when nothing.
  QString controllerError() const { return m_controllerError; }
  // The first motion the last full simulation refused as beyond the
  // machine's travel, naming its line in the program the blocks were read
  // from (with a count of the others); null when none. Such a workplan must
  // not be cut: leaving the motion out would shift all after it.
  QString refusedMove() const { return m_refusedMove; }
  // The parent, when it is a plan.
  OPlan* plan() const;

  // Shared with the preview and the jobs, which keep them through a later
  // setBlocks.
  const qvd::SharedBlocks& blocks() const { return m_blocks; }

  // What setBlocks does to blocks before a workplan holds them: numbers them
  // from 0, drops their N words and runs their work-offset selects in G55.
  struct PreparedBlocks {
    int workOffsets = 0;  // the selects named, bit i for G54 + i
    QString warning;      // tells of the first select mapped; empty for none
    std::vector<int32_t> sourceLines;  // each block's line number before, for messages
  };
  static PreparedBlocks prepareBlocks(qvd::GCodeBlock* first, size_t count);
  // Blocks that prepareBlocks made ready, with what it found (as setBlocks).
  void setPreparedBlocks(qvd::SharedBlocks blocks, const PreparedBlocks& prepared);
  // Guards the blocks and the simulation results against the render thread.
  QMutex& mutex() { return m_mutex; }
  const PreviewSnapshot& previewStart() const { return m_previewStart; }
  const PreviewSnapshot& endSnapshot() const { return m_endSnapshot; }
  const SimulationInput& simulationInput() const { return m_simulationInput; }
  const OToolOffset& simulationToolOffset() const { return m_simulationToolOffset; }
  const MachineBox& boundingBox() const { return m_boundingBox; }
  const MachineBox& shorterToolBox() const { return m_shorterToolBox; }
  const MachineBox& longerToolBox() const { return m_longerToolBox; }
  // The plane box that the tool's centre sweeps in the last full
  // simulation's cutting moves (feed and arc moves that end below the
  // stock's top), about the work origin; empty without such moves.
  geode::Box2 feedExtent() const { return m_feedExtent; }
  // On round stock, what the last full simulation found of how the program
  // cuts it (CylinderCut); nothing on other stock.
  const CylinderCut& cylinderCut() const { return m_cylinderCut; }
  std::uint8_t collisionFlags() const { return m_collisionFlags; }
  std::uint8_t shorterToolCollisionFlags() const { return m_shorterToolCollisionFlags; }
  std::uint8_t longerToolCollisionFlags() const { return m_longerToolCollisionFlags; }
  bool toolLengthUnknown() const { return m_toolLengthUnknown; }
  bool hasCollisionWarning() const { return !m_collisionWarning.isEmpty(); }
  // The stock's top lies above where the tool can be lifted (see
  // kStockOutOfReach), by stockAboveReach() millimetres.
  bool stockOutOfReach() const { return m_collisionFlags & kStockOutOfReach; }
  double stockAboveReach() const { return m_stockAboveReach; }
  // A rapid move of the last full simulation ended inside the plan's stock.
  bool rapidIntoStock() const { return m_collisionFlags & kRapidIntoStock; }
  // Whether the system generated the program (such workplans may be reordered).
  bool generated() const { return m_generated; }
  void setGenerated(bool generated) { m_generated = generated; }
  // 0 for the board side cut first, 1 for the flipped side.
  int side() const { return m_side; }
  void setSide(int side) { m_side = side; }

  // The controller job that cuts the blocks from the state the last full
  // simulation started in, with sandbox and completion mark; the caller owns it.
  OGCodeRunnable* createRunnable() const;

  // Re-runs the simulations whose input changed (all of them when forced).
  // A workplan outside a plan is not simulated. Signals are emitted after the
  // mutex is released, so their slots may call back into the workplan.
  void simulate(bool force);

  Q_INVOKABLE QString collisionDescription() const { return m_collisionWarning; }

 public slots:
  void setTool(QUuid arg);
  void setToolNumber(int arg);
  void setBlocks(const std::vector<qvd::GCodeBlock>& arg);
  void setBlocks(std::vector<qvd::GCodeBlock>&& arg);
  void updatePreviewStart(PreviewSnapshot newPreviewStart);
  int blockCount() const { return int(m_blocks.size()); }
  // The block as the block printer writes it; null past the end.
  QString getBlock(size_t index) const;
  // Every block followed by "\n"; null without blocks.
  QString getAllBlocks() const;

 signals:
  void toolChanged(QUuid arg);
  void toolNumberChanged(int arg);
  void previewStartChanged();
  void blocksChanged();
  void runningTimeChanged(double arg);
  void gcodeWarningChanged(QString arg);
  void controllerErrorChanged(QString arg);
  void refusedMoveChanged(QString arg);
  void collisionWarningChanged(QString arg);
  void boundingBoxChanged(geode::Box<qvd::MachineCoordinates>);
  void collisionsChanged();

 private:
  // Runs the blocks from the input; returns the motors' extents and fills
  // the end state, position, time, controller errors, refused moves, rapids
  // into the body and the feed moves' extent when asked.
  MachineBox runSimulation(const SimulationInput& input, qvd::CanonicalMachineState* endState,
                           qvd::MachineCoordinates* endPosition, double* seconds,
                           QString* controllerError = nullptr, QString* refusedMove = nullptr,
                           const StockBody& body = StockBody(), bool* rapidIntoStock = nullptr,
                           geode::Box2* feedExtent = nullptr) const;
  // The input from the preview start with the work origin of offset in G55.
  SimulationInput inputFor(const OToolOffset& offset, bool keepZ) const;

  PreviewSnapshot m_previewStart;
  SimulationInput m_simulationInput;
  SimulationInput m_shorterToolInput;
  SimulationInput m_longerToolInput;
  OToolOffset m_simulationToolOffset;
  bool m_toolLengthUnknown = false;
  PreviewSnapshot m_endSnapshot;
  std::uint8_t m_shorterToolCollisionFlags = 0;
  std::uint8_t m_longerToolCollisionFlags = 0;
  std::uint8_t m_collisionFlags = 0;
  double m_stockAboveReach = 0;
  // The stock the last full simulation looked for rapids in, and whether one ended inside it.
  StockBody m_stockBody;
  bool m_rapidIntoStock = false;
  MachineBox m_shorterToolBox = emptyMachineBox();
  MachineBox m_longerToolBox = emptyMachineBox();
  MachineBox m_boundingBox = emptyMachineBox();
  geode::Box2 m_feedExtent = geode::Box2::empty_box();
  CylinderCut m_cylinderCut;
  QUuid m_tool;
  int m_toolNumber = -1;
  // Replaced whole, never changed in place.
  qvd::SharedBlocks m_blocks;
  std::vector<int32_t> m_sourceLines;
  double m_runningTime = 0;
  QString m_gcodeWarning;
  int m_workOffsets = 0;
  QString m_controllerError;
  QString m_refusedMove;
  QString m_collisionWarning;
  QMutex m_mutex;
  bool m_generated = false;
  int m_side = 0;
};
