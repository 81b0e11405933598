/*
 * Estimates a program's running time by playing its motions without a machine, tracking position,
 * offset, elapsed time and the extents reached. Feeds and arcs take the longer of the requested
 * seconds and the time the slowest axis needs at its rate. Position plus offset gives the machine
 * coordinates in which extents are kept. The functions at the end drive the motors through a
 * controller, from parsed blocks or from standard input.
 */
#include "motion/timed_motors.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "geode/shapes/circle_arc.h"
#include "geode/core/error.h"
#include "motion/default_controller.h"
#include "motion/gcode_parser.h"
#include "motion/number_text.h"

namespace qvd {
namespace {

using geode::Vec2;
using geode::Vec3;

// The simulated probe touches the bed at this machine Z.
constexpr double kProbeFloorZ = -50;
// A rotary time above this comes from a rotary rate left at zero.
constexpr double kBogusRotarySeconds = 999999;

// Shared by all instances in the process, so the arc warning appears at most once; atomic because
// instances may run on different threads.
std::atomic<bool> arc_speed_warning_pending{true};

// The largest time of the axes first .. last - 1. A time that is not a number
// (no rate, no movement) is skipped rather than allowed to hide the others.
double slowest_axis(const MachineCoordinates& from, const MachineCoordinates& to,
                    const MachineCoordinates& rates, int first, int last) {
  double slowest = 0;
  for (int i = first; i < last; i++) {
    // A distance of 10 at rate 25 gives 0.4 s. With a zero rate, no movement gives NaN, which
    // fails the comparison below, while a real movement gives infinity, which wins.
    const double seconds = std::abs(to[i] - from[i]) / rates[i];
    if (seconds > slowest) slowest = seconds;
  }
  return slowest;
}

}  // namespace

// Extents begin as the single point start, so the box includes it even if nothing moves.
TimedMotors::TimedMotors(const MachineCoordinates& start,
                         const MachineCoordinates& max_traverse_rates,
                         const MachineCoordinates& max_feed_rates)
    : position(start),
      max_traverse_rates(max_traverse_rates),
      max_feed_rates(max_feed_rates),
      extents_min(start),
      extents_max(start) {}

double TimedMotors::clamped_travel_time(const MachineCoordinates& from,
                                        const MachineCoordinates& to,
                                        const MachineCoordinates& rates) {
  const double rotary = slowest_axis(from, to, rates, 3, 6);
  const double linear = slowest_axis(from, to, rates, 0, 3);
  // A rotary move at rate zero takes infinite time and lands here, so the estimate falls back to
  // the linear axes instead of becoming infinite.
  if (rotary > kBogusRotarySeconds) {
    std::fputs("!!! bogus clamped_travel_time from uninitialized abc max in TimedMotors\n", stdout);
    return linear;
  }
  return std::max(rotary, linear);
}

void TimedMotors::update_extents() {
  const Vec3 m = machine_position().xyz;
  extents_min.xyz = cwise_min(extents_min.xyz, m);
  extents_max.xyz = cwise_max(extents_max.xyz, m);
}

void TimedMotors::feed_to(const MachineCoordinates& target, double seconds,
                          const MachineCoordinates& rates) {
  const MachineCoordinates old = position;
  position.update(target);
  // Time is measured to the merged position, not to target, whose coordinates may be NaN. If
  // seconds is NaN, std::max keeps its first argument, the axis time.
  running_time += std::max(clamped_travel_time(old, position, rates), seconds);
  update_extents();
}

void TimedMotors::home_axis(ParamName axis) {
  // Travel is measured to machine zero. Position and offset of the axis are then both cleared, so
  // the two frames agree on it.
  const MachineCoordinates from = machine_position();
  MachineCoordinates home = from;
  home[axis] = 0;
  running_time += clamped_travel_time(from, home, max_feed_rates);
  position[axis] = 0;
  offset[axis] = 0;
  update_extents();
}

void TimedMotors::assume_at_zero(ParamName axis) {
  // Renames the current point without moving: position 5 with offset 2 becomes position 0 with
  // offset 7, and the sum stays 7. The offset must take the position before it is cleared.
  offset[axis] += position[axis];
  position[axis] = 0;
  update_extents();
}

void TimedMotors::straight_feed(const MachineCoordinates& target, double seconds) {
  feed_to(target, seconds, max_feed_rates);
}

void TimedMotors::straight_traverse(const MachineCoordinates& target) {
  // Zero seconds leaves the axis rates alone to decide the time.
  feed_to(target, 0, max_traverse_rates);
}

void TimedMotors::straight_probe(const MachineCoordinates& target, double seconds) {
  const double floor = kProbeFloorZ - offset.xyz.z;  // in position terms
  const double z = position.xyz.z;
  double fraction = 1;
  // Entered when either end of the move is at or below the floor; a target without a Z runs its
  // full length.
  if (!std::isnan(target.xyz.z) && !(std::min(target.xyz.z, z) > floor)) {
    // Starting at or below the floor counts as contact at once, even for an upward target: nothing
    // moves and no time passes.
    if (z <= floor) {
      fraction = 0;
    } else {
      // The share of the move done at contact: from Z 0 towards -100 with the floor at -50, it is
      // 0.5.
      fraction = (floor - z) / (target.xyz.z - z);
      if (!(fraction > 0)) fraction = 0;
      if (fraction > 1) fraction = 1;
    }
  }
  MachineCoordinates full = position;
  full.update(target);
  MachineCoordinates reached;
  // All six axes stop at the same fraction, so the probe stays on its straight line.
  for (int i = 0; i < 6; i++) reached[i] = position[i] + fraction * (full[i] - position[i]);
  running_time += std::max(clamped_travel_time(position, reached, max_feed_rates),
                           fraction * seconds);
  position = reached;
  update_extents();
}

void TimedMotors::arc_feed(double q, const MachineCoordinates& end, double seconds,
                           ActivePlane plane) {
  MachineCoordinates moved = position;
  moved.update(end);
  const Vec3 s = permute_for_plane(position.xyz, plane), e = permute_for_plane(moved.xyz, plane);
  const Vec3 rates = permute_for_plane(max_feed_rates.xyz, plane);
  const double length = geode::arc_length(s.xy(), e.xy(), q);
  // An arc of length 100 in 2 s runs at 50, too fast for an in-plane rate of 25. The flag is
  // tested second, so only such an arc uses up the single warning.
  if (length / seconds > std::min(rates.x, rates.y) &&
      arc_speed_warning_pending.exchange(false, std::memory_order_relaxed))
    geode::warning(
        "Feedrate for arc motion exceeds maximum feedrate for one or more axis. Time estimates "
        "will be inaccurate",
        "qvd::TimedMotors::arc_feed", "plan/motion/TimedMotors", __LINE__);
  // The axis limit is checked along the chord, not the arc.
  running_time += std::max(clamped_travel_time(position, moved, max_feed_rates), seconds);
  position = moved;

  // An arc can bulge past both of its ends, so the box of the curve is needed, not just the end
  // points.
  const geode::Box2 box = geode::ArcSegment(s.xy(), e.xy(), q).bounding_box();
  // Unpermuting reorders axes without changing signs, so the low corner stays low and the high
  // corner high.
  const Vec3 low = unpermute_for_plane(Vec3(box.min.x, box.min.y, std::min(s.z, e.z)), plane);
  const Vec3 high = unpermute_for_plane(Vec3(box.max.x, box.max.y, std::max(s.z, e.z)), plane);
  extents_min.xyz = cwise_min(extents_min.xyz, low + offset.xyz);
  extents_max.xyz = cwise_max(extents_max.xyz, high + offset.xyz);
}

double program_running_time(const std::vector<GCodeBlock>& blocks,
                            const MachineCoordinates& start,
                            const MachineCoordinates& max_traverse_rates,
                            const MachineCoordinates& max_feed_rates,
                            const CanonicalMachineState& state) {
  TimedMotors motors(start, max_traverse_rates, max_feed_rates);
  DefaultController controller(motors, state);
  // Blocks must run in program order on one controller, because modal state carries over from
  // block to block.
  for (const GCodeBlock& block : blocks) block.execute(controller);
  return motors.running_time;
}

void print_running_time() {
  // The same rates serve feeds and traverses, so a traverse of 100 along X counts as 4 seconds.
  const MachineCoordinates rates(Vec3(25, 25, 25), Vec3());
  TimedMotors motors(MachineCoordinates(), rates, rates);
  DefaultController controller(motors, CanonicalMachineState());
  parse_gcode(std::cin, &controller);
  std::cout << "Estimated time to execute: " << number_text(motors.running_time) << " seconds"
            << std::endl;
}

}  // namespace qvd
