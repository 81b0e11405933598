// The roughing and finishing programs of an STL model, with the engine and
// the operations wired as the STL planner wires them; shared by the tests and
// the benchmark.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "geode/values/prop.h"
#include "motion/machining_properties.h"
#include "operations/finishing_operation.h"
#include "operations/roughing_operation.h"
#include "relief/relief_engine.h"

namespace qvd::relief_test {

struct ReliefParameters {
  std::array<double, 3> stock;
  std::array<double, 3> offset;  // the model's corner and its top, from the stock's corner and top
  MachiningProperties roughing_tool, finishing_tool;
  double stepover, step_down;
  double scale = 1;  // millimetres per model unit
};

struct Programs {
  std::string roughing, finishing;
  std::string error;    // the engine's message when it refused the model
  std::string warning;  // its message when it loaded the model with a warning
};

inline Programs plan_relief(const std::string& stl, const ReliefParameters& p) {
  Programs programs;
  ReliefEngine engine(stl);
  const std::array<float, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  const auto check = [&programs](const CT_Geometry::Status& status) {
    if (!status.ok() && programs.error.empty()) programs.error = status.message;
    return status.ok();
  };
  const CT_Geometry::Status loaded =
      engine.loadModel(p.stock[0], p.stock[1], p.stock[2], p.stepover, p.step_down, p.roughing_tool.reference_radius,
                       p.finishing_tool.reference_radius, p.scale, 1.0, identity, p.offset[0], p.offset[1], p.offset[2]);
  if (!check(loaded)) return programs;
  programs.warning = loaded.message;

  auto levels = std::make_shared<ReliefRegions>();
  if (check(engine.computeRoughing(levels))) {
    const auto roughing = geode::new_<RoughingOperation>(*geode::new_<geode::PropManager>());
    roughing->level_spacing = engine.roughingStep();
    roughing->tools->set({p.roughing_tool});
    roughing->offset_z = engine.settings()->offsetZ();
    roughing->step_down = engine.settings()->stepDown();
    roughing->stock_size_z = engine.settings()->stockSizeZ();
    programs.roughing = roughing->write_gcode(*levels, false);
  }
  auto passes = std::make_shared<ReliefRegions>();
  if (check(engine.computeFinishing(passes))) {
    const auto finishing = geode::new_<FinishingOperation>(*geode::new_<geode::PropManager>());
    finishing->slice_spacing = engine.finishingStep();
    finishing->tools->set({p.finishing_tool});
    finishing->offset_x = engine.settings()->offsetX();
    finishing->offset_y = engine.settings()->offsetY();
    finishing->offset_z = engine.settings()->offsetZ();
    programs.finishing = finishing->write_gcode(*passes, true, false);
  }
  return programs;
}

}  // namespace qvd::relief_test
