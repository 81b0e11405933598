// The tool in the spindle: its tip sits a tool length below the machine
// position, so a probe stops where the tip, not the spindle, first touches.
#pragma once

#include <optional>

#include "sim_probe_scene.h"

namespace sim {

// The machine position at which the tip, moving with the machine from
// `from` to `to`, first touches the scene; nothing when the path is clear.
std::optional<Axes> machineAtFirstContact(const ProbeScene& scene, double toolLengthMm, const Axes& from,
                                          const Axes& to);

// Whether the tool, moving with the machine in a straight line from `from`
// to `to`, stands inside something by more than `depth` anywhere after its
// start (ProbeScene::sweepHolds).
bool machineSweepsThroughBody(const ProbeScene& scene, double toolLengthMm, const Axes& from, const Axes& to,
                              double depth);

}  // namespace sim
