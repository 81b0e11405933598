// Plans an STL relief on the STL plan's worker thread: the engine, with the
// model already read and placed by the plan, slices it into roughing levels
// and finishing passes, which the roughing and finishing operations write as
// programs (key 0 roughing, key 1 finishing).
#pragma once

#include <QMap>
#include <QMetaType>
#include <array>
#include <string>
#include <vector>

#include "geode/core/ref.h"
#include "geode/math/array.h"
#include "geode/math/frame.h"
#include "geode/math/nested.h"
#include "geode/math/vector.h"
#include "geode/shapes/circle_arc.h"
#include "motion/gcode_block.h"
#include "motion/machining_properties.h"
#include "operations/finishing_operation.h"
#include "operations/roughing_operation.h"
#include "plans/OGeneratedPlanner.h"
#include "relief/relief_engine.h"

class OSTLPlan;

// What one planning run needs, copied into the queued call.
struct OSTLPlannerArgs {
  OSTLPlannerArgs() = default;
  // The part that comes from the plan's tools and placement; the plan's
  // start fills in the rest.
  explicit OSTLPlannerArgs(OSTLPlan& plan);

  // x, y and thickness.
  geode::Vec3 stockSize;
  double scale = 1;
  bool doRoughing = true;
  bool doFinishing = true;
  bool finishingAlongX = true;
  // True climb, false conventional milling.
  bool millingType = true;
  // Positive, mm.
  double depth = 0;
  // Every mapped tool; tool number key + 1. The roughing uses the first,
  // the finishing the last.
  geode::Array<qvd::MachiningProperties> tools;
  geode::Array<qvd::MachiningProperties> roughingTools;
  geode::Array<qvd::MachiningProperties> finishingTools;
  double spindleStartDwellTime = 0;
  // With the model read and placed; the planner's own.
  qvd::ReliefEngine engine;
  geode::Frame2 originFrame;
  std::string stlPath;
  std::array<float, 9> rotationMatrix{};
};

struct OSTLPlannerResult {
  // 0 roughing, 1 finishing; present when the stage ran.
  QMap<int, std::vector<qvd::GCodeBlock>> programs;
  // Always empty: a relief leaves nothing the plan could mark.
  geode::Nested<geode::CircleArc> uncutRegion;
};

Q_DECLARE_METATYPE(OSTLPlannerArgs)
Q_DECLARE_METATYPE(OSTLPlannerResult)

class OSTLPlanner : public OGeneratedPlanner {
  Q_OBJECT

 public:
  // Relief files written beside the programs, in the output folder.
  static constexpr const char* kRoughingFile = "RoughingCam.gcode";
  static constexpr const char* kFinishingFile = "FinishingCam.gcode";

  explicit OSTLPlanner(QObject* parent = nullptr);
  ~OSTLPlanner() override;

  // Makes the records known for queued signals and variants; idempotent.
  static void registerMetaTypes();

 public slots:
  // One run: progress 1, 50, 95, 100. An engine that cannot slice the model
  // ends the run with its reason. A cancel takes effect at the next
  // progress step and ends the run silently.
  void start(OSTLPlannerArgs args);

 signals:
  void finished(OSTLPlannerResult result);

 private:
  geode::Ref<qvd::RoughingOperation> m_roughing;
  geode::Ref<qvd::FinishingOperation> m_finishing;
};
