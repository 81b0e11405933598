/*
 * Adds reporting to the timed motions. An override samples position and time, lets TimedMotors
 * carry out the move, then hands the history the state before and after. The first sample must
 * precede the base call, which overwrites both values.
 */
#include "motion/recording_motors.h"

#include "motion/arc_subdivision.h"

namespace qvd {

void MotionHistory::add_arc(const MotionSample& from, int32_t kind,
                            geode::RawArray<const MachineCoordinates> points, double end_time) {
  const int n = points.size();
  // Time is shared equally: four points between 10 s and 12 s get 10.5, 11, 11.5 and 12. With no
  // points the loop does not run and nothing is reported.
  const double step = (end_time - from.time) / n;
  MotionSample previous = from;
  for (int i = 0; i < n; i++) {
    // The last point lands on the end time exactly, whatever the rounding.
    const MotionSample next{points[i], i + 1 == n ? end_time : previous.time + step};
    add_move(previous, kind, next);
    previous = next;
  }
}

RecordingMotors::RecordingMotors(const MachineCoordinates& start,
                                 const MachineCoordinates& max_traverse_rates,
                                 const MachineCoordinates& max_feed_rates,
                                 MotionHistory& history)
    : TimedMotors(start, max_traverse_rates, max_feed_rates), history(&history) {}

void RecordingMotors::home_axis(ParamName axis) {
  const MotionSample before = sample();
  TimedMotors::home_axis(axis);
  history->add_move(before, kFeedMotion, sample());
}

void RecordingMotors::straight_feed(const MachineCoordinates& target, double seconds) {
  const MotionSample before = sample();
  TimedMotors::straight_feed(target, seconds);
  history->add_move(before, kFeedMotion, sample());
}

void RecordingMotors::straight_probe(const MachineCoordinates& target, double seconds) {
  const MotionSample before = sample();
  TimedMotors::straight_probe(target, seconds);
  // The second sample holds the point the probe reached, which can lie short of target.
  history->add_move(before, kProbeMotion, sample());
}

void RecordingMotors::straight_traverse(const MachineCoordinates& target) {
  const MotionSample before = sample();
  TimedMotors::straight_traverse(target);
  history->add_move(before, kTraverseMotion, sample());
}

void RecordingMotors::arc_feed(double q, const MachineCoordinates& end, double seconds,
                               ActivePlane plane) {
  const MotionSample before = sample();
  TimedMotors::arc_feed(q, end, seconds, plane);
  // The base call has already moved the position and advanced running_time, so the arc runs from
  // the saved sample to the current state.
  const geode::Array<MachineCoordinates> points =
      subdivide_arc_piece(before.position, machine_position(), q, plane);
  history->add_arc(before, kArcMotion, points, running_time);
}

}  // namespace qvd
