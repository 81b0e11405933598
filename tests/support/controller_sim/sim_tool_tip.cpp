/*
 * Answers questions about machine moves by shifting both ends down in Z by the tool length and
 * asking the scene about the tip's path.
 */
#include "sim_tool_tip.h"

namespace sim {

std::optional<Axes> machineAtFirstContact(const ProbeScene& scene, double toolLengthMm, const Axes& from,
                                          const Axes& to) {
  Axes tipFrom = from, tipTo = to;
  tipFrom[2] -= toolLengthMm;
  tipTo[2] -= toolLengthMm;
  std::optional<Axes> contact = scene.firstContact(tipFrom, tipTo);
  // Back to the machine position: with length 50, a contact at Z -40 returns Z 10.
  if (contact) (*contact)[2] += toolLengthMm;
  return contact;
}

bool machineSweepsThroughBody(const ProbeScene& scene, double toolLengthMm, const Axes& from, const Axes& to,
                              double depth) {
  Axes tipFrom = from, tipTo = to;
  tipFrom[2] -= toolLengthMm;
  tipTo[2] -= toolLengthMm;
  return scene.sweepHolds(tipFrom, tipTo, depth);
}

}  // namespace sim
